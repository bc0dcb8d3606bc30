// `cmake --install` of this build into a folder of the test's own: the program, its helpers, its
// desktop entry and icons where a desktop and the program itself look for them.
#include "child_process.h"
#include "core/platform.h"
#include "temp_folder.h"
#include "ui/product_mark.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kavri;

class InstallLayoutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests, which all but the last read from this one installation. If it
    // fails, Qt Test skips them.
    void initTestCase()
    {
        const test::ChildResult installed =
            test::runChild(QStringLiteral(KAVRI_CMAKE_COMMAND),
                           {u"--install"_s, QStringLiteral(KAVRI_BUILD_DIR), u"--prefix"_s, m_prefix.path()});
        QVERIFY2(installed.exitCode == 0, installed.standardError.constData());
    }

    void clientFindsItsHelpers()
    {
        const QString bin = m_prefix.filePath(u"bin"_s);
        QVERIFY(QFileInfo(bin + u"/KavriVPN"_s).isExecutable());
        // The context names the installed bin folder as the program's own and has an empty
        // environment, so the helpers must be found from that folder: bin leads to libexec/kavri
        // beside it.
        const PlatformContext installed{OperatingSystem::Linux, {}, bin};
        QCOMPARE(helperFolder(installed), m_prefix.filePath(u"libexec/kavri"_s));
        for (const QString &helper :
             {storageHelperPath(installed), telemetryPath(installed), tunnelServicePath(installed)})
            QVERIFY2(QFileInfo(helper).isExecutable(), qPrintable(helper));
    }

    void desktopEntryNamesTheProgramAndItsIcon()
    {
        // A desktop entry has the groups and key=value lines of an INI file, so QSettings can read
        // it.
        QSettings entry(m_prefix.filePath(u"share/applications/kavri-vpn.desktop"_s), QSettings::IniFormat);
        entry.beginGroup(u"Desktop Entry"_s);
        QCOMPARE(entry.value(u"Type"_s).toString(), u"Application"_s);
        QCOMPARE(entry.value(u"Name"_s).toString(), u"Kavri VPN"_s);
        // Exec is a bare name without a folder, so whoever starts it has to find it through PATH.
        // The helper below gets the installed bin folder there for that reason.
        QCOMPARE(entry.value(u"Exec"_s).toString(), u"KavriVPN"_s);
        QCOMPARE(entry.value(u"Icon"_s).toString(), u"kavri-vpn"_s);

        // The installed storage helper lists the entry with the program it starts.
        QProcessEnvironment environment;
        environment.insert(u"PATH"_s, m_prefix.filePath(u"bin"_s));
        environment.insert(u"XDG_DATA_DIRS"_s, m_prefix.filePath(u"share"_s));
        // Starting from an empty environment and naming a folder that the test does not create
        // keeps the applications of the machine and its user out of the list.
        environment.insert(u"XDG_DATA_HOME"_s, m_prefix.filePath(u"no-user-data"_s));
        const test::ChildResult listed =
            test::runChild(m_prefix.filePath(u"libexec/kavri/account-store"_s),
                           {u"-Action"_s, u"ListInstalledApps"_s, u"-Beta"_s}, {}, environment);
        // Output that is not valid JSON ends as an empty array here, and the comparison then
        // fails.
        const QJsonArray apps = QJsonDocument::fromJson(listed.standardOutput).object().value(u"apps"_s).toArray();
        // The comparison is with the whole array, so a second entry would fail too. The path is
        // expected with symbolic links resolved, as canonicalFilePath() gives it.
        QCOMPARE(apps,
                 (QJsonArray{
                     QJsonObject{{u"name"_s, u"Kavri VPN"_s},
                                 {u"path"_s, QFileInfo(m_prefix.filePath(u"bin/KavriVPN"_s)).canonicalFilePath()}}}));
    }

    void commandLineWithItsBashCompletion_data()
    {
        // The words are pasted into a bash array, so quotes count: '' is an empty last word, as
        // when the cursor stands after a space.
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("offered");
        QTest::newRow("verbs") << u"kavri kil"_s << u"kill-switch"_s;
        QTest::newRow("options") << u"kavri --j"_s << u"--json"_s;
        QTest::newRow("after an option") << u"kavri --json dis"_s << u"disconnect"_s;
        QTest::newRow("a verb's choices") << u"kavri kill-switch ''"_s << u"on off"_s;
        QTest::newRow("nothing after the choice") << u"kavri kill-switch on ''"_s << QString();
    }
    void commandLineWithItsBashCompletion()
    {
        QFETCH(QString, words);
        QFETCH(QString, offered);
        QVERIFY(QFileInfo(m_prefix.filePath(u"bin/kavri"_s)).isExecutable());
        const QString completion = m_prefix.filePath(u"share/bash-completion/completions/kavri"_s);
        QVERIFY(QFileInfo::exists(completion));
        QProcessEnvironment environment;
        environment.insert(u"PATH"_s, m_prefix.filePath(u"bin"_s) + u":/usr/bin:/bin"_s);
        // Does what bash does on Tab: it fills COMP_WORDS, sets COMP_CWORD to the last index and
        // calls the function. For “kavri kill-switch ''” there are three words, so the index is 2.
        // The proposals are printed on one line with spaces between them.
        const QString script = u"source '%1'; COMP_WORDS=(%2); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _kavri; "
                               u"echo \"${COMPREPLY[*]}\""_s.arg(completion, words);
        const test::ChildResult completed = test::runChild(u"/bin/bash"_s, {u"-c"_s, script}, {}, environment);
        QVERIFY2(completed.exitCode == 0, completed.standardError.constData());
        // Without proposals echo still prints a line end, which trimming turns into the empty text
        // of the last row.
        QCOMPARE(QString::fromUtf8(completed.standardOutput).trimmed(), offered);
    }

    void iconsInEverySize()
    {
        const QString hicolor = m_prefix.filePath(u"share/icons/hicolor"_s);
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            // The second arg() fills both places marked %2, so size 16 gives the folder 16x16.
            const QImage icon(u"%1/%2x%2/apps/kavri-vpn.png"_s.arg(hicolor).arg(size));
            // A missing or unreadable file gives a null image of size 0 by 0, so this check covers
            // that as well.
            QCOMPARE(icon.size(), QSize(size, size));
            QVERIFY(icon.hasAlphaChannel());
        }
        QFile svg(hicolor + u"/scalable/apps/kavri-vpn.svg"_s);
        QVERIFY(svg.open(QIODevice::ReadOnly));
        // The installed drawing must equal, byte for byte, the one the program carries in itself.
        QCOMPARE(svg.readAll(), ProductMark::svg());
    }

    // What the package adds, installed as the package does (prefix /usr into a scratch root).
    void systemPartsStartFromTheirPlacesAndTheirUnitsVerify()
    {
        const test::TempFolder root;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // CMake puts DESTDIR before each install path, so /usr/sbin becomes usr/sbin below the
        // scratch root and the machine's own folders stay untouched.
        environment.insert(u"DESTDIR"_s, root.path());
        const test::ChildResult installed = test::runChild(
            QStringLiteral(KAVRI_CMAKE_COMMAND),
            {u"--install"_s, QStringLiteral(KAVRI_BUILD_DIR), u"--prefix"_s, u"/usr"_s, u"--component"_s, u"system"_s},
            {}, environment);
        QVERIFY2(installed.exitCode == 0, installed.standardError.constData());
        for (const QString &file : {u"etc/kavri/kavri-tunneld.conf"_s, u"usr/share/man/man8/kavri-tunneld.8.gz"_s,
                                    u"usr/share/doc/kavri-vpn/copyright"_s, u"usr/share/doc/kavri-vpn/changelog.gz"_s})
            QVERIFY2(QFileInfo::exists(root.filePath(file)), qPrintable(file));

        const test::ChildResult help = test::runChild(root.filePath(u"usr/sbin/kavri-tunneld"_s), {u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.standardOutput.contains("--restore-internet"));

        // The checks above need no systemd and have already run, so a machine without this tool
        // skips just the check of the units.
        const QString analyze = QStandardPaths::findExecutable(u"systemd-analyze"_s);
        if (analyze.isEmpty())
            QSKIP("systemd-analyze is not installed");
        // The boot unit runs nft, which the package depends on.
        QVERIFY(QFile::copy(u"/usr/sbin/nft"_s, root.filePath(u"usr/sbin/nft"_s)));
        // Documentation= names the manual page, which must be the installed one.
        environment.insert(u"MANPATH"_s, root.filePath(u"usr/share/man"_s));
        const test::ChildResult verified = test::runChild(
            analyze,
            {u"verify"_s, u"--root="_s + root.path(), u"kavri-tunneld.service"_s, u"kavri-boot-kill-switch.service"_s},
            {}, environment);
        QVERIFY2(verified.exitCode == 0, verified.standardError.constData());
        // A warning need not change the exit code, so the error output must be empty as well.
        QCOMPARE(verified.standardError, QByteArray());
    }

private:
    // Lives as long as the test object, so the installation made at the start is there for each
    // test and its folder belongs to this run.
    test::TempFolder m_prefix;
};

QTEST_GUILESS_MAIN(InstallLayoutTest)
#include "install_layout_test.moc"
