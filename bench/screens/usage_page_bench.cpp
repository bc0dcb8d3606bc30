// The usage page's costs: one sample's chart repaint, CPU with telemetry at 1 Hz over a minute,
// and the memory of a full 60-point chart. Prints medians; asserts nothing about time.
#include "page_host.h"
#include "screen_model.h"
#include "screens/usage/traffic_chart.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace kavri;
using kavri::test::PageHost;
using kavri::test::ScreenModel;
using kavri::test::ScreenState;

namespace {

// Four Qt Test slots measure the page and print through qInfo, sharing the helpers in this
// namespace. The repaint slot paints a bare TrafficChart into a QImage; the other three build a
// ScreenModel, a PageHost on its model and a Telemetry on the same screen, whose next() pushes
// samples through. CPU time comes from getrusage and memory from /proc/self/statm, so those
// figures cover this whole process, harness included.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // An even count takes the upper of the two middle values: 200 samples give index 100. An empty
    // list gives 0 rather than an index out of range.
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    // User and system time add up over all threads of the process since it started, so callers
    // subtract two readings.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double residentMiB()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm counts resident pages: 25,600 pages of 4096 bytes make 100 MiB. A
    // missing field counts as 0.
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Feeds the page as the model's telemetry would: one connected sample of one tunnel per call.
class Telemetry
{
public:
    explicit Telemetry(ScreenModel &screen) : m_screen(screen)
    {
        m_screen.show(ScreenState::protectedTunnel());
        m_sample.available = m_sample.connected = true;
        m_sample.id = u"tunnel-1"_s;
        m_sample.timestamp = m_screen.clock.now();
    }

    void next()
    {
        ++m_count;
        // Both fields are running totals, so they only grow. The steps vary to keep the traffic
        // uneven: the first call adds 370,000 and 49,000.
        m_sample.received += 300'000 + (m_count % 13) * 70'000;
        m_sample.sent += 40'000 + (m_count % 7) * 9'000;
        m_sample.timestamp = m_sample.timestamp.addSecs(1);
        // The screen's clock moves in step with the sample's timestamp, without waiting for a real
        // second. It has to advance before the two stamps below are read from it.
        m_screen.clock.advance(1s);
        VpnModelState &state = m_screen.state();
        state.traffic.add(m_sample);
        state.lastSampleAt = m_screen.clock.now();
        state.verifiedAt = m_screen.clock.now();
        // The state is edited in place, so listeners are told last, when sample and stamps agree.
        m_screen.model->notifyListeners();
    }

private:
    ScreenModel &m_screen;
    TrafficSample m_sample;
    int m_count = 0;
};

void settle(QQuickWindow *window)
{
    // processEvents() returns once nothing is pending, so several rounds let work queued by one
    // round be handled in the next.
    for (int i = 0; i < 5; ++i) {
        window->requestUpdate();
        QCoreApplication::processEvents();
    }
}

} // namespace

class UsagePageBench : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void repaintOfOneSample()
    {
        TrafficChart chart;
        chart.setSize(QSizeF(840, 84));
        chart.setDownloadColor(Qt::blue);
        chart.setUploadColor(Qt::darkGreen);
        QImage canvas(840, 84, QImage::Format_ARGB32_Premultiplied);
        std::deque<TrafficRate> history;
        QList<double> microseconds;
        for (int i = 0; i < 2000; ++i) {
            // Multiplying and wrapping gives uneven but repeatable points: i = 1 gives 7919 and
            // 4729. The largest product, 1999 * 104,729, still fits in an int.
            history.push_back({double((i * 7919) % 100'000), double((i * 104'729) % 20'000)});
            if (history.size() > TrafficTracker::maxHistory)
                history.pop_front();
            canvas.fill(Qt::white);
            // Started after the point is added and the canvas cleared, so only setHistory() and
            // the painting are timed.
            QElapsedTimer timer;
            timer.start();
            chart.setHistory(history);
            QPainter painter(&canvas);
            chart.paint(&painter);
            painter.end();
            // Repaints made while the history is still filling are left out; with a limit of 60
            // points, 1941 of the 2000 count.
            if (history.size() == TrafficTracker::maxHistory)
                microseconds.append(double(timer.nsecsElapsed()) / 1000.0);
        }
        qInfo("chart repaint of one sample (60 points, 840x84): median %.1f us over %lld repaints",
              median(microseconds), qlonglong(microseconds.size()));
    }

    void wholePageFrameOfOneSample()
    {
        ScreenModel screen;
        PageHost host(PageHost::Page::Usage, *screen.model);
        Telemetry telemetry(screen);
        // The history is filled and one frame grabbed before timing, which keeps first-render
        // costs out of the samples.
        for (int i = 0; i < 60; ++i)
            telemetry.next();
        host.grab();
        QList<double> microseconds;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer timer;
            timer.start();
            telemetry.next();
            host.grab();
            microseconds.append(double(timer.nsecsElapsed()) / 1000.0);
        }
        qInfo("one sample through model, views and a rendered frame of the whole page (grab included): "
              "median %.0f us",
              median(microseconds));
    }

    void cpuAtOneSamplePerSecond()
    {
        ScreenModel screen;
        PageHost host(PageHost::Page::Usage, *screen.model);
        Telemetry telemetry(screen);
        settle(host.window());
        QList<double> perSecond;
        // Read after the page has settled, so building it is not charged to the minute.
        const double start = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer tick;
        tick.setInterval(1000);
        double last = start;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            telemetry.next();
            const double now = cpuSeconds();
            // Treats the interval as exactly one second: 0.012 s of CPU reads as 1.2 %. Work a
            // sample leaves to the event loop falls into the next interval.
            perSecond.append((now - last) * 100.0);
            last = now;
        });
        tick.start();
        // An event loop that sleeps between events: QTest::qWait would wake every few ms.
        QEventLoop minute;
        QTimer::singleShot(60'000, &minute, &QEventLoop::quit);
        minute.exec();
        tick.stop();
        // Divides by the measured wall time instead: 0.6 s of CPU over 60 s is 1 %.
        const double total = (cpuSeconds() - start) / (double(wall.elapsed()) / 1000.0) * 100.0;
        qInfo("CPU with the usage page shown and a sample every second: %.3f %% of a core over %.0f s "
              "(median second %.3f %%)",
              total, double(wall.elapsed()) / 1000.0, median(perSecond));
    }

    void memoryOfAFullChart()
    {
        ScreenModel screen;
        PageHost host(PageHost::Page::Usage, *screen.model);
        Telemetry telemetry(screen);
        settle(host.window());
        host.grab();
        // Taken after a first grab, so what rendering the empty page needs is already in the
        // baseline.
        const double empty = residentMiB();
        // 61 running totals have 60 gaps between them, one for each point of the chart.
        for (int i = 0; i < 61; ++i) {
            telemetry.next();
            host.grab();
        }
        settle(host.window());
        const double full = residentMiB();
        qInfo("resident memory: empty page %.2f MiB, with a full 60-point chart %.2f MiB, difference %.2f MiB", empty,
              full, full - empty);
    }
};

QTEST_MAIN(UsagePageBench)
#include "usage_page_bench.moc"
