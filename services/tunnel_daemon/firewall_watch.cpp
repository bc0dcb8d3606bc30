/*
 * Keeps one `nft monitor` child running and turns its output into the changed signal. Each piece
 * of output restarts the settle timer, whose timeout emits the signal; the text itself is
 * discarded. The owner calls start() once, and after that the restart timer calls it whenever the
 * child has ended.
 */
#include "firewall_watch.h"

#include "helper_runner.h"

namespace kavri::tunneld {

namespace {

// A flush and what follows it arrive as a burst of events; one check after it is enough.
constexpr std::chrono::milliseconds settle(50);
constexpr int restartMs = 200;

} // namespace

FirewallWatch::FirewallWatch(QObject *parent) : QObject(parent), m_settle(settle)
{
    m_restart.setSingleShot(true);
    m_restart.setInterval(restartMs);
    m_monitor.setProcessEnvironment(helperEnvironment());
    m_monitor.setWorkingDirectory(QStringLiteral("/"));
    m_monitor.setProgram(helper::nft);
    m_monitor.setArguments({QStringLiteral("monitor")});
    m_monitor.setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(&m_settle, &QTimer::timeout, this, &FirewallWatch::changed);
    QObject::connect(&m_restart, &QTimer::timeout, this, &FirewallWatch::start);
    QObject::connect(&m_monitor, &QProcess::readyReadStandardOutput, this, [this] {
        m_monitor.readAllStandardOutput();
        m_settle.start();
    });
    QObject::connect(&m_monitor, &QProcess::finished, this, [this] {
        m_settle.start();
        m_restart.start();
    });
    // A program that fails to start emits no finished signal, so the retry has to come from here;
    // a crash does emit finished and is handled there.
    QObject::connect(&m_monitor, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            m_restart.start();
    });
}

FirewallWatch::~FirewallWatch()
{
    // Otherwise the kill below would emit finished into a lambda that starts timers of an object
    // being destroyed.
    m_monitor.disconnect(this);
    m_monitor.kill();
    m_monitor.waitForFinished(1000);
}

void FirewallWatch::start()
{
    if (m_monitor.state() == QProcess::NotRunning)
        m_monitor.start(QIODevice::ReadOnly);
}

} // namespace kavri::tunneld
