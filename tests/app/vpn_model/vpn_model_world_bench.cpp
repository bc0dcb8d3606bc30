// The model's own time in a refresh and a connect among the real development services, all
// delays at zero: the whole flow's time minus the time spent inside the services' calls.
#include "model_world.h"

#include <QElapsedTimer>
#include <QTest>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Adds up the time the awaited calls of a flow take.
struct ServiceTime
{
    // One instance is shared by reference between both wrappers and the benchmark. Assigning an
    // empty value before a run zeroes the total while the wrappers keep pointing at the same
    // object.
    qint64 nanoseconds = 0;
};

// Adds the time of both overridden calls to the shared total, while the base class does the real
// work.
class TimedAccountClient final : public AccountClient
{
public:
    TimedAccountClient(PlatformContext platform, QString origin, ServiceTime &time)
        : AccountClient(std::move(platform), std::move(origin)), m_time(time)
    {
    }
    QCoro::Task<QJsonObject> request(QString path, std::optional<QJsonObject> body, std::optional<QString> method) override
    {
        QElapsedTimer timer;
        timer.start();
        // The qualified name runs the base version; an unqualified call would come back into this
        // override without end. The timer spans the whole await, including the time the coroutine
        // is suspended.
        const QJsonObject answer = co_await AccountClient::request(path, body, method);
        m_time.nanoseconds += timer.nsecsElapsed();
        co_return answer;
    }
    QCoro::Task<QJsonObject> store(QString action, QString input) override
    {
        QElapsedTimer timer;
        timer.start();
        const QJsonObject answer = co_await AccountClient::store(action, input);
        m_time.nanoseconds += timer.nsecsElapsed();
        co_return answer;
    }

private:
    ServiceTime &m_time;
};

// Takes over a task that has already been created and times the wait until it completes. The task
// is a by-value parameter, so it lives in this coroutine's frame across the suspension.
template<typename T>
QCoro::Task<T> timed(QCoro::Task<T> task, ServiceTime *time)
{
    QElapsedTimer timer;
    timer.start();
    // A void task has no result to keep, so the two cases need separate code. In the other one the
    // value is held until the time has been added, then returned.
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        time->nanoseconds += timer.nsecsElapsed();
    } else {
        T value = co_await std::move(task);
        time->nanoseconds += timer.nsecsElapsed();
        co_return value;
    }
}

// Decorates a real runtime: calls that return a task go through timed(). The telemetry stream is
// passed on untimed, since it is a sequence of samples and has no single completion to measure.
class TimedTunnel final : public TunnelRuntime
{
public:
    TimedTunnel(std::unique_ptr<TunnelRuntime> inner, ServiceTime &time) : m_inner(std::move(inner)), m_time(time) {}
    QCoro::Task<> configure(QString profilePath) override { return timed(m_inner->configure(profilePath), &m_time); }
    QCoro::Task<> disconnect() override { return timed(m_inner->disconnect(), &m_time); }
    QCoro::Task<> endSession() override { return timed(m_inner->endSession(), &m_time); }
    QCoro::Task<bool> killSwitchStatus() override { return timed(m_inner->killSwitchStatus(), &m_time); }
    QCoro::Task<bool> splitStatus() override { return timed(m_inner->splitStatus(), &m_time); }
    QCoro::Task<AppRoutingState> appRoutingStatus() override { return timed(m_inner->appRoutingStatus(), &m_time); }
    QCoro::Task<bool> setKillSwitch(bool on) override { return timed(m_inner->setKillSwitch(on), &m_time); }
    QCoro::Task<> verify(QString endpoint, QString tunnel) override { return timed(m_inner->verify(endpoint, tunnel), &m_time); }
    QCoro::AsyncGenerator<TrafficSample> telemetry() override { return m_inner->telemetry(); }
    void dispose() override { m_inner->dispose(); }

private:
    std::unique_ptr<TunnelRuntime> m_inner;
    ServiceTime &m_time;
};

double median(QList<double> values)
{
    // The list is a copy, so sorting leaves the caller's order alone. It must not be empty. With
    // 31 runs the index is 15, with 11 runs it is 5, the exact middle in both cases.
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

class VpnModelWorldBench : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refreshAndConnect()
    {
        ModelWorld w;
        ServiceTime serviceTime;
        WindowsTunnelRuntime::Options options;
        options.echoHost = w.echo.authority();
        // The runtime is told of a fixed loopback address instead of asking the machine for its
        // adapters, so the adapter check can succeed without a real tunnel.
        options.interfaceAddresses = [] { return QStringList{u"127.77.0.2"_s}; };
        w.model = std::make_unique<VpnModel>(
            w.clock, std::make_unique<TimedAccountClient>(w.platform(), w.service.origin(), serviceTime),
            std::make_unique<TimedTunnel>(std::make_unique<WindowsTunnelRuntime>(w.clock, w.platform(), options), serviceTime));
        w.start();
        w.signIn(u"bench@example.test"_s);
        // With no pending answers the first connect request gets its assignment, so no polling
        // pause enters the measured time.
        w.service.scenario(QJsonObject{{u"assignment_polls"_s, 0}});

        QList<double> refreshShare, refreshClientMs;
        for (int run = 0; run < 31; ++run) {
            serviceTime = {};
            QElapsedTimer timer;
            timer.start();
            auto refresh = w.model->refresh();
            // Waiting for events lets the thread sleep until an answer arrives instead of
            // spinning. The loop depends on the refresh finishing, as it has no limit of its own.
            while (!refresh.isReady())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            const double total = double(timer.nsecsElapsed());
            refreshClientMs.append((total - double(serviceTime.nanoseconds)) / 1e6);
            // For example, 12 ms in all with 10 ms inside the services leaves 2 ms for the client,
            // a share of 0.2, printed as 20 %.
            refreshShare.append((total - double(serviceTime.nanoseconds)) / double(serviceTime.nanoseconds));
        }
        qInfo("refresh: client side %.3f ms, %.1f %% of the requests' own time (medians of %lld)",
              median(refreshClientMs), median(refreshShare) * 100, qlonglong(refreshShare.size()));

        QList<double> connectClientMs, connectTotalMs;
        for (int run = 0; run < 11; ++run) {
            serviceTime = {};
            QElapsedTimer timer;
            timer.start();
            qint64 waitingForSample = 0;
            w.model->connect();
            // A connect that fails ends the loop too, because the model is then no longer busy.
            // The check after the loop reports its message.
            while (!w.model->isProtected() && w.model->busy()) {
                // The only sleeps are the waits for the tunnel's first sample: the telemetry
                // program's time, not the client's.
                QElapsedTimer idle;
                idle.start();
                // The time limit brings control back quickly, so the loop can notice a sleep on
                // the virtual clock, which no event would end.
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
                // The phase check keeps sleeps of other phases out of the deduction. Advancing the
                // virtual clock by 200 ms takes next to no real time; what is deducted is the real
                // time of this pass.
                if (w.clock.pendingSleeps() > 0 && w.model->phase() == VpnPhase::verifying) {
                    waitingForSample += idle.nsecsElapsed();
                    w.clock.advance(200ms);
                }
            }
            QVERIFY2(w.model->isProtected(), qPrintable(w.model->message()));
            const double total = double(timer.nsecsElapsed());
            connectTotalMs.append(total / 1e6);
            // For example, 50 ms in all, 30 ms in services and 15 ms waiting for the sample leave
            // 5 ms for the client.
            connectClientMs.append((total - double(serviceTime.nanoseconds) - double(waitingForSample)) / 1e6);
            // The total is already taken, so the disconnect is not measured. Waiting for it to
            // finish makes the next run start from a tunnel that is down.
            w.model->disconnect();
            w.waitIdle("disconnect");
        }
        qInfo("connect: client side %.3f ms of %.3f ms in all (medians of %lld)", median(connectClientMs),
              median(connectTotalMs), qlonglong(connectClientMs.size()));
    }
};

QTEST_GUILESS_MAIN(VpnModelWorldBench)
#include "vpn_model_world_bench.moc"
