#pragma once

#include "protocol/tunnel_commands.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kavri::world {

// What the simulated tunnel runs with: the parts of the configured profile the simulation needs.
// The private key is never kept.
struct RunningProfile
{
    QString address; // the tunnel address, without prefix length
    QString endpointHost;
    quint16 endpointPort = 0;
    QString peerPublicKey;
    QStringList allowedIps;
    QStringList dns;
    QStringList bypassNetworks;
    QStringList bypassApps;
};

// The simulated tunnel world, kept in state.json in the folder $KAVRI_TUNNEL_STATE_DIR and shared
// by the tunnel service, the telemetry program and the IP echo service.
struct TunnelState
{
    bool up = false;
    QString instance;   // one id per tunnel instance; empty when there is no tunnel
    qint64 upSince = 0; // milliseconds since the epoch when the tunnel came up
    bool killSwitch = false;
    bool split = false; // the split-tunnelling policy is in force
    AppRoutingState appRouting = AppRoutingState::ready;
    bool stoppedByUser = false; // the tunnel was stopped outside the app
    std::optional<RunningProfile> profile;

    // The bytes the tunnel instance has carried by `nowMs` (milliseconds since the epoch): they
    // grow at a steady pace while it is up and are zero without a tunnel.
    qint64 receivedBytes(qint64 nowMs) const;
    qint64 sentBytes(qint64 nowMs) const;

    // The state in `folder`; a folder without a state file is a machine with no tunnel.
    // Throws std::runtime_error with a sentence when the file cannot be read.
    static TunnelState load(const QString &folder);
    // Replaces the state file atomically. Throws std::runtime_error with a sentence on failure.
    void save(const QString &folder) const;
};

// The state folder named by the environment, or none.
std::optional<QString> stateFolderFromEnvironment();

} // namespace kavri::world
