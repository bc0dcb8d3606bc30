// The start at sign-in: the autostart entry appears and disappears with the switch, whole, and a
// folder it cannot be written in leaves nothing behind and says so.
#include "temp_folder.h"
#include "ui/sign_in_start.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kavri;

class SignInStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryAppearsAndDisappearsWithTheSwitch()
    {
        const test::TempFolder config;
        const QString entry = config.filePath(u"autostart/kavri-vpn.desktop"_s);
        SignInStart start(entry, u"/usr/bin/KavriVPN"_s);
        QSignalSpy changed(&start, &SignInStart::changed);
        QVERIFY(start.available());
        QVERIFY(!start.on());

        start.change(true);
        QVERIFY(start.on());
        QCOMPARE(start.problem(), QString());
        QSettings written(entry, QSettings::IniFormat);
        written.beginGroup(u"Desktop Entry"_s);
        QCOMPARE(written.value(u"Type"_s).toString(), u"Application"_s);
        QCOMPARE(written.value(u"Exec"_s).toString(), u"/usr/bin/KavriVPN --background"_s);
        QCOMPARE(written.value(u"Icon"_s).toString(), u"kavri-vpn"_s);
        // Only the entry: no temporary file stays beside it.
        QCOMPARE(QDir(config.filePath(u"autostart"_s)).entryList(QDir::Files), QStringList{u"kavri-vpn.desktop"_s});

        // A second start of the program sees what the first one set.
        QVERIFY(SignInStart(entry, u"/usr/bin/KavriVPN"_s).on());

        start.change(false);
        QVERIFY(!start.on());
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(changed.count(), 2);
    }

    void unwritableFolderIsReported()
    {
        const test::TempFolder config;
        // The autostart folder's place is taken by a file.
        QFile blocker(config.filePath(u"autostart"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SignInStart start(config.filePath(u"autostart/kavri-vpn.desktop"_s), u"/usr/bin/KavriVPN"_s);
        start.change(true);
        QVERIFY(!start.on());
        QCOMPARE(start.problem(), u"Kavri VPN could not be set to start when you sign in."_s);
        QCOMPARE(QDir(config.path()).entryList(QDir::Files), QStringList{u"autostart"_s});
    }

    void noAutostartFolderOffersNoSwitch()
    {
        SignInStart start(std::nullopt, u"/usr/bin/KavriVPN"_s);
        QVERIFY(!start.available());
        start.change(true);
        QVERIFY(!start.on());
    }

    void programIsOneExecArgument_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << u"/usr/bin/KavriVPN"_s << u"/usr/bin/KavriVPN"_s;
        QTest::newRow("space") << u"/opt/Kavri VPN/KavriVPN"_s << u"\"/opt/Kavri VPN/KavriVPN\""_s;
        // Inside quotes a '$' takes a backslash, which the string value then writes twice.
        QTest::newRow("dollar") << u"/opt/a$b/KavriVPN"_s << u"\"/opt/a\\\\$b/KavriVPN\""_s;
        QTest::newRow("quote") << u"/opt/a\"b/KavriVPN"_s << u"\"/opt/a\\\\\"b/KavriVPN\""_s;
        QTest::newRow("percent") << u"/opt/100%/KavriVPN"_s << u"/opt/100%%/KavriVPN"_s;
        QTest::newRow("newline") << u"/opt/a\nb/KavriVPN"_s << u"\"/opt/a\\nb/KavriVPN\""_s;
    }

    void programIsOneExecArgument()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(SignInStart::execArgument(program), exec);
        // Whatever the path, the entry stays one line per key.
        QCOMPARE(SignInStart::entryText(program).count('\n'), 8);
    }
};

QTEST_GUILESS_MAIN(SignInStartTest)
#include "sign_in_start_test.moc"
