/*
 * Writes a settings file into the test world's folder, launches the daemon inside the client
 * network namespace and keeps hold of its process. Both the long-running start and the single runs
 * build their command line in one place, so they read the same settings file. A start has to come
 * before a single run, since it is what writes that file. Requests go through the front end, which
 * finds the daemon by the socket path in its environment.
 */
#include "world_daemon.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

#include <signal.h>

namespace kavri::test {

WorldDaemon::WorldDaemon(const NetnsWorld &world) : m_world(world), m_run(world.folder() + QStringLiteral("/run"))
{
    // The socket lies in this folder, so it has to exist before a daemon is started.
    QDir().mkpath(m_run);
}

QString WorldDaemon::configPath() const
{
    return m_world.folder() + QStringLiteral("/tunneld.conf");
}

QString WorldDaemon::stateFile() const
{
    return m_world.folder() + QStringLiteral("/state/state.json");
}

void WorldDaemon::start(const QString &extraSettings, const QProcessEnvironment &environment)
{
    // Drops the earlier process before its settings are overwritten; if the file can't be opened,
    // no process is held afterwards.
    m_process.reset();
    QFile config(configPath());
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the daemon's settings");
    // The resolver file is the world's own: the machine's is never touched, whatever a test configures.
    config.write(
        QStringLiteral("SocketPath = %1\nStateDir = %2/state\nResolvConf = %2/resolv.conf\nInterface = %3\n%4\n")
            .arg(socketPath(), m_world.folder(), m_world.value(QStringLiteral("TUNNEL_INTERFACE")), extraSettings)
            .toUtf8());
    // Closing flushes the text to disk, so the daemon launched next reads complete settings.
    config.close();
    const QStringList command = commandLine({});
    m_process = std::make_unique<ServiceProcess>(command.first(), command.mid(1), environment);
    m_process->waitForLine(QRegularExpression(QStringLiteral("^listening on")));
}

QStringList WorldDaemon::commandLine(const QStringList &options) const
{
    // nsenter enters only the network namespace: unlike `ip netns exec` it keeps the machine's
    // /sys, where the cgroup hierarchy for application bypass is mounted.
    return QStringList{QStringLiteral("/usr/bin/nsenter"),
                       QStringLiteral("--net=/run/netns/") + m_world.namespaceName(QStringLiteral("client")),
                       QStringLiteral("--"),
                       QStringLiteral(KAVRI_REAL_TUNNEL_DIR "/kavri-tunneld"),
                       QStringLiteral("--config"),
                       configPath()} +
        options;
}

ChildResult WorldDaemon::runProgram(const QStringList &options, const QStringList &through,
                                    const QProcessEnvironment &environment) const
{
    // The first word becomes the program: nsenter when `through` is empty, otherwise the wrapper,
    // which then runs nsenter and the daemon.
    const QStringList command = through + commandLine(options);
    return runChild(command.first(), command.mid(1), {}, environment);
}

void WorldDaemon::kill()
{
    if (!m_process)
        return;
    m_process->process().kill();
    // Waits for the exit, so the caller doesn't go on while the process is still dying.
    m_process->process().waitForFinished();
    m_process.reset();
}

void WorldDaemon::freeze()
{
    // nsenter given just --net replaces itself with the daemon without forking, so this process id
    // is the daemon's. The leading :: picks the system call over the member kill().
    if (m_process)
        ::kill(pid_t(m_process->process().processId()), SIGSTOP);
}

void WorldDaemon::thaw()
{
    if (m_process)
        ::kill(pid_t(m_process->process().processId()), SIGCONT);
}

ChildResult WorldDaemon::request(const QString &command, const QByteArray &input, const QStringList &asUser) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KAVRI_TUNNELD_SOCKET"), socketPath());
    const QString frontEnd = QStringLiteral(KAVRI_REAL_TUNNEL_DIR "/KavriVpnTunnelService");
    const QStringList arguments{QStringLiteral("--request"), command};
    if (asUser.isEmpty())
        return runChild(frontEnd, arguments, input, environment);
    // setpriv takes its own options first, then the program to run with them.
    return runChild(QStringLiteral("/usr/bin/setpriv"), asUser + QStringList{frontEnd} + arguments, input, environment);
}

} // namespace kavri::test
