/*
 * Carries out each tunnel command as one controlTunnel() call whose text answer a small coroutine
 * parses or drops, and passes the egress and leak checks to free functions with the runtime's
 * options. Telemetry is a loop that starts the program, yields a sample per line, then a
 * placeholder, and begins again after a pause. Runtime and loop meet in a shared TelemetryState,
 * where the loop publishes its child or its pause so that dispose() can stop it. No lock guards
 * that state, so both belong on one thread.
 */
#include "tunnel/windows_tunnel_runtime.h"

#include "core/async/deadline.h"
#include "core/errors.h"
#include "tunnel/line_splitter.h"
#include "tunnel/watched_process.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace kavri {

// Shared by the runtime and its telemetry loop, so that the loop never reaches into a runtime
// that is gone.
struct WindowsTunnelRuntime::TelemetryState
{
    // Goes to true once and never back, so a generator begun after dispose() ends without
    // yielding.
    bool disposed = false;
    WatchedProcess *process = nullptr; // telemetryProcess: the running telemetry child
    Wakeup *restartWait = nullptr;     // the pause before the next run, while it lasts
};

namespace {

using TelemetryState = WindowsTunnelRuntime::TelemetryState;

// Shows a part of the loop (its child, its pause) in the shared state for as long as the part
// lives, so that dispose() can reach it and never reaches a part that is gone.
template<typename T>
class Published
{
public:
    Published(T *&slot, T &part) : m_slot(slot) { m_slot = &part; }
    ~Published() { m_slot = nullptr; }
    Published(const Published &) = delete;
    Published &operator=(const Published &) = delete;

private:
    T *&m_slot;
};

// Gives nothing for broken JSON, for JSON that is not an object, such as `[1]`, and for an object
// that fromJson() refuses with FormatError.
std::optional<TrafficSample> sampleFromLine(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return TrafficSample::fromJson(document.object());
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

// Runs the telemetry program again and again, turning its lines into samples. Destroying the
// generator (the subscriber cancels) kills the child on the way out.
QCoro::AsyncGenerator<TrafficSample> telemetryLoop(std::shared_ptr<TelemetryState> state, Clock &clock,
                                                   PlatformContext platform, qsizetype lineLimit)
{
    while (!state->disposed) {
        if (QFileInfo(telemetryPath(platform)).isFile()) {
            WatchedProcess child(telemetryCommand(platform), platform.environment,
                                 WatchedProcess::ErrorOutput::Discard);
            // Declared after the child, so destroyed before it: the slot is null again by the time
            // the child is killed and reaped.
            const Published published(state->process, child);
            LineSplitter splitter(lineLimit);
            child.start({});
            bool runOver = false;
            while (!runOver && !state->disposed) {
                co_await child.news();
                QByteArrayList lines = splitter.feed(child.takeOutput());
                // The end of the output ends the run, even while the child lives on.
                const bool outputOver = child.ended() || child.outputEnded();
                // An overlong line ends the run as well, but lines already split off are still
                // yielded below.
                runOver = outputOver || splitter.overflowed();
                if (outputOver)
                    lines += splitter.finish();
                for (const QByteArray &line : std::as_const(lines)) {
                    // dispose() can run while the generator is suspended at co_yield, so the flag
                    // is tested again before each line.
                    if (state->disposed)
                        break;
                    std::optional<TrafficSample> sample = sampleFromLine(line);
                    // One unreadable line ends the run: the lines after it are dropped and the
                    // child goes with its scope.
                    if (!sample) {
                        runOver = true;
                        break;
                    }
                    co_yield *sample;
                }
            }
        }
        if (state->disposed)
            co_return;
        // Reached after each run and also when the program file is missing; in that case the
        // subscriber gets a placeholder, three seconds pass and the file is looked for again.
        co_yield TrafficSample::placeholder(clock.now());
        if (state->disposed)
            co_return;
        Wakeup restart;
        const Published published(state->restartWait, restart);
        const Deadline pause(clock, WindowsTunnelRuntime::telemetryRestartDelay, restart);
        // Either the deadline or dispose() may have notified, so both are tested after each
        // waking.
        while (!pause.expired() && !state->disposed)
            co_await restart;
    }
}

// Drops only the text; an exception from the command still reaches whoever awaits.
QCoro::Task<> ignoreAnswer(QCoro::Task<QString> command)
{
    co_await std::move(command);
}

QCoro::Task<bool> killSwitchOn(QCoro::Task<QString> command)
{
    co_return killSwitchAnswerIsOn(co_await std::move(command));
}

QCoro::Task<bool> splitOn(QCoro::Task<QString> command)
{
    co_return splitAnswerIsSplit(co_await std::move(command));
}

QCoro::Task<AppRoutingState> routingState(QCoro::Task<QString> command)
{
    co_return appRoutingStateFromName(co_await std::move(command));
}

} // namespace

WindowsTunnelRuntime::WindowsTunnelRuntime(Clock &clock, PlatformContext platform, Options options)
    : m_clock(clock),
      m_platform(std::move(platform)),
      m_options(std::move(options)),
      m_telemetry(std::make_shared<TelemetryState>())
{}

WindowsTunnelRuntime::~WindowsTunnelRuntime()
{
    dispose();
}

QCoro::Task<QString> WindowsTunnelRuntime::run(TunnelCommand command, std::optional<QString> profilePath)
{
    return controlTunnel(m_clock, m_platform, tunnelCommandName(command), std::move(profilePath),
                         TunnelCommandOptions{m_options.commandTimeout, m_options.outputLimit});
}

QCoro::Task<> WindowsTunnelRuntime::configure(QString profilePath)
{
    return ignoreAnswer(run(TunnelCommand::Configure, std::move(profilePath)));
}

QCoro::Task<> WindowsTunnelRuntime::disconnect()
{
    return ignoreAnswer(run(TunnelCommand::Disconnect));
}

QCoro::Task<> WindowsTunnelRuntime::endSession()
{
    return ignoreAnswer(run(TunnelCommand::EndSession));
}

QCoro::Task<bool> WindowsTunnelRuntime::killSwitchStatus()
{
    return killSwitchOn(run(TunnelCommand::KillSwitchStatus));
}

QCoro::Task<bool> WindowsTunnelRuntime::splitStatus()
{
    return splitOn(run(TunnelCommand::SplitStatus));
}

QCoro::Task<AppRoutingState> WindowsTunnelRuntime::appRoutingStatus()
{
    return routingState(run(TunnelCommand::AppRoutingStatus));
}

QCoro::Task<bool> WindowsTunnelRuntime::setKillSwitch(bool on)
{
    // The result is read from the service's answer, not copied from `on`.
    return killSwitchOn(run(on ? TunnelCommand::EnableKillSwitch : TunnelCommand::DisableKillSwitch));
}

QCoro::Task<> WindowsTunnelRuntime::verify(QString endpointAddress, QString tunnelAddress)
{
    return checkSingaporeEgress(
        m_clock, std::move(endpointAddress), std::move(tunnelAddress),
        EgressCheckOptions{m_options.echoHost, m_options.egressLimits, m_options.interfaceAddresses});
}

QCoro::Task<Ipv6Probe> WindowsTunnelRuntime::probeIpv6()
{
    // Qualified, since the member of the same name hides the free function.
    return kavri::probeIpv6(m_clock, m_options.leakProbes, m_options.egressLimits);
}

QCoro::Task<DnsProbe> WindowsTunnelRuntime::probeDns(QString tunnelAddress)
{
    return kavri::probeDns(m_clock, m_options.echoHost, std::move(tunnelAddress), m_options.leakProbes,
                           m_options.egressLimits);
}

QCoro::AsyncGenerator<TrafficSample> WindowsTunnelRuntime::telemetry()
{
    // The loop gets the shared state and a copy of the platform, not `this`, so it may outlast the
    // runtime; the clock is a reference and must outlast both.
    return telemetryLoop(m_telemetry, m_clock, m_platform, m_options.outputLimit);
}

void WindowsTunnelRuntime::dispose()
{
    // The flag goes first, so a loop woken by the kill or the notification already finds it set.
    // While the loop is suspended at its placeholder both slots are null, and the flag alone stops
    // it when it resumes.
    m_telemetry->disposed = true;
    if (m_telemetry->process)
        m_telemetry->process->kill();
    if (m_telemetry->restartWait)
        m_telemetry->restartWait->notify();
}

bool WindowsTunnelRuntime::disposed() const
{
    return m_telemetry->disposed;
}

std::optional<qint64> WindowsTunnelRuntime::telemetryProcessId() const
{
    if (!m_telemetry->process)
        return std::nullopt;
    // QProcess gives 0, not nothing, for a published child that is not running.
    return m_telemetry->process->processId();
}

} // namespace kavri
