/*
 * Feeds timed readings to a TrafficTracker and checks the rates it derives. sampleOf() turns a
 * compact Reading into a TrafficSample, add() takes the samples in order, and rate(), latest() and
 * history() are then compared. The current rate comes from the last two samples, while a history
 * point averages over about a second, so the two can differ. The rows also separate the changes
 * that clear the history from those that only leave the current rate empty.
 */
#include "tunnel/traffic_sample.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::TrafficRate;
using kavri::TrafficSample;
using kavri::TrafficTracker;

namespace {

// One reading at `atMs` milliseconds of a tunnel `id`.
struct Reading
{
    // The counters are running totals, not amounts per reading; a row that gives just these three
    // is tunnel t-1, available and connected.
    qint64 atMs;
    qint64 received;
    qint64 sent;
    QString id = u"t-1"_s;
    bool available = true;
    bool connected = true;
};

TrafficSample sampleOf(const Reading &reading)
{
    TrafficSample sample;
    sample.available = reading.available;
    sample.connected = reading.connected;
    sample.id = reading.id;
    sample.received = reading.received;
    sample.sent = reading.sent;
    sample.timestamp = QDateTime::fromMSecsSinceEpoch(1'780'000'000'000 + reading.atMs, Qt::LocalTime);
    return sample;
}

} // namespace

Q_DECLARE_METATYPE(Reading)
Q_DECLARE_METATYPE(QList<Reading>)
Q_DECLARE_METATYPE(QList<TrafficRate>)
Q_DECLARE_METATYPE(std::optional<TrafficRate>)

class TrafficTrackerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A tracker that has seen `history` rates of tunnel t-1 (one a second, 1000 B/s down and 100
    // B/s up), the last at second 10 with 10000 received and 1000 sent, then gets `next`.
    void afterARunningTunnel_data()
    {
        QTest::addColumn<Reading>("next");
        QTest::addColumn<std::optional<TrafficRate>>("rate");
        QTest::addColumn<int>("history");

        using Rate = std::optional<TrafficRate>;
        // 2000 bytes down and 50 up over one second; at a full second the rate also becomes the
        // fourth history point.
        QTest::newRow("one more second") << Reading{11'000, 12'000, 1'050} << Rate(TrafficRate{2000, 50}) << 4;
        QTest::newRow("half a second adds no point")
            << Reading{10'500, 10'500, 1'000} << Rate(TrafficRate{1000, 0}) << 3;
        // 9999 bytes over 9.999 seconds is still 1000 B/s; one millisecond more and the gap counts
        // as a silence with no rate.
        QTest::newRow("just under ten seconds") << Reading{19'999, 19'999, 1'000} << Rate(TrafficRate{1000, 0}) << 4;
        QTest::newRow("ten seconds apart keeps history") << Reading{20'000, 20'000, 1'000} << Rate() << 3;
        QTest::newRow("same timestamp") << Reading{10'000, 10'000, 1'000} << Rate() << 3;
        QTest::newRow("timestamp going back") << Reading{9'000, 10'000, 1'000} << Rate() << 3;
        // A falling total can't belong to the same run of counters, so the old points go.
        QTest::newRow("received going back clears") << Reading{11'000, 9'999, 1'100} << Rate() << 0;
        QTest::newRow("sent going back clears") << Reading{11'000, 11'000, 999} << Rate() << 0;
        QTest::newRow("another tunnel clears") << Reading{11'000, 50, 5, u"t-2"_s} << Rate() << 0;
        QTest::newRow("available, not connected clears")
            << Reading{11'000, 11'000, 1'100, u"t-1"_s, true, false} << Rate() << 0;
        // An unavailable reading gives no rate even though its totals rose, but while it says
        // connected the tunnel's history is kept.
        QTest::newRow("connected, not available keeps")
            << Reading{11'000, 11'000, 1'100, u"t-1"_s, false, true} << Rate() << 3;
        QTest::newRow("placeholder clears") << Reading{11'000, 0, 0, QString(), false, false} << Rate() << 0;
    }

    void afterARunningTunnel()
    {
        QFETCH(Reading, next);
        TrafficTracker tracker;
        // Four samples make three rates, hence the three points checked below.
        for (int second = 7; second <= 10; ++second)
            tracker.add(sampleOf({second * 1000, second * 1000, second * 100}));
        QCOMPARE(tracker.history().size(), 3u);

        tracker.add(sampleOf(next));
        QTEST(tracker.rate(), "rate");
        QTEST(int(tracker.history().size()), "history");
        QCOMPARE(tracker.latest()->timestamp, sampleOf(next).timestamp);
        // Only rows that add a point get here, and each does so after a gap of a second or more
        // with no samples between, so the point equals the rate.
        if (tracker.history().size() > 3)
            QCOMPARE(tracker.history().back(), *tracker.rate());
    }

    // Lines written at once for a change come between the timed ones: each sample still gives
    // the rate, but a history point spans about a second, at the average rate over it.
    void historyPointsSpanAboutASecond_data()
    {
        QTest::addColumn<QList<Reading>>("readings");
        QTest::addColumn<QList<TrafficRate>>("history");
        QTest::addColumn<TrafficRate>("rate");

        // From 1500 to 2000 ms, 1500 bytes in half a second give a rate of 3000; the second point
        // runs from 1000 to 2000 ms, 2000 bytes in one second.
        QTest::newRow("a line between the timed ones")
            << QList<Reading>{{0, 0, 0}, {1'000, 1'000, 100}, {1'500, 1'500, 150}, {2'000, 3'000, 300}}
            << QList<TrafficRate>{{1000, 100}, {2000, 200}} << TrafficRate{3000, 300};
        QTest::newRow("a burst of lines")
            << QList<Reading>{{0, 0, 0},           {1'000, 1'000, 100}, {1'010, 1'010, 101},
                              {1'020, 1'020, 102}, {1'030, 1'030, 103}, {2'000, 2'000, 200}}
            << QList<TrafficRate>{{1000, 100}, {1000, 100}} << TrafficRate{1000, 100};
        QTest::newRow("lines every 200 ms")
            << QList<Reading>{{0, 0, 0},           {200, 200, 20},      {400, 400, 40},      {600, 600, 60},
                              {800, 800, 80},      {1'000, 1'000, 100}, {1'200, 1'200, 120}, {1'400, 1'400, 140},
                              {1'600, 1'600, 160}, {1'800, 1'800, 180}, {2'000, 4'000, 400}}
            << QList<TrafficRate>{{1000, 100}, {3000, 300}} << TrafficRate{11000, 1100};
        // 1900 bytes in 950 ms is 2000 B/s, so a point may close slightly before the full second
        // and divides by the real time passed.
        QTest::newRow("timed lines a little early")
            << QList<Reading>{{0, 0, 0}, {950, 1'900, 190}, {1'900, 3'800, 380}}
            << QList<TrafficRate>{{2000, 200}, {2000, 200}} << TrafficRate{2000, 200};
        // The 10.1 second gap drops the half second already gathered. The next point starts at
        // 10600 ms and closes at 11600 ms with 2600 - 600 = 2000 bytes.
        QTest::newRow("a silence begins the next point afresh")
            << QList<Reading>{{0, 0, 0}, {500, 500, 50}, {10'600, 600, 60}, {11'100, 1'100, 110}, {11'600, 2'600, 260}}
            << QList<TrafficRate>{{2000, 200}} << TrafficRate{3000, 300};
    }

    void historyPointsSpanAboutASecond()
    {
        QFETCH(QList<Reading>, readings);
        QFETCH(QList<TrafficRate>, history);
        TrafficTracker tracker;
        for (const Reading &reading : readings)
            tracker.add(sampleOf(reading));
        QCOMPARE(QList<TrafficRate>(tracker.history().begin(), tracker.history().end()), history);
        QTEST(*tracker.rate(), "rate");
    }

    void firstSampleGivesNoRate()
    {
        TrafficTracker tracker;
        QVERIFY(!tracker.latest());
        tracker.add(sampleOf({0, 100, 10}));
        QVERIFY(!tracker.rate());
        QVERIFY(tracker.history().empty());
        QCOMPARE(tracker.latest()->received, 100);
    }

    void newTunnelRatesStartAfterItsFirstSample()
    {
        TrafficTracker tracker;
        tracker.add(sampleOf({0, 0, 0}));
        tracker.add(sampleOf({1'000, 500, 50}));
        tracker.add(sampleOf({2'000, 10, 1, u"t-2"_s}));
        QVERIFY(tracker.history().empty());
        tracker.add(sampleOf({3'000, 1'010, 101, u"t-2"_s}));
        QCOMPARE(tracker.rate(), std::optional<TrafficRate>(TrafficRate{1000, 100}));
        QCOMPARE(tracker.history().size(), 1u);
    }

    void historyKeepsTheLastSixty()
    {
        TrafficTracker tracker;
        // Squares make every rate different: the step ending at second n gives n² - (n - 1)² = 2n
        // - 1, so 3 comes from second 2 and 121 from second 61.
        for (int second = 0; second <= 61; ++second)
            tracker.add(sampleOf({second * 1000, qint64(second) * second, 0}));
        // 61 rates were made; the oldest (second 0 → 1, 1 B/s) is gone.
        QCOMPARE(tracker.history().size(), 60u);
        QCOMPARE(tracker.history().front().download, 3.0);
        QCOMPARE(tracker.history().back().download, 121.0);
    }
};

QTEST_GUILESS_MAIN(TrafficTrackerTest)
#include "traffic_tracker_test.moc"
