/*
 * Feeds settings text straight to the parser and checks the resulting values, so no settings file
 * is needed. Accepted text is compared field by field, including defaults and names resolved to
 * numbers. Refused text is a table of single settings, each of which must raise the parser's own
 * exception type.
 */
#include <daemon_settings.h>

#include <QTest>

using namespace kavri::tunneld;

class DaemonSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyFileKeepsTheDefaults()
    {
        const DaemonSettings settings = parseDaemonSettings("# nothing set\n");
        QCOMPARE(settings.socketPath, QStringLiteral("/run/kavri-tunneld/control.sock"));
        QVERIFY(!settings.socketGroup);
        QVERIFY(settings.allowedUsers.isEmpty());
        QCOMPARE(settings.interfaceName, QStringLiteral("kavri0"));
    }

    void readsUsersAndGroupsByNameOrNumber()
    {
        const DaemonSettings settings =
            parseDaemonSettings("AllowedUsers = nobody, 1234, @nogroup, @77\nSocketGroup = nogroup\n"
                                "SocketPath = /run/k/c.sock\nFirewallMark = 0x10\n");
        // Plain entries become users and those with @ become groups, each list in the order
        // written. The names are looked up on the machine running the test, which must give nobody
        // and nogroup the number 65534.
        QCOMPARE(settings.allowedUsers, (QList<uid_t>{65534, 1234}));
        QCOMPARE(settings.allowedGroups, (QList<gid_t>{65534, 77}));
        QCOMPARE(settings.socketGroup, std::optional<gid_t>(65534));
        QCOMPARE(settings.socketPath, QStringLiteral("/run/k/c.sock"));
        QCOMPARE(settings.firewallMark, 0x10u);
    }

    void refusesBadSettings_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("unknown user") << QByteArray("AllowedUsers = kavri-no-such-user\n");
        QTest::newRow("unknown group") << QByteArray("SocketGroup = kavri-no-such-group\n");
        QTest::newRow("unknown allowed group") << QByteArray("AllowedUsers = @kavri-no-such-group\n");
        QTest::newRow("relative socket") << QByteArray("SocketPath = run/control.sock\n");
        // This path is absolute, so the .. inside it is the reason for refusal.
        QTest::newRow("socket path with ..") << QByteArray("SocketPath = /run/../tmp/c.sock\n");
        QTest::newRow("relative resolver file") << QByteArray("ResolvConf = resolv.conf\n");
        // Sixteen letters: Linux allows 15, as its 16-byte name field also holds the closing null.
        QTest::newRow("interface too long") << QByteArray("Interface = abcdefghijklmnop\n");
        QTest::newRow("interface like an option") << QByteArray("Interface = -kavri\n");
        // 254 is the main routing table on Linux.
        QTest::newRow("table of the system") << QByteArray("RoutingTable = 254\n");
        QTest::newRow("unknown key") << QByteArray("Shell = /bin/sh\n");
        QTest::newRow("not a setting") << QByteArray("just words\n");
    }

    void refusesBadSettings()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(SettingsError, parseDaemonSettings(text));
    }
};

QTEST_GUILESS_MAIN(DaemonSettingsTest)
#include "daemon_settings_test.moc"
