/*
 * Starts the telemetry program against a simulated tunnel and reads the JSON lines it prints. The
 * tests change the tunnel through the world's service, or plant a fault file, and then check what
 * the following lines say. Lines printed before a change may still be waiting to be read, so
 * several tests read on until the new state shows. The interval between timed lines can be set
 * through the environment, which lets one test tell them from lines written for a change.
 */
#include "child_process.h"
#include "test_paths.h"
#include "tunnel_world.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kavri::test::ServiceProcess;
using kavri::test::TunnelWorld;

namespace {

// The telemetry program of this build, read line by line.
class Telemetry
{
public:
    explicit Telemetry(const QProcessEnvironment &environment)
        : m_process(kavri::test::runtimeDir() + u"/telemetry"_s, {}, environment)
    {}

    QJsonObject nextLine()
    {
        // Takes a line that starts with { and ends with }. If its content still isn't valid JSON,
        // the result is an empty object, which the tests detect with isEmpty().
        const auto match = m_process.waitForLine(QRegularExpression(u"^\\{.*\\}$"_s), 5s);
        return QJsonDocument::fromJson(match.captured(0).toUtf8()).object();
    }
    // Accepts whatever the line holds, so a deliberately broken one can be read too.
    QByteArray rawLine() { return m_process.waitForLine(QRegularExpression(u"^.*$"_s), 5s).captured(0).toUtf8(); }
    QProcess &process() { return m_process.process(); }

private:
    ServiceProcess m_process;
};

} // namespace

class TelemetryProgramTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linesFollowTheTunnel()
    {
        TunnelWorld world;
        Telemetry telemetry(world.environment());
        const QJsonObject idle = telemetry.nextLine();
        QCOMPARE(idle.value("available"_L1), QJsonValue(true));
        QCOMPARE(idle.value("connected"_L1), QJsonValue(false));
        QCOMPARE(idle.value("id"_L1), QJsonValue(u""_s));
        // The timestamp is in milliseconds since the epoch and must lie within a minute of this
        // machine's clock.
        QVERIFY(std::abs(idle.value("timestamp"_L1).toInteger() - QDateTime::currentMSecsSinceEpoch()) < 60'000);

        world.configure();
        QJsonObject up = telemetry.nextLine();
        // Skips idle lines printed before the program saw the new state.
        while (!up.value("connected"_L1).toBool())
            up = telemetry.nextLine();
        // A second line of the same connection: the id must stay, while the counters and the
        // timestamp must have grown strictly.
        const QJsonObject later = telemetry.nextLine();
        QCOMPARE(later.value("id"_L1), up.value("id"_L1));
        QVERIFY(!later.value("id"_L1).toString().isEmpty());
        QCOMPARE(later.value("addresses"_L1).toVariant().toStringList(), QStringList{u"127.77.0.2"_s});
        QVERIFY(later.value("received"_L1).toInteger() > up.value("received"_L1).toInteger());
        QVERIFY(later.value("sent"_L1).toInteger() > up.value("sent"_L1).toInteger());
        QVERIFY(later.value("timestamp"_L1).toInteger() > up.value("timestamp"_L1).toInteger());

        world.service({u"--simulate"_s, u"stopped-by-user"_s});
        QJsonObject stopped = telemetry.nextLine();
        // A line without "connected" would also end this loop, as a missing value reads as false;
        // the checks below then tell the difference.
        while (stopped.value("connected"_L1).toBool())
            stopped = telemetry.nextLine();
        QCOMPARE(stopped.value("stoppedByUser"_L1), QJsonValue(true));
        QCOMPARE(stopped.value("id"_L1), QJsonValue(u""_s));
        QVERIFY(stopped.value("addresses"_L1).toArray().isEmpty());
    }

    // A minute between the timed lines: every line after the first is one written for a change.
    void aChangeIsWrittenAtOnce()
    {
        TunnelWorld world;
        QProcessEnvironment environment = world.environment();
        // 60000 ms is far beyond the five seconds nextLine() waits, so a timed line can't stand in
        // for the one expected after a change.
        environment.insert(u"KAVRI_TELEMETRY_INTERVAL_MS"_s, u"60000"_s);
        Telemetry telemetry(environment);
        QCOMPARE(telemetry.nextLine().value("connected"_L1), QJsonValue(false));

        world.configure();
        // No loop here, unlike in linesFollowTheTunnel(): the very next line has to show the
        // change.
        const QJsonObject up = telemetry.nextLine();
        QCOMPARE(up.value("connected"_L1), QJsonValue(true));
        QCOMPARE(up.value("addresses"_L1).toVariant().toStringList(), QStringList{u"127.77.0.2"_s});

        world.service({u"--simulate"_s, u"stopped-by-user"_s});
        const QJsonObject stopped = telemetry.nextLine();
        QCOMPARE(stopped.value("connected"_L1), QJsonValue(false));
        QCOMPARE(stopped.value("stoppedByUser"_L1), QJsonValue(true));
    }

    void withoutStateFolderReadingsAreUnavailable()
    {
        TunnelWorld world;
        QProcessEnvironment environment = world.environment();
        // The variable is removed from a copy of the environment, so the program starts without
        // knowing where the state is.
        environment.remove(u"KAVRI_TUNNEL_STATE_DIR"_s);
        Telemetry telemetry(environment);
        QCOMPARE(telemetry.nextLine().value("available"_L1), QJsonValue(false));
    }

    void faults()
    {
        TunnelWorld world;
        // Planted before the start, so it counts from the first line: that one is good and the
        // second is broken.
        world.plant(u"telemetry-fault"_s, "bad-line after 1\n");
        Telemetry telemetry(world.environment());
        QVERIFY(!telemetry.nextLine().isEmpty());
        // fromJson() gives a null document for text that isn't JSON.
        QVERIFY(QJsonDocument::fromJson(telemetry.rawLine()).isNull());

        // The fault is replaced while the program runs, so lines from before it took effect are
        // passed over first.
        world.plant(u"telemetry-fault"_s, "unavailable\n");
        QJsonObject line = telemetry.nextLine();
        while (line.value("available"_L1).toBool())
            line = telemetry.nextLine();
        // An unavailable reading leaves the connection out altogether instead of claiming it is
        // down.
        QVERIFY(!line.contains("connected"_L1));

        world.plant(u"telemetry-fault"_s, "exit\n");
        QVERIFY(telemetry.process().waitForFinished(5'000));
        QCOMPARE(telemetry.process().exitCode(), 3);
    }

    void silenceKeepsTheProgramRunning()
    {
        TunnelWorld world;
        world.plant(u"telemetry-fault"_s, "silence after 1\n");
        Telemetry telemetry(world.environment());
        QVERIFY(!telemetry.nextLine().isEmpty());
        // waitForReadyRead() also returns false when the process has ended, so the state is
        // checked next to tell silence from an exit.
        QVERIFY(!telemetry.process().waitForReadyRead(400));
        QCOMPARE(telemetry.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TelemetryProgramTest)
#include "telemetry_program_test.moc"
