/*
 * Builds the surroundings the tunnel tests run in: sample WireGuard profiles, a folder that holds
 * one simulated tunnel's state, and a running echo service. TunnelWorld's environment points the
 * programs started with it at that folder, where plant(), remove() and state() work on the same
 * files. A file that can't be written or a profile the service refuses throws, so a test doesn't
 * go on with a half-made world.
 */
#include "tunnel_world.h"

#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kavri::test {

namespace {

QByteArray someKey(char fill)
{
    // 32 bytes is the length of a WireGuard key; the fill only keeps the two keys different.
    return QByteArray(32, fill).toBase64();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("could not write " + path.toStdString());
}

} // namespace

QByteArray wireGuardProfile(const ProfileParts &parts)
{
    return "[Interface]\nPrivateKey = " + someKey('k') + "\nAddress = " + parts.address.toUtf8() + "\n" +
        parts.extraInterfaceLines.toUtf8() + "\n[Peer]\nPublicKey = " + someKey('p') +
        "\nEndpoint = " + parts.endpoint.toUtf8() + "\nAllowedIPs = 0.0.0.0/0\n";
}

TunnelWorld::TunnelWorld() : m_environment(QProcessEnvironment::systemEnvironment())
{
    m_environment.insert(u"KAVRI_TUNNEL_STATE_DIR"_s, m_folder.path());
    m_environment.insert(u"KAVRI_TELEMETRY_INTERVAL_MS"_s, u"50"_s);
}

PlatformContext TunnelWorld::platform() const
{
    PlatformContext context;
    context.os = OperatingSystem::Linux;
    context.environment = m_environment;
    context.executableDir = runtimeDir();
    return context;
}

void TunnelWorld::plant(const QString &fileName, const QByteArray &content) const
{
    writeFile(m_folder.filePath(fileName), content);
}

void TunnelWorld::remove(const QString &fileName) const
{
    QFile::remove(m_folder.filePath(fileName));
}

QString TunnelWorld::writeProfile(const QByteArray &profile, const QString &fileName) const
{
    const QString path = m_folder.filePath(fileName);
    writeFile(path, profile);
    return path;
}

QJsonObject TunnelWorld::state() const
{
    QFile file(m_folder.filePath(u"state.json"_s));
    // Without a readable file the result is an empty object, in which a lookup such as value("up")
    // reads as false.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

ChildResult TunnelWorld::service(const QStringList &arguments, const QByteArray &input) const
{
    return runChild(runtimeDir() + u"/KavriVpnTunnelService"_s, arguments, input, m_environment);
}

void TunnelWorld::configure(const QByteArray &profile) const
{
    // The service takes the profile in Base64 on standard input, the form controlTunnel() sends as
    // well.
    const ChildResult result = service({u"--request"_s, u"Configure"_s}, profile.toBase64());
    if (result.exitCode != 0)
        throw std::runtime_error("the tunnel service refused the profile: " + result.standardOutput.toStdString());
}

EchoService::EchoService(const QStringList &options)
    : m_process(std::make_unique<ServiceProcess>(
          runtimeDir() + u"/kavri-ip-echo"_s,
          QStringList{u"--port"_s, u"0"_s, u"--address6"_s, u"::1"_s, u"--dns-domain"_s, testDomain} + options))
{
    // Port 0 lets the system choose a free port, so the addresses are known only once the program
    // prints them.
    m_authority =
        m_process->waitForLine(QRegularExpression(u"^listening on https://(127\\.0\\.0\\.1:\\d+)$"_s)).captured(1);
    m_authority6 = m_process->waitForLine(QRegularExpression(u"^listening on https://(\\[::1\\]:\\d+)$"_s)).captured(1);
    m_dnsServer = m_process->waitForLine(QRegularExpression(u"^dns on (127\\.0\\.0\\.1:\\d+)$"_s)).captured(1);
}

QStringList EchoService::callers() const
{
    // A wait of 0 ms takes in output that has already arrived and doesn't block for more.
    m_process->process().waitForReadyRead(0);
    QStringList callers;
    // The multiline option makes ^ and $ match at each line of the whole output; repeated callers
    // stay in the list, in order.
    static const QRegularExpression line(u"^connection from (\\S+)$"_s, QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(m_process->output())); it.hasNext();)
        callers.append(it.next().captured(1));
    return callers;
}

} // namespace kavri::test
