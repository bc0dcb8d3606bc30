/*
 * Runs controlTunnel() and checks how a tunnel command ends: with the service's trimmed answer, a
 * FormatError holding a sentence for the user, a kavri::Error from the system or
 * std::invalid_argument for a wrong call. TunnelWorld runs the real service against a folder of
 * its own, where a planted fault file makes one command misbehave. RecordingService puts a shell
 * script in the service's place, so a test can see whether a child was started and what it was
 * given. Time limits are tried with a short real timeout and with a virtual clock.
 */
#include "await.h"
#include "core/errors.h"
#include "protocol/tunnel_commands.h"
#include "temp_folder.h"
#include "tunnel/tunnel_command.h"
#include "tunnel_world.h"
#include "virtual_clock.h"

#include <QFile>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kavri::controlTunnel;
using kavri::FormatError;
using kavri::SystemClock;
using kavri::test::awaitTask;
using kavri::test::TunnelWorld;

namespace {

// Runs one command of the real development service in `world`.
QString command(const TunnelWorld &world, const QString &name, std::optional<QString> profile = std::nullopt,
                kavri::TunnelCommandOptions options = {})
{
    // awaitTask() runs the coroutine to its end to get the answer, so this local clock lasts as
    // long as the command does.
    SystemClock clock;
    return awaitTask(controlTunnel(clock, world.platform(), name, std::move(profile), options), "tunnel command");
}

// The sentence of the FormatError the command fails with.
QString refusal(const TunnelWorld &world, const QString &name, std::optional<QString> profile = std::nullopt,
                kavri::TunnelCommandOptions options = {})
{
    // Only a FormatError becomes text; another exception passes on and fails the test, and a
    // command that succeeds gives a marker no expected sentence matches.
    try {
        command(world, name, std::move(profile), options);
    } catch (const FormatError &error) {
        return error.message();
    }
    return u"(no FormatError)"_s;
}

// A stand-in service that writes down every start, for the checks that must start nothing.
class RecordingService
{
public:
    RecordingService()
    {
        // The script takes the service's file name, since controlTunnel() looks for it in
        // executableDir.
        QFile script(m_folder.filePath(u"KavriVpnTunnelService"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Each start appends its arguments as one line to starts, while input is overwritten and
        // holds just the last run's standard input.
        script.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/starts\"\ncat > \"$(dirname \"$0\")/input\"\n");
        // The file is closed before it can run, because Linux refuses to execute a file still open
        // for writing.
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        m_platform.executableDir = m_folder.path();
        m_platform.environment = QProcessEnvironment::systemEnvironment();
    }
    const kavri::PlatformContext &platform() const { return m_platform; }
    QByteArray starts() const { return contents(u"starts"_s); }
    QByteArray input() const { return contents(u"input"_s); }
    QString profileOf(qsizetype bytes) const
    {
        const QString path = m_folder.filePath(u"profile-%1.conf"_s.arg(bytes));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(bytes, 'p'));
        return path;
    }

private:
    QByteArray contents(const QString &name) const
    {
        // A file that was never written reads as empty, so an empty starts() means that no child
        // ran.
        QFile file(m_folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    kavri::test::TempFolder m_folder;
    kavri::PlatformContext m_platform;
};

QString runRecorded(const RecordingService &service, const QString &name, std::optional<QString> profile)
{
    SystemClock clock;
    return awaitTask(controlTunnel(clock, service.platform(), name, std::move(profile)), "tunnel command");
}

// Runs `task` to its end on the test's event loop, keeping the sentence it fails with.
QCoro::Task<> recordFailure(QCoro::Task<QString> task, std::shared_ptr<std::optional<QString>> into)
{
    // The result goes through shared state because the caller keeps running while the command
    // waits; an empty optional means it hasn't ended.
    try {
        co_await std::move(task);
        *into = u"(answered)"_s;
    } catch (const FormatError &error) {
        *into = error.message();
    }
}

} // namespace

class TunnelCommandTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void profileOfTheLimitIsSentInBase64()
    {
        RecordingService service;
        // 16384 bytes is the largest profile accepted. The answer is empty because the script
        // prints nothing.
        QCOMPARE(runRecorded(service, u"Configure"_s, service.profileOf(16384)), QString());
        QCOMPARE(service.starts(), QByteArray("--request Configure\n"));
        QCOMPARE(service.input(), QByteArray(16384, 'p').toBase64());
    }

    void refusedBeforeAnyChildStarts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qsizetype>("profileBytes"); // -1: no profile path
        QTest::addColumn<QString>("error");          // "invalid": std::invalid_argument

        QTest::newRow("profile one byte over")
            << u"Configure"_s << qsizetype(16385) << u"Invalid connection profile."_s;
        // A missing profile or an unknown name is the caller's mistake, so it throws
        // std::invalid_argument and not a sentence for the user.
        QTest::newRow("configure without a profile") << u"Configure"_s << qsizetype(-1) << u"invalid"_s;
        QTest::newRow("command not in the table") << u"Reboot"_s << qsizetype(-1) << u"invalid"_s;
        QTest::newRow("table words are case-sensitive") << u"killswitchstatus"_s << qsizetype(-1) << u"invalid"_s;
    }

    void refusedBeforeAnyChildStarts()
    {
        QFETCH(QString, name);
        QFETCH(qsizetype, profileBytes);
        QFETCH(QString, error);
        RecordingService service;
        const std::optional<QString> profile =
            profileBytes < 0 ? std::nullopt : std::optional(service.profileOf(profileBytes));
        if (error == u"invalid") {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, runRecorded(service, name, profile));
        } else {
            try {
                runRecorded(service, name, profile);
                QFAIL("the command ran");
            } catch (const FormatError &refused) {
                QCOMPARE(refused.message(), error);
            }
        }
        // Checked after either kind of refusal: the command has to be turned down before the
        // script could run.
        QCOMPARE(service.starts(), QByteArray());
    }

    void invalidArgumentNamesTheCommand()
    {
        RecordingService service;
        try {
            runRecorded(service, u"Reboot"_s, std::nullopt);
        } catch (const std::invalid_argument &error) {
            QVERIFY(QByteArray(error.what()).contains("Reboot"));
        }
    }

    void missingServiceFailsEveryCommand()
    {
        kavri::test::TempFolder empty;
        kavri::PlatformContext platform;
        platform.executableDir = empty.path();
        SystemClock clock;
        // No name gets a profile here, and each still has to report the missing program.
        for (const QString &name : kavri::tunnelCommandNames()) {
            try {
                awaitTask(controlTunnel(clock, platform, name, std::nullopt), "tunnel command");
                QFAIL("the command ran");
            } catch (const FormatError &error) {
                QCOMPARE(error.message(), u"Install the latest Kavri VPN update to enable its background service."_s);
            }
        }
    }

    void unreadableProfilePassesTheSystemErrorOn()
    {
        TunnelWorld world;
        QVERIFY_THROWS_EXCEPTION(kavri::Error,
                                 command(world, u"Configure"_s, world.stateFolder() + u"/missing.conf"_s));
    }

    void serviceThatCannotStartPassesTheSystemErrorOn()
    {
        RecordingService service;
        // The file stays in place but loses its execute permission, so it is found and then fails
        // to start, unlike the missing service above.
        QFile::setPermissions(service.platform().executableDir + u"/KavriVpnTunnelService"_s, QFile::ReadOwner);
        try {
            runRecorded(service, u"KillSwitchStatus"_s, std::nullopt);
            QFAIL("the command ran");
        } catch (const FormatError &) {
            // This handler comes first so that a failure already turned into a sentence can't be
            // taken for the system's error.
            QFAIL("a system error was turned into a sentence");
        } catch (const kavri::Error &error) {
            QVERIFY(!error.message().isEmpty());
        }
    }

    // The exit-code rule, with the real service misbehaving on purpose.
    void exitCodeRule_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("text"); // the answer, or the failure's sentence

        QTest::newRow("failure sentence on standard output")
            << QByteArray("fail\n  The kill switch driver is missing.\n") << false
            << u"The kill switch driver is missing."_s;
        QTest::newRow("failure sentence on standard error only")
            << QByteArray("stderr\nThe service is paused.\r\n") << false << u"The service is paused."_s;
        // With nothing on either stream, a fixed sentence stands in for the service's own.
        QTest::newRow("failure without any output")
            << QByteArray("silent\n") << false
            << u"The tunnel service is unavailable. Repair or reinstall Kavri VPN."_s;
        // Exit code 0 decides, so text on standard error neither fails the command nor joins the
        // answer.
        QTest::newRow("success with noise on standard error")
            << QByteArray("noise\nwarning: slow disk\n") << true << u"off"_s;
        QTest::newRow("success answer is trimmed") << QByteArray("answer\n\t on \r\n") << true << u"on"_s;
    }

    void exitCodeRule()
    {
        QFETCH(QByteArray, fault);
        QFETCH(bool, succeeds);
        QFETCH(QString, text);
        TunnelWorld world;
        // The service gets its state folder from the world's environment and finds there the fault
        // for this one command, its kind on the first line.
        world.plant(u"fault-KillSwitchStatus"_s, fault);
        if (succeeds)
            QCOMPARE(command(world, u"KillSwitchStatus"_s), text);
        else
            QCOMPARE(refusal(world, u"KillSwitchStatus"_s), text);
    }

    void serviceRefusingAProfileReportsItsSentence()
    {
        TunnelWorld world;
        kavri::test::ProfileParts parts;
        parts.endpoint = u"gateway.example:51820"_s;
        const QString profile = world.writeProfile(kavri::test::wireGuardProfile(parts));
        QCOMPARE(refusal(world, u"Configure"_s, profile),
                 u"The connection profile’s Endpoint is not an IPv4 address with a port."_s);
    }

    void hangingServiceIsKilledAtTheLimit()
    {
        TunnelWorld world;
        world.plant(u"fault-Disconnect"_s, "hang\n");
        kavri::TunnelCommandOptions shortLimit;
        shortLimit.timeout = 500ms;
        QCOMPARE(refusal(world, u"Disconnect"_s, std::nullopt, shortLimit),
                 u"The tunnel service did not respond. Check the connection before retrying."_s);
        // The hung service leaves its process id in this file, which lets the test look for it
        // after the kill.
        QFile pidFile(world.stateFolder() + u"/hung.pid"_s);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(pidFile.readAll().toLongLong());
        QVERIFY(pid > 0);
        // Signal 0 only asks whether the process exists. It would still succeed for a killed child
        // nobody has waited for, so -1 shows both steps were done.
        QCOMPARE(::kill(pid, 0), -1); // killed and reaped
    }

    void hangingServiceIsKilledAfterFiftyFiveSeconds()
    {
        TunnelWorld world;
        world.plant(u"fault-KillSwitchStatus"_s, "hang\n");
        kavri::test::VirtualClock clock;
        auto state = std::make_shared<std::optional<QString>>();
        recordFailure(controlTunnel(clock, world.platform(), u"KillSwitchStatus"_s), state);
        // The clock moves only after the child is known to hang; otherwise the limit could pass
        // before the command is waiting.
        kavri::test::waitUntil([&] { return QFile::exists(world.stateFolder() + u"/hung.pid"_s); }, "the hung service");
        clock.advance(54'999ms);
        // Real time for the event loop to deliver a timeout that came too early; one virtual
        // millisecond is still left of the 55 seconds.
        QTest::qWait(50);
        QVERIFY(!*state);
        clock.advance(1ms);
        kavri::test::waitUntil([&] { return state->has_value(); }, "the command's end");
        QCOMPARE(**state, u"The tunnel service did not respond. Check the connection before retrying."_s);
    }

    // Output past the bound is read and dropped: the exit code still decides, and the answer is
    // the last line kept.
    void floodedOutputKeepsTheOutcome_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("up");
        QTest::newRow("2 MiB before the answer") << QByteArray("flood\n2097152") << u"connected"_s << true;
        // This service never exits by itself, so the time limit ends it, and the tunnel must not
        // have come up.
        QTest::newRow("without end") << QByteArray("flood\n")
                                     << u"The tunnel service did not respond. Check the connection before retrying."_s
                                     << false;
    }
    void floodedOutputKeepsTheOutcome()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, answer);
        QFETCH(bool, up);
        TunnelWorld world;
        world.plant(u"fault-Configure"_s, fault);
        kavri::TunnelCommandOptions options;
        options.timeout = 2s;
        const QString profile = world.writeProfile(kavri::test::wireGuardProfile());
        // The answer column serves both endings: the returned text or the failure's sentence.
        try {
            QCOMPARE(command(world, u"Configure"_s, profile, options), answer);
        } catch (const FormatError &error) {
            QCOMPARE(error.message(), answer);
        }
        // A missing state file reads as down, since state() then gives an empty object.
        QCOMPARE(world.state().value("up"_L1).toBool(), up);
    }

    void realServiceConfiguresTheProfile()
    {
        TunnelWorld world;
        const QString profile = world.writeProfile(kavri::test::wireGuardProfile());
        QCOMPARE(command(world, u"Configure"_s, profile), u"connected"_s);
        QCOMPARE(world.state().value("up"_L1).toBool(), true);
        QCOMPARE(world.state().value("profile"_L1).toObject().value("address"_L1).toString(), u"127.77.0.2"_s);
    }
};

QTEST_GUILESS_MAIN(TunnelCommandTest)
#include "tunnel_command_test.moc"
