#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

#include <sys/types.h>

namespace kavri::tunneld {

class SettingsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The daemon's configuration file (/etc/kavri/kavri-tunneld.conf): "Key = Value" lines, "#" comments.
struct DaemonSettings
{
    // The control socket. Its folder is made root-owned 0755; the socket is 0660 with the group
    // below, or 0600 (root only) without one.
    QString socketPath = QStringLiteral("/run/kavri-tunneld/control.sock");
    std::optional<gid_t> socketGroup;
    // Who may send commands, checked on every connection from the peer's credentials: these
    // users, and the members of these groups ("@group" in the settings). Root always may.
    QList<uid_t> allowedUsers;
    QList<gid_t> allowedGroups;
    // Where the kill switch and the profile survive a restart (root-only 0700 folder).
    QString stateDir = QStringLiteral("/var/lib/kavri-tunneld");
    QString interfaceName = QStringLiteral("kavri0");
    // The resolver file to point at the profile's DNS servers while the tunnel is up; empty means
    // systemd-resolved's per-link DNS where it runs, else /etc/resolv.conf. The DNS servers are
    // routed through the tunnel, and no other DNS leaves while a tunnel is wanted.
    QString resolvConf;
    // Marks the tunnel's own UDP packets. The table holds the tunnel's default route; its number is
    // also the first of the four routing rule priorities the daemon uses.
    quint32 firewallMark = 0x4b56;
    quint32 routingTable = 19286;
};

// Names of users and groups are looked up here, so an unknown one fails at start, not later.
DaemonSettings parseDaemonSettings(const QByteArray &text);

} // namespace kavri::tunneld
