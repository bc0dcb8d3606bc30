/*
 * Drives WindowsTunnelRuntime against a TunnelWorld, whose planted files and simulated events
 * decide what the service and the telemetry program do. Commands are awaited one by one and
 * compared with the service's state, while telemetry is collected by a detached coroutine into a
 * shared Subscription that the test polls. Two kinds of time are in play: the restart pause runs
 * on the VirtualClock and moves only with advance(), while processes and samples need real time
 * and a running event loop. Telemetry tests end the stream and wait for its end before their
 * locals go away.
 */
#include "await.h"
#include "core/errors.h"
#include "temp_folder.h"
#include "tunnel/windows_tunnel_runtime.h"
#include "tunnel_world.h"
#include "virtual_clock.h"

#include <QFile>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kavri::AppRoutingState;
using kavri::TrafficSample;
using kavri::WindowsTunnelRuntime;
using kavri::test::awaitTask;
using kavri::test::EchoService;
using kavri::test::TunnelWorld;
using kavri::test::VirtualClock;
using kavri::test::waitUntil;

namespace {

// Used on both sides: optionsFor() reports it as an address of this machine, and a connected
// sample must list it as the tunnel's only address.
const QString tunnelAddress = u"127.77.0.2"_s;

// What a subscriber to the telemetry stream saw.
struct Subscription
{
    // Grows while the test waits, so a reference into it does not survive the next wait; copy a
    // sample that is needed later.
    std::vector<TrafficSample> samples;
    // Read only after a sample has arrived, so a silent stream never notices it.
    bool cancel = false; // leave at the next sample
    bool ended = false;
};

// Listens to the stream until it ends or the test cancels; leaving the loop early destroys the
// generator, which is how a subscriber cancels.
QCoro::Task<> subscribe(QCoro::AsyncGenerator<TrafficSample> stream, std::shared_ptr<Subscription> subscription)
{
    // The sample is stored before the cancel flag is read, so the one that ends the loop is still
    // recorded.
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
        subscription->samples.push_back(*it);
        if (subscription->cancel)
            break;
    }
    // Reached both after a break and after the stream's own end, but not when the stream throws; a
    // wait for this flag then times out instead of passing.
    subscription->ended = true;
}

std::shared_ptr<Subscription> listen(WindowsTunnelRuntime &runtime)
{
    // Shared because the coroutine keeps its own reference and may outlive the test function, for
    // instance when a failed check returns early.
    auto subscription = std::make_shared<Subscription>();
    // The returned task is dropped on purpose: a QCoro coroutine runs on without it, and its frame
    // owns the stream and a share of the subscription.
    subscribe(runtime.telemetry(), subscription);
    return subscription;
}

void waitForSamples(const Subscription &subscription, std::size_t count)
{
    // Waits for at least this many; more may have arrived by the time it returns, so tests that
    // need an exact number compare the size themselves.
    waitUntil([&] { return subscription.samples.size() >= count; }, "telemetry samples", 10s);
}

bool isPlaceholder(const TrafficSample &sample)
{
    // A sample from an idle tunnel also has no id and is not connected; what sets it apart is
    // available, which the program's own samples have set. The timestamp is left out here and
    // compared by the tests that know the clock.
    return !sample.available && !sample.connected && sample.id.isEmpty() && sample.received == 0 && sample.sent == 0 &&
        sample.addresses.isEmpty() && !sample.stoppedByUser;
}

bool processGone(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. A child that has exited
    // but was not waited for still exists, so this holds only once the child has been reaped too.
    return ::kill(pid_t(pid), 0) == -1;
}

WindowsTunnelRuntime::Options optionsFor(const QString &echoHost = {})
{
    WindowsTunnelRuntime::Options options;
    options.echoHost = echoHost;
    // Replaces the machine's real interface list, so the result does not depend on where the test
    // runs. The tunnel's address is in the list whether or not the tunnel is up.
    options.interfaceAddresses = [] { return QStringList{u"192.0.2.1"_s, tunnelAddress}; };
    return options;
}

} // namespace

class WindowsTunnelRuntimeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The service's answer as each status operation reads it.
    void answers_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result"); // true, false, a routing state's name, or "invalid"

        // The on/off answers are trimmed and then compared with case: " on\n" is true, while "On"
        // and "ON" are false.
        QTest::newRow("kill switch on") << u"KillSwitchStatus"_s << QByteArray("on") << u"true"_s;
        QTest::newRow("kill switch on with white space") << u"KillSwitchStatus"_s << QByteArray(" on\n") << u"true"_s;
        QTest::newRow("kill switch On") << u"KillSwitchStatus"_s << QByteArray("On") << u"false"_s;
        QTest::newRow("kill switch ON") << u"KillSwitchStatus"_s << QByteArray("ON") << u"false"_s;
        // Silence counts as false for the on/off commands, unlike for the routing state below,
        // where an empty answer is an error.
        QTest::newRow("kill switch silent") << u"KillSwitchStatus"_s << QByteArray() << u"false"_s;
        QTest::newRow("split") << u"SplitStatus"_s << QByteArray("split\r\n") << u"true"_s;
        QTest::newRow("split capitalised") << u"SplitStatus"_s << QByteArray("Split") << u"false"_s;
        QTest::newRow("full") << u"SplitStatus"_s << QByteArray("full") << u"false"_s;
        // Setting the kill switch returns what the service reports afterwards, not what was asked
        // for: enabling can give false and disabling can give true.
        QTest::newRow("enable reports off") << u"EnableKillSwitch"_s << QByteArray("off") << u"false"_s;
        QTest::newRow("disable reports still on") << u"DisableKillSwitch"_s << QByteArray("on\n") << u"true"_s;
        // Each name is wrapped in a space and a line break, so these rows check the trimming as
        // well as the name.
        for (const QString &name : {u"disabled"_s, u"unavailable"_s, u"ready"_s, u"active"_s, u"paused"_s})
            QTest::newRow(qPrintable(u"routing "_s + name))
                << u"AppRoutingStatus"_s << (" " + name.toUtf8() + "\n") << name;
        // A routing answer must be exactly one known name; there is no state to fall back on, so
        // anything else throws.
        QTest::newRow("routing Ready") << u"AppRoutingStatus"_s << QByteArray("Ready") << u"invalid"_s;
        QTest::newRow("routing empty") << u"AppRoutingStatus"_s << QByteArray() << u"invalid"_s;
        QTest::newRow("routing two words") << u"AppRoutingStatus"_s << QByteArray("ready active") << u"invalid"_s;
    }

    void answers()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        TunnelWorld world;
        // The file is named after the command it applies to, and its content is the word answer, a
        // line break and then the bytes to reply with. It has to be there before the command runs.
        world.plant(u"fault-"_s + command, "answer\n" + answer);
        VirtualClock clock;
        WindowsTunnelRuntime runtime(clock, world.platform(), optionsFor());
        // Brings the differently typed results to one string so that a single column can hold them
        // all. The last return serves the routing rows, the only ones that match no earlier
        // branch.
        const auto read = [&]() -> QString {
            if (command == u"KillSwitchStatus")
                return awaitTask(runtime.killSwitchStatus()) ? u"true"_s : u"false"_s;
            if (command == u"SplitStatus")
                return awaitTask(runtime.splitStatus()) ? u"true"_s : u"false"_s;
            if (command == u"EnableKillSwitch" || command == u"DisableKillSwitch")
                return awaitTask(runtime.setKillSwitch(command == u"EnableKillSwitch")) ? u"true"_s : u"false"_s;
            return kavri::appRoutingStateName(awaitTask(runtime.appRoutingStatus()));
        };
        // The lambda has to be called inside the macro, since the exception comes out of awaiting
        // the command.
        if (result == u"invalid")
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, read());
        else
            QCOMPARE(read(), result);
    }

    void operationsDriveTheService()
    {
        TunnelWorld world;
        VirtualClock clock;
        WindowsTunnelRuntime runtime(clock, world.platform(), optionsFor());
        QCOMPARE(awaitTask(runtime.setKillSwitch(true)), true);
        QCOMPARE(awaitTask(runtime.killSwitchStatus()), true);
        // No profile is active yet, so nothing is split and routing is ready rather than active.
        QCOMPARE(awaitTask(runtime.splitStatus()), false);
        QCOMPARE(awaitTask(runtime.appRoutingStatus()), AppRoutingState::ready);

        kavri::test::ProfileParts parts;
        // These lines give the profile something to bypass; with it up, the split status turns
        // true and routing goes from ready to active.
        parts.extraInterfaceLines = u"BypassNetworks = 192.0.2.0/24\nBypassApp = /usr/bin/app\n"_s;
        awaitTask(runtime.configure(world.writeProfile(kavri::test::wireGuardProfile(parts))));
        QCOMPARE(world.state().value("up"_L1).toBool(), true);
        QCOMPARE(awaitTask(runtime.splitStatus()), true);
        QCOMPARE(awaitTask(runtime.appRoutingStatus()), AppRoutingState::active);

        awaitTask(runtime.disconnect());
        QCOMPARE(world.state().value("up"_L1).toBool(), false);
        QCOMPARE(awaitTask(runtime.splitStatus()), false);
        // False is the new state of the switch, not a sign of failure.
        QCOMPARE(awaitTask(runtime.setKillSwitch(false)), false);
        awaitTask(runtime.endSession());

        runtime.dispose();
        QCOMPARE(awaitTask(runtime.killSwitchStatus()), false); // commands still work after dispose
    }

    void configureWithoutProfileIsRefused()
    {
        TunnelWorld world;
        VirtualClock clock;
        WindowsTunnelRuntime runtime(clock, world.platform(), optionsFor());
        // An empty path stands for no profile chosen and is refused with an exception.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, awaitTask(runtime.configure(QString())));
    }

    void verifyFollowsTheSimulatedExit()
    {
        TunnelWorld world;
        // The echo service reads the same state folder that the tunnel service writes, so the exit
        // address it reports changes with the tunnel. It must exist before the runtime, whose
        // options need its authority.
        const EchoService echo({u"--tunnel-state"_s, world.stateFolder()});
        VirtualClock clock;
        WindowsTunnelRuntime runtime(clock, world.platform(), optionsFor(echo.authority()));
        awaitTask(runtime.configure(world.writeProfile(kavri::test::wireGuardProfile())));
        awaitTask(runtime.verify(u"203.0.113.10"_s, tunnelAddress));

        awaitTask(runtime.disconnect());
        // The message matters here as well as the type, so the exception is caught by hand; an
        // exception of another type is not caught and fails the test.
        try {
            awaitTask(runtime.verify(u"203.0.113.10"_s, tunnelAddress));
            QFAIL("verified without a tunnel");
        } catch (const kavri::FormatError &error) {
            QCOMPARE(error.message(),
                     u"The request exited through a different IP. Check the active WireGuard endpoint."_s);
        }
    }

    void telemetryFollowsTheTunnel()
    {
        TunnelWorld world;
        VirtualClock clock;
        WindowsTunnelRuntime runtime(clock, world.platform(), optionsFor());
        // Asking for the stream starts nothing. The generator is lazy and the program is launched
        // only when the first sample is awaited, which the real wait below gives a wrong early
        // start time to disprove.
        auto stream = runtime.telemetry();
        QTest::qWait(100);
        QVERIFY2(!runtime.telemetryProcessId(), "the program started before anyone listened");

        auto subscription = std::make_shared<Subscription>();
        // The generator can only be moved, and from here on the coroutine owns it.
        subscribe(std::move(stream), subscription);
        waitForSamples(*subscription, 1);
        const TrafficSample idle = subscription->samples.back();
        QVERIFY(idle.available);
        QVERIFY(!idle.connected);
        QVERIFY(idle.id.isEmpty());

        world.configure();
        waitUntil([&] { return subscription->samples.back().connected; }, "a connected sample");
        // The sample at upAt - 1 is the first one seen connected. With upAt = 5 that is index 4,
        // and the wait below runs until there are 7, leaving time for the received count to grow.
        const std::size_t upAt = subscription->samples.size();
        waitForSamples(*subscription, upAt + 2);
        // A copy, because its id is compared after the vector has grown and the tunnel has been
        // replaced.
        const TrafficSample up = subscription->samples.back();
        QVERIFY(!up.id.isEmpty());
        QCOMPARE(up.addresses, QStringList{tunnelAddress});
        QVERIFY(up.received > subscription->samples[upAt - 1].received);

        world.service({u"--simulate"_s, u"tunnel-lost"_s});
        waitUntil([&] { return subscription->samples.back().id.isEmpty(); }, "the tunnel gone");
        world.configure();
        waitUntil([&] { return !subscription->samples.back().id.isEmpty(); }, "a new tunnel");
        // Configuring again after a loss makes a new tunnel with its own id, so the id tells the
        // two apart even when the profile is the same.
        QVERIFY(subscription->samples.back().id != up.id);

        world.service({u"--simulate"_s, u"stopped-by-user"_s});
        waitUntil([&] { return subscription->samples.back().stoppedByUser; }, "stopped outside the app");
        QVERIFY(!subscription->samples.back().connected);
        // Losing, replacing and stopping the tunnel are ordinary samples; none of them may look
        // like trouble with the program.
        QVERIFY(std::none_of(subscription->samples.begin(), subscription->samples.end(), isPlaceholder));
        runtime.dispose();
        waitUntil([&] { return subscription->ended; }, "the stream's end");
    }

    // A run that goes wrong is followed by one placeholder and, three seconds later, a new run.
    void telemetryRestartsAfterTrouble_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<int>("goodSamples");
        // The second column is the number of samples that arrive before the trouble, matching the
        // number in the fault.
        QTest::newRow("bad line") << QByteArray("bad-line after 2") << 2;
        QTest::newRow("program exits") << QByteArray("exit after 1") << 1;
        // The end of the output counts as the end of the run even though the process is alive, so
        // the runtime must also get rid of that process.
        QTest::newRow("output closed, program runs on") << QByteArray("close-output after 1") << 1;
        QTest::newRow("line past the bound") << QByteArray("huge-line after 1") << 1;
    }

    void telemetryRestartsAfterTrouble()
    {
        QFETCH(QByteArray, fault);
        QFETCH(int, goodSamples);
        TunnelWorld world;
        world.plant(u"telemetry-fault"_s, fault);
        VirtualClock clock;
        WindowsTunnelRuntime runtime(clock, world.platform(), optionsFor());
        const auto subscription = listen(runtime);
        // The good samples plus one placeholder: for the bad line, 2 + 1 = 3.
        waitForSamples(*subscription, goodSamples + 1);
        const qint64 firstRun = subscription->samples.size();
        QCOMPARE(firstRun, goodSamples + 1);
        QVERIFY(std::none_of(subscription->samples.begin(), subscription->samples.end() - 1, isPlaceholder));
        QVERIFY(isPlaceholder(subscription->samples.back()));
        // Placeholders are stamped from the runtime's clock, which has not moved since the start.
        QCOMPARE(subscription->samples.back().timestamp, clock.now());
        QVERIFY(!runtime.telemetryProcessId());

        QTest::qWait(200); // no restart before the pause is over
        QCOMPARE(qint64(subscription->samples.size()), firstRun);
        // One millisecond short of the pause. The short real wait that follows lets the event loop
        // start a program if the timer had fired too early.
        clock.advance(2999ms);
        QTest::qWait(100);
        QVERIFY(!runtime.telemetryProcessId());

        // The fault must go before the pause ends, or the next run would hit it too.
        world.remove(u"telemetry-fault"_s);
        clock.advance(1ms);
        // Three is more than any faulty run delivers: with the fault still there, a placeholder
        // would come third at the latest.
        waitForSamples(*subscription, firstRun + 3);
        QVERIFY(std::none_of(subscription->samples.begin() + firstRun, subscription->samples.end(), isPlaceholder));
        runtime.dispose();
        waitUntil([&] { return subscription->ended; }, "the stream's end");
    }

    void unusableProgramGivesAPlaceholderEveryThreeSeconds_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("missing") << false;
        QTest::newRow("cannot start") << true;
    }

    void unusableProgramGivesAPlaceholderEveryThreeSeconds()
    {
        QFETCH(bool, fileThere);
        kavri::test::TempFolder folder;
        // In this row the file exists, but it is neither executable nor a program, so the launch
        // itself fails; in the other there is nothing to launch.
        if (fileThere) {
            QFile program(folder.filePath(u"telemetry"_s));
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write("not a program");
        }
        kavri::PlatformContext platform;
        platform.executableDir = folder.path();
        VirtualClock clock;
        WindowsTunnelRuntime runtime(clock, platform, optionsFor());
        const auto subscription = listen(runtime);
        // One attempt per pass: the first at once, the second at 3 s and the third at 6 s on the
        // virtual clock. The exact size check shows that no attempt comes early.
        for (std::size_t count = 1; count <= 3; ++count) {
            waitForSamples(*subscription, count);
            QCOMPARE(subscription->samples.size(), count);
            QVERIFY(isPlaceholder(subscription->samples.back()));
            QCOMPARE(subscription->samples.back().timestamp, clock.now());
            clock.advance(3s);
        }
        runtime.dispose();
        waitUntil([&] { return subscription->ended; }, "the stream's end");
    }

    void cancellingKillsTheChild()
    {
        TunnelWorld world;
        VirtualClock clock;
        WindowsTunnelRuntime runtime(clock, world.platform(), optionsFor());
        const auto subscription = listen(runtime);
        waitForSamples(*subscription, 1);
        // Taken while the child runs, since the runtime forgets the id once the stream is
        // cancelled.
        const std::optional<qint64> pid = runtime.telemetryProcessId();
        QVERIFY(pid);
        // Takes effect when the program delivers its next sample.
        subscription->cancel = true;
        waitUntil([&] { return subscription->ended; }, "the cancelled stream's end");
        QVERIFY(!runtime.telemetryProcessId());
        QVERIFY(processGone(*pid));
    }

    void disposeEndsTheStreamAndKillsTheChild()
    {
        TunnelWorld world;
        VirtualClock clock;
        WindowsTunnelRuntime runtime(clock, world.platform(), optionsFor());
        const auto subscription = listen(runtime);
        waitForSamples(*subscription, 2);
        const qint64 pid = *runtime.telemetryProcessId();
        runtime.dispose();
        QVERIFY(runtime.disposed());
        waitUntil([&] { return subscription->ended; }, "the stream's end");
        QVERIFY(processGone(pid));
        QVERIFY(!runtime.telemetryProcessId());
        // Disposing ends the stream without a closing placeholder; that is kept for runs that went
        // wrong.
        QVERIFY(std::none_of(subscription->samples.begin(), subscription->samples.end(), isPlaceholder));
    }

    void disposeDuringThePauseEndsTheStream()
    {
        TunnelWorld world;
        // With no count given, the program exits before its first sample, so the placeholder comes
        // first and the stream is then in its pause.
        world.plant(u"telemetry-fault"_s, "exit");
        VirtualClock clock;
        WindowsTunnelRuntime runtime(clock, world.platform(), optionsFor());
        const auto subscription = listen(runtime);
        waitForSamples(*subscription, 1);
        QVERIFY(isPlaceholder(subscription->samples.back()));
        // The clock is never advanced, so only dispose can wake the stream from the pause.
        runtime.dispose();
        waitUntil([&] { return subscription->ended; }, "the stream's end");
        QCOMPARE(subscription->samples.size(), 1u);
    }

    void destroyingTheRuntimeLeavesNoChild()
    {
        TunnelWorld world;
        VirtualClock clock;
        auto runtime = std::make_unique<WindowsTunnelRuntime>(clock, world.platform(), optionsFor());
        const auto subscription = listen(*runtime);
        waitForSamples(*subscription, 1);
        const qint64 pid = *runtime->telemetryProcessId();
        // Destroyed without dispose() while the subscriber still holds the generator: the
        // destructor alone must end the stream and kill the child.
        runtime.reset();
        waitUntil([&] { return subscription->ended; }, "the stream's end");
        QVERIFY(processGone(pid));
    }
};

// No window is needed, but the application object is: processes, timers and coroutines all run on
// its event loop.
QTEST_GUILESS_MAIN(WindowsTunnelRuntimeTest)
#include "windows_tunnel_runtime_test.moc"
