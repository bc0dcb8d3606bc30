/*
 * Runs the simulated tunnel service once per command and checks its exit code, its standard output
 * and the state file it leaves. Connection profiles go in as base64 on standard input, and the
 * data table pairs each input with the refusal expected for it. Since no process lives on between
 * commands, what one command changes reaches the next through the world's state folder. Steps
 * within a test therefore build on each other, while each test starts from a fresh world. Outside
 * events and planted faults are covered at the end.
 */
#include "test_paths.h"
#include "tunnel_world.h"

#include <QDir>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::test::ProfileParts;
using kavri::test::TunnelWorld;
using kavri::test::wireGuardProfile;

namespace {

QStringList request(const QString &command)
{
    return {u"--request"_s, command};
}

// Adds the lines to the [Interface] section of an otherwise default profile.
QByteArray profileWith(const QString &extraInterfaceLines)
{
    ProfileParts parts;
    parts.extraInterfaceLines = extraInterfaceLines;
    return wireGuardProfile(parts);
}

// QByteArray::replace() changes the array in place, so the text is taken by value and the caller's
// profile stays intact for the next row.
QByteArray replaced(QByteArray text, const QByteArray &before, const QByteArray &after)
{
    return text.replace(before, after);
}

} // namespace

class TunnelServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void profiles_data()
    {
        QTest::addColumn<QByteArray>("input"); // what the client writes on standard input
        QTest::addColumn<QString>("refusal");  // empty: accepted

        const QByteArray plain = wireGuardProfile();
        QTest::newRow("as the helper writes it") << plain.toBase64() << QString();
        QTest::newRow("with DNS and bypass keys")
            << profileWith(
                   u"DNS = 192.0.2.53\nBypassNetworks = 192.0.2.0/24,198.51.100.0/24\nBypassApp = /usr/bin/app\n"
                   "BypassApp = /opt/tool/bin/tool\n"_s)
                   .toBase64()
            << QString();
        // Turns each line end into CRLF and puts a comment before the first section; neither may
        // disturb the reading of keys and values.
        QTest::newRow("comments and CRLF")
            << ("# made by the helper\r\n" + replaced(plain, "\n", "\r\n")).toBase64() << QString();
        QTest::newRow("no input") << QByteArray() << u"A connection profile is required."_s;
        // The percent sign isn't in the base64 alphabet, so decoding itself has to fail, before
        // the content is looked at.
        QTest::newRow("not base64") << QByteArray("%%%not base64%%%")
                                    << u"The connection profile did not arrive in base64."_s;
        // One byte more than 16 KiB after decoding; as base64 it is 21848 characters long.
        QTest::newRow("too large") << QByteArray(16385, 'a').toBase64() << u"Invalid connection profile."_s;
        // Cuts the text just before the [Peer] header, which leaves the [Interface] section whole.
        QTest::newRow("no peer") << plain.first(plain.indexOf("[Peer]")).toBase64()
                                 << u"The connection profile needs one [Interface] and one [Peer] section."_s;
        // Commenting the line out removes the key and also shows that a commented setting isn't
        // read.
        QTest::newRow("no private key") << replaced(plain, "PrivateKey", "# PrivateKey").toBase64()
                                        << u"The connection profile has no PrivateKey."_s;
        // Still valid base64, but it decodes to 16 bytes instead of 32, so the length check has to
        // catch it.
        QTest::newRow("short peer key")
            << replaced(plain, QByteArray(32, 'p').toBase64(), QByteArray(16, 'p').toBase64()).toBase64()
            << u"The connection profile’s peer key is not a 32-byte WireGuard key."_s;
        // A bare address is refused, not silently taken as a /32.
        QTest::newRow("address without prefix")
            << replaced(plain, "127.77.0.2/32", "127.77.0.2").toBase64()
            << u"The connection profile’s Address is not an IPv4 address with its prefix."_s;
        // The endpoint must be a literal IPv4 address; a host name is turned down, not looked up.
        QTest::newRow("endpoint by name") << replaced(plain, "203.0.113.10:51820", "gateway.example:51820").toBase64()
                                          << u"The connection profile’s Endpoint is not an IPv4 address with a port."_s;
        QTest::newRow("endpoint without port")
            << replaced(plain, "203.0.113.10:51820", "203.0.113.10").toBase64()
            << u"The connection profile’s Endpoint is not an IPv4 address with a port."_s;
        QTest::newRow("allowed IPs not a network")
            << replaced(plain, "0.0.0.0/0", "everything").toBase64()
            << u"The connection profile’s AllowedIPs holds an entry that is not an IPv4 network."_s;
        // An IPv4 prefix goes up to 32, so /33 is the first value out of range.
        QTest::newRow("bypass network not a network")
            << profileWith(u"BypassNetworks = 192.0.2.0/33\n"_s).toBase64()
            << u"The connection profile’s BypassNetworks holds an entry that is not an IPv4 network."_s;
        QTest::newRow("bypass app not a full path")
            << profileWith(u"BypassApp = app\n"_s).toBase64()
            << u"The connection profile names an application that is not a plain absolute path."_s;
        // wg-quick would run PostUp as a shell command. Here a key that isn't known fails the
        // whole profile instead of being skipped.
        QTest::newRow("unknown setting") << profileWith(u"PostUp = rm -rf /\n"_s).toBase64()
                                         << u"The connection profile has a setting this service does not support."_s;
        // The default profile already sets Address, so the added line is the second one. Neither
        // value wins; the profile is refused.
        QTest::newRow("setting twice") << profileWith(u"Address = 10.0.0.2/32\n"_s).toBase64()
                                       << u"The connection profile sets Address more than once."_s;
        // A second header is enough for the refusal, even with no settings under it.
        QTest::newRow("two peers") << (plain + "[Peer]\n").toBase64()
                                   << u"The connection profile has more than one [Peer] section."_s;
    }

    void profiles()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, refusal);
        TunnelWorld world;
        const auto result = world.service(request(u"Configure"_s), input);
        if (refusal.isEmpty()) {
            QCOMPARE(result.exitCode, 0);
            QCOMPARE(world.state().value("up"_L1).toBool(), true);
        } else {
            QCOMPARE(result.exitCode, 1);
            // The refusal goes to standard output, not to standard error, and ends with one line
            // break.
            QCOMPARE(QString::fromUtf8(result.standardOutput), refusal + u'\n');
            // A refused profile must leave no trace: state() is still empty, as it was before the
            // command.
            QVERIFY(world.state().isEmpty());
        }
    }

    void configuredStateKeepsTheProfileButNotItsKey()
    {
        TunnelWorld world;
        // Unlike Address, BypassApp may be repeated; the paths are collected in the order they
        // appear.
        world.configure(profileWith(u"BypassApp = /usr/bin/first\nBypassApp = /usr/bin/second\n"_s));
        const QJsonObject state = world.state();
        const QJsonObject profile = state.value("profile"_L1).toObject();
        QCOMPARE(profile.value("endpointHost"_L1).toString(), u"203.0.113.10"_s);
        QCOMPARE(profile.value("bypassApps"_L1).toVariant().toStringList(),
                 (QStringList{u"/usr/bin/first"_s, u"/usr/bin/second"_s}));
        // Searches the whole state, not just the profile part, for the private key in the base64
        // form a profile carries it in.
        QVERIFY(!QJsonDocument(state).toJson().contains(QByteArray(32, 'k').toBase64()));
        QVERIFY(!state.value("instance"_L1).toString().isEmpty());
        // Written through a temporary file that replaced the state at once.
        QCOMPARE(QDir(world.stateFolder()).entryList(QDir::Files), QStringList{u"state.json"_s});
    }

    void commandTable()
    {
        TunnelWorld world;
        // Folds the outcome into one string: the trimmed output on success, "exit 1" or the like
        // on failure. Both kinds can then be compared the same way.
        const auto answer = [&](const QString &command) {
            const auto result = world.service(request(command));
            return result.exitCode == 0 ? QString::fromUtf8(result.standardOutput).trimmed()
                                        : u"exit %1"_s.arg(result.exitCode);
        };
        // The commands below run in one world and depend on their order, as each answer reflects
        // the ones before it.
        QCOMPARE(answer(u"KillSwitchStatus"_s), u"off"_s);
        QCOMPARE(answer(u"EnableKillSwitch"_s), u"on"_s);
        QCOMPARE(answer(u"KillSwitchStatus"_s), u"on"_s);
        QCOMPARE(answer(u"SplitStatus"_s), u"full"_s);
        QCOMPARE(answer(u"AppRoutingStatus"_s), u"ready"_s);
        world.configure(profileWith(u"BypassNetworks = 192.0.2.0/24\n"_s));
        // The bypass network in the profile is what turns "full" into "split"; after Disconnect
        // the answer is "full" again.
        QCOMPARE(answer(u"SplitStatus"_s), u"split"_s);
        QCOMPARE(answer(u"Disconnect"_s), u"disconnected"_s);
        QCOMPARE(world.state().value("up"_L1).toBool(), false);
        QCOMPARE(answer(u"SplitStatus"_s), u"full"_s);
        QCOMPARE(answer(u"KillSwitchStatus"_s), u"on"_s); // the kill switch outlives the tunnel
        QCOMPARE(answer(u"EndSession"_s), u"session ended"_s);
        QCOMPARE(answer(u"DisableKillSwitch"_s), u"off"_s);
        // An unknown command is refused with exit code 1.
        QCOMPARE(answer(u"Reboot"_s), u"exit 1"_s);
    }

    void eachConfigureIsANewInstance()
    {
        TunnelWorld world;
        world.configure();
        const QString first = world.state().value("instance"_L1).toString();
        // Configured again with the same profile and without a disconnect in between, so a new
        // instance can't be explained by either.
        world.configure();
        QVERIFY(world.state().value("instance"_L1).toString() != first);
    }

    void outsideEvents()
    {
        TunnelWorld world;
        world.configure();
        QCOMPARE(world.service({u"--simulate"_s, u"tunnel-lost"_s}).exitCode, 0);
        QCOMPARE(world.state().value("up"_L1).toBool(), false);
        // A lost tunnel clears the instance but isn't put down to the user, so stoppedByUser stays
        // false.
        QVERIFY(world.state().value("instance"_L1).toString().isEmpty());
        QCOMPARE(world.state().value("stoppedByUser"_L1).toBool(), false);

        world.configure();
        QCOMPARE(world.service({u"--simulate"_s, u"stopped-by-user"_s}).exitCode, 0);
        QCOMPARE(world.state().value("stoppedByUser"_L1).toBool(), true);
        world.configure();
        // A new connection clears the mark left by the earlier stop; otherwise it would look
        // stopped by the user while it is up.
        QCOMPARE(world.state().value("stoppedByUser"_L1).toBool(), false);
        QCOMPARE(world.service({u"--simulate"_s, u"meteor"_s}).exitCode, 1);
    }

    void faultForEveryCommand()
    {
        TunnelWorld world;
        // The first line names the fault and the rest is the answer to give. The comparison below
        // is exact, so no line break is added to the planted text.
        world.plant(u"fault"_s, "fail\nThe service is being updated.");
        // Two commands in a row show that the fault stays in force and isn't used up by the first.
        for (const QString &command : {u"KillSwitchStatus"_s, u"Disconnect"_s}) {
            const auto result = world.service(request(command));
            QCOMPARE(result.exitCode, 1);
            QCOMPARE(result.standardOutput, QByteArray("The service is being updated."));
        }
        world.plant(u"fault"_s, "explode\n");
        // A misspelt fault makes the command fail with a message, so a test can't pass by accident
        // because its fault was ignored.
        const auto unknown = world.service(request(u"KillSwitchStatus"_s));
        QCOMPARE(unknown.exitCode, 1);
        QCOMPARE(unknown.standardOutput, QByteArray("The fault file fault names no known fault.\n"));
    }

    void misuse()
    {
        TunnelWorld world;
        QProcessEnvironment noState = world.environment();
        noState.remove(u"KAVRI_TUNNEL_STATE_DIR"_s);
        const QString program = kavri::test::runtimeDir() + u"/KavriVpnTunnelService"_s;
        // Calls the program directly, because world.service() would run it with the world's own
        // environment, state folder included.
        const auto withoutState = kavri::test::runChild(program, request(u"KillSwitchStatus"_s), {}, noState);
        QCOMPARE(withoutState.exitCode, 1);
        QCOMPARE(withoutState.standardOutput,
                 QByteArray("The tunnel service has no state folder; set KAVRI_TUNNEL_STATE_DIR.\n"));
        // --request without a command is wrong usage and gives 2, apart from the 1 of a refused or
        // failed command.
        QCOMPARE(world.service({u"--request"_s}).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TunnelServiceTest)
#include "tunnel_service_test.moc"
