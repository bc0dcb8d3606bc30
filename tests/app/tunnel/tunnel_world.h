#pragma once

#include "child_process.h"
#include "core/platform.h"
#include "temp_folder.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

namespace kavri::test {

// A WireGuard configuration as the storage helper writes it, spelled out here rather than made
// by the shared profile writer, so that a fault in that writer still fails these tests.
struct ProfileParts
{
    QString address = QStringLiteral("127.77.0.2/32");
    QString endpoint = QStringLiteral("203.0.113.10:51820");
    QString extraInterfaceLines;
};
QByteArray wireGuardProfile(const ProfileParts &parts = {});

// A simulated tunnel world of its own: a state folder, and the environment that points the
// tunnel service and the telemetry program at it (telemetry every 50 ms).
class TunnelWorld
{
public:
    TunnelWorld();

    QString stateFolder() const { return m_folder.path(); }
    QProcessEnvironment environment() const { return m_environment; }
    // The client's view: this build's programs, this world's environment.
    PlatformContext platform() const;

    void plant(const QString &fileName, const QByteArray &content) const;
    void remove(const QString &fileName) const;
    QString writeProfile(const QByteArray &profile, const QString &fileName = QStringLiteral("profile.conf")) const;
    QJsonObject state() const;

    // Runs the tunnel service as a user would, with `input` on standard input.
    ChildResult service(const QStringList &arguments, const QByteArray &input = {}) const;
    // Brings the simulated tunnel up with `profile`.
    void configure(const QByteArray &profile = wireGuardProfile()) const;

private:
    TempFolder m_folder;
    QProcessEnvironment m_environment;
};

// The IP echo service of this build on free ports (IPv4, IPv6 and its name server of the test
// domain), with extra options for its faults.
class EchoService
{
public:
    explicit EchoService(const QStringList &options = {});
    // The test domain whose names it serves and records.
    static inline const QString testDomain = QStringLiteral("leak.kavri.test");

    // "127.0.0.1:PORT"
    QString authority() const { return m_authority; }
    // "[::1]:PORT", closed while the simulated tunnel is up when the echo follows one.
    QString authority6() const { return m_authority6; }
    // "127.0.0.1:PORT" of its name server (UDP).
    QString dnsServer() const { return m_dnsServer; }
    // The callers it has seen so far.
    QStringList callers() const;

private:
    std::unique_ptr<ServiceProcess> m_process;
    QString m_authority;
    QString m_authority6;
    QString m_dnsServer;
};

} // namespace kavri::test
