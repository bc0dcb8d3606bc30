/*
 * Checks the clock, its timers and the stopwatch, for the most part on a VirtualClock whose time
 * moves only when a test calls advance. Coroutines and timer callbacks write the elapsed time into
 * a shared log as they run, so the log shows both their order and the moment each one woke. The
 * last test repeats the basics on the SystemClock in real time, with lower bounds and tolerances
 * instead of exact values.
 */
#include "await.h"
#include "core/clock.h"
#include "virtual_clock.h"

#include <QtTest>

using namespace std::chrono_literals;
using kavri::test::VirtualClock;

namespace {

// Records "label@elapsed" each time it wakes.
QCoro::Task<> sleepAndRecord(kavri::Clock &clock, std::chrono::milliseconds duration, QString label,
                             std::shared_ptr<QStringList> log)
{
    // The label and the log are copied into the coroutine, which goes on after the caller's
    // temporaries are gone. The clock is held only by reference.
    co_await clock.sleep(duration);
    log->append(QStringLiteral("%1@%2").arg(label).arg(clock.elapsed().count()));
}

QCoro::Task<> pollEveryThreeSeconds(kavri::Clock &clock, std::shared_ptr<int> polls)
{
    for (int i = 0; i < 42; ++i) { // 125 s of polling, as the assignment wait does
        co_await clock.sleep(3s);
        ++*polls;
    }
}

} // namespace

class ClockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firesInTimeOrder_data()
    {
        QTest::addColumn<QList<int>>("sleepsMs");
        QTest::addColumn<QList<int>>("timerIntervalsMs");
        QTest::addColumn<int>("advanceMs");
        QTest::addColumn<QStringList>("expected");

        // The number in a label is the position in the list, not the firing order: 300 ms is entry
        // 0, so s0 comes last.
        QTest::newRow("sleeps out of order")
            << QList<int>{300, 100, 200} << QList<int>{} << 300 << QStringList{"s1@100", "s2@200", "s0@300"};
        QTest::newRow("ties keep scheduling order")
            << QList<int>{100, 100} << QList<int>{} << 100 << QStringList{"s0@100", "s1@100"};
        // Advances to one millisecond before the second sleep is due.
        QTest::newRow("not yet due") << QList<int>{100, 500} << QList<int>{} << 499 << QStringList{"s0@100"};
        QTest::newRow("timer due twice fires twice")
            << QList<int>{} << QList<int>{100} << 250 << QStringList{"t0@100", "t0@200"};
        // The timers fire at 100 and 200 and at 120 and 240, with the sleep between them at 150.
        // The event at 240 counts, because an advance includes its end point.
        QTest::newRow("timers and sleeps interleave") << QList<int>{150} << QList<int>{100, 120} << 240
                                                      << QStringList{"t0@100", "t1@120", "s0@150", "t0@200", "t1@240"};
        QTest::newRow("zero sleep fires on the next advance")
            << QList<int>{0} << QList<int>{} << 0 << QStringList{"s0@0"};
    }

    void firesInTimeOrder()
    {
        QFETCH(QList<int>, sleepsMs);
        QFETCH(QList<int>, timerIntervalsMs);
        QFETCH(int, advanceMs);
        QFETCH(QStringList, expected);

        VirtualClock clock;
        auto log = std::make_shared<QStringList>();
        std::vector<std::unique_ptr<kavri::ClockTimer>> timers;
        for (int i = 0; i < timerIntervalsMs.size(); ++i) {
            // The index is captured by value because the callback runs after the loop has ended.
            timers.push_back(clock.startTimer(std::chrono::milliseconds(timerIntervalsMs[i]), [&clock, log, i] {
                log->append(QStringLiteral("t%1@%2").arg(i).arg(clock.elapsed().count()));
            }));
        }
        // The returned task is dropped on purpose. A QCoro task starts at once and runs up to its
        // first wait, so the sleeps are scheduled in loop order, which the tie row relies on.
        for (int i = 0; i < sleepsMs.size(); ++i)
            sleepAndRecord(clock, std::chrono::milliseconds(sleepsMs[i]), QStringLiteral("s%1").arg(i), log);

        // One advance must stop at each due time on the way. If it jumped straight to the end,
        // every label would show the final time.
        clock.advance(std::chrono::milliseconds(advanceMs));
        QCOMPARE(*log, expected);
        // The clock ends at the full advance even if nothing was due there, as at 499 ms with the
        // last wake-up at 100.
        QCOMPARE(clock.elapsed(), std::chrono::milliseconds(advanceMs));
    }

    void wallClockFollowsAdvance()
    {
        VirtualClock clock;
        const QDateTime start = clock.now();
        clock.advance(90s);
        QCOMPARE(start.msecsTo(clock.now()), 90'000);
        // A stopwatch made this way is already running and counts from here, so the 90 s before it
        // are not included.
        kavri::Stopwatch stopwatch(clock);
        clock.advance(1500ms);
        QCOMPARE(stopwatch.elapsed(), 1500ms);
    }

    void stopwatchStopsAtZero()
    {
        VirtualClock clock;
        auto stopwatch = kavri::Stopwatch::stopped(clock);
        clock.advance(5s);
        QCOMPARE(stopwatch.elapsed(), 0ms);
        stopwatch.start();
        clock.advance(2s);
        stopwatch.start(); // already running: goes on
        clock.advance(1s);
        QCOMPARE(stopwatch.elapsed(), 3s);
        stopwatch.stop();
        QVERIFY(!stopwatch.running());
        QCOMPARE(stopwatch.elapsed(), 0ms);
        // Restarting also sets a stopped stopwatch going, from zero.
        stopwatch.restart();
        clock.advance(1s);
        QCOMPARE(stopwatch.elapsed(), 1s);
    }

    void stoppedTimerNeverFiresAgain()
    {
        VirtualClock clock;
        int ticks = 0;
        auto timer = clock.startTimer(1s, [&] { ++ticks; });
        clock.advance(2s);
        timer->stop();
        QVERIFY(!timer->isActive());
        clock.advance(5s);
        QCOMPARE(ticks, 2);

        // A tick that stops its own timer is the last one.
        std::unique_ptr<kavri::ClockTimer> selfStopping;
        int selfTicks = 0;
        // The callback reaches the timer through the variable being assigned here. That works
        // because it first runs during advance, when the assignment is done.
        selfStopping = clock.startTimer(1s, [&] {
            ++selfTicks;
            selfStopping->stop();
        });
        // Ten ticks would fit into this one advance, so the stop has to take effect in the middle
        // of it.
        clock.advance(10s);
        QCOMPARE(selfTicks, 1);
    }

    void longPollingRunsInMilliseconds()
    {
        VirtualClock clock;
        // This pointer is destroyed before the clock, whose end wakes the loop's unfinished last
        // sleep. The coroutine's own copy keeps the counter alive for that final increment.
        auto polls = std::make_shared<int>(0);
        QElapsedTimer wall;
        wall.start();
        pollEveryThreeSeconds(clock, polls);
        for (int second = 0; second < 125; ++second)
            clock.advance(1s);
        QCOMPARE(*polls, 41); // 41 × 3 s ≤ 125 s < 42 × 3 s
        QVERIFY2(wall.elapsed() < 1000, "125 s of virtual polling must not take real time");
    }

    void destroyedClockWakesItsSleepers()
    {
        auto log = std::make_shared<QStringList>();
        {
            VirtualClock clock;
            // The hour never passes: the sleeper is woken by the clock's destruction at the end of
            // the block.
            sleepAndRecord(clock, 1h, QStringLiteral("late"), log);
            QCOMPARE(clock.pendingSleeps(), 1);
        }
        QCOMPARE(log->size(), 1);
    }

    void systemClockSleepsAndTicks()
    {
        kavri::SystemClock clock;
        kavri::Stopwatch stopwatch(clock);
        kavri::test::awaitTask(clock.sleep(30ms), "a 30 ms sleep");
        // Only a lower bound is checked, since a real sleep may overshoot on a busy machine.
        QVERIFY(stopwatch.elapsed() >= 30ms);

        int ticks = 0;
        auto timer = clock.startTimer(10ms, [&] { ++ticks; });
        kavri::test::waitUntil([&] { return ticks >= 3; }, "three ticks of a 10 ms timer");
        // Destroying the handle must stop the timer. The 40 ms that follow would leave room for
        // several more ticks.
        timer.reset();
        const int stoppedAt = ticks;
        kavri::test::awaitTask(clock.sleep(40ms), "a 40 ms sleep");
        QCOMPARE(ticks, stoppedAt);

        // The cheap wall-clock reading keeps within a few milliseconds of the real one.
        for (int reading = 0; reading < 3; ++reading) {
            QVERIFY(qAbs(clock.nowMs() - QDateTime::currentMSecsSinceEpoch()) < 50);
            kavri::test::awaitTask(clock.sleep(20ms), "a 20 ms sleep");
        }
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "clock_test.moc"
