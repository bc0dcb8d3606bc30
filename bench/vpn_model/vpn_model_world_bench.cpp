// The model's own time in a refresh and a connect among the real development services, all
// delays at zero.
#include "model_world.h"

#include <QElapsedTimer>
#include <QTest>

#include <ctime>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Adds up the time the account service's calls of a flow take.
struct ServiceTime
{
    // Only grows while calls finish; the bench sets it back to zero before each refresh it
    // measures.
    qint64 nanoseconds = 0;
};

// Forwards both kinds of call to the real client and adds the elapsed time of each, waiting
// included, to a total shared with the bench.
class TimedAccountClient final : public AccountClient
{
public:
    TimedAccountClient(PlatformContext platform, QString origin, ServiceTime &time)
        : AccountClient(std::move(platform), std::move(origin)), m_time(time)
    {}
    // The parameters are taken by value, so they live in the coroutine's frame and stay valid
    // while the request is suspended. If the request throws, the line that adds its time is
    // skipped.
    QCoro::Task<QJsonObject> request(QString path, std::optional<QJsonObject> body,
                                     std::optional<QString> method) override
    {
        QElapsedTimer timer;
        timer.start();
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

// Counts only the time in which the calling thread was on a processor; time spent blocked adds
// nothing. For example, 2 s and 5 ns become 2,000,000,005.
qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Sorts its own copy, so the caller's list keeps its order. It needs at least one value; 31 values
// give index 15, and 11 give index 5.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

class VpnModelWorldBench : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Refreshes are measured first, before any tunnel has been up, and connects after them in the
    // same signed-in session.
    void refreshAndConnect()
    {
        ModelWorld w;
        ServiceTime serviceTime;
        WindowsTunnelRuntime::Options options;
        options.echoHost = w.echo.authority();
        options.interfaceAddresses = [] { return QStringList{u"127.77.0.2"_s}; };
        // Puts a model with the timed account client in the world's place for it. This has to come
        // before start and sign-in, which then act on the new model.
        w.model = std::make_unique<VpnModel>(
            w.clock, std::make_unique<TimedAccountClient>(w.platform(), w.service.origin(), serviceTime),
            std::make_unique<WindowsTunnelRuntime>(w.clock, w.platform(), options));
        w.start();
        w.signIn(u"bench@example.test"_s);
        w.service.scenario(QJsonObject{{u"assignment_polls"_s, 0}});

        QList<double> refreshShare, refreshClientMs;
        for (int run = 0; run < 31; ++run) {
            // Drops what start, sign-in or the previous run added. The timed client holds a
            // reference to this same object, so it goes on counting from zero.
            serviceTime = {};
            QElapsedTimer timer;
            timer.start();
            auto refresh = w.model->refresh();
            // Waiting for events lets the thread sleep until an answer arrives instead of
            // spinning.
            while (!refresh.isReady())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            // The share is relative to the requests' time, not to the total: 10 ms in all with 8
            // ms of requests leaves 2 ms for the client, and 2 / 8 prints as 25 %.
            const double total = double(timer.nsecsElapsed());
            refreshClientMs.append((total - double(serviceTime.nanoseconds)) / 1e6);
            refreshShare.append((total - double(serviceTime.nanoseconds)) / double(serviceTime.nanoseconds));
        }
        qInfo("refresh: client side %.3f ms, %.1f %% of the requests' own time (medians of %lld)",
              median(refreshClientMs), median(refreshShare) * 100, qlonglong(refreshShare.size()));

        // A connect waits for child processes, the network and telemetry; the client's own share is
        // the processor time of this thread (the services are other processes, and Qt's network
        // work runs on its own thread).
        QList<double> connectClientMs, connectTotalMs;
        for (int run = 0; run < 11; ++run) {
            QElapsedTimer timer;
            timer.start();
            const qint64 cpuBefore = threadCpuNanoseconds();
            w.connect();
            QVERIFY2(w.model->isProtected(), qPrintable(w.model->message()));
            connectClientMs.append(double(threadCpuNanoseconds() - cpuBefore) / 1e6);
            connectTotalMs.append(double(timer.nsecsElapsed()) / 1e6);
            // The disconnect comes after both readings, so it is not counted, and waiting for idle
            // lets the next connect start from rest.
            w.model->disconnect();
            w.waitIdle("disconnect");
        }
        qInfo("connect: client side %.3f ms of %.3f ms in all (medians of %lld)", median(connectClientMs),
              median(connectTotalMs), qlonglong(connectClientMs.size()));
    }
};

QTEST_GUILESS_MAIN(VpnModelWorldBench)
#include "vpn_model_world_bench.moc"
