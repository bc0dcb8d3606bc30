/*
 * Drives the account-store helper as a child process and checks what it stores, what it prints as
 * JSON and which exit codes it returns. Each test function, and each data row, starts in a new
 * temporary home that holds the store folder. Tests mostly feed an action through standard input
 * with run or answer, then inspect the answer, the file bytes or the permissions. Tests that
 * prepare a profile first request a key for acc_1, because a profile for an account without one is
 * refused. Refusal tests also check that the earlier state survives.
 */
#include "child_process.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using kavri::test::ChildResult;
using kavri::test::TempFolder;

namespace {

// Serves both as input in the default assignment and as the expected PublicKey line of the
// profile. Rows for bad keys append text to it, so the part before the appended text remains an
// accepted key.
const QString gatewayKey = u"vjfRKuxPxBtcNc5HbEAj/lusH0UzyXV1kIi4sLGCrBs="_s;

// Returns the permission bits of a path, or 0 when stat fails, so a missing file can't match an
// expected mode such as 0600.
unsigned modeOf(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits.
    // A regular file with st_mode 0100600 gives 0600, and a folder with 040700 gives 0700.
    return status.st_mode & 07777;
}

// A file that can't be opened and a file without content both give an empty array.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any file at the path with these contents.
void writeFile(const QString &path, const QByteArray &contents, bool executable = false)
{
    // Opening a file for writing doesn't create its folders, and the tests write into ones that
    // don't exist yet, such as tools below the system applications.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// `count` subnets 10.0.n.0/24, joined by `separator`.
QString subnets(int count, const QString &separator)
{
    // Count 3 gives third octets 0, 1 and 2. The number goes into one octet, so counts above 256
    // would no longer give valid subnets.
    QStringList list;
    for (int n = 0; n < count; ++n)
        list << u"10.0.%1.0/24"_s.arg(n);
    return list.join(separator);
}

// Builds a record that Prepare accepts, then applies the changes on top. A refusal row therefore
// differs from an accepted record only in the field it names, which ties the refusal to that
// field.
QJsonObject assignment(const QJsonObject &changes = {})
{
    QJsonObject record{
        {u"status"_s, u"authorized"_s}, {u"region"_s, u"ap-southeast-1"_s},    {u"device_id"_s, u"dev_1"_s},
        {u"session_id"_s, u"con_1"_s},  {u"address"_s, u"127.77.0.2/32"_s},    {u"endpoint"_s, u"203.0.113.10:51820"_s},
        {u"expires"_s, 1'900'000'000},  {u"gateway_public_key"_s, gatewayKey}, {u"allowed_ips"_s, u"0.0.0.0/0"_s},
        {u"account_id"_s, u"acc_1"_s},  {u"bypass_networks"_s, u""_s}};
    // insert overwrites a key that exists and adds one that doesn't. A change to address replaces
    // the default, while dns and bypass_apps are added, as the default record has neither.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

} // namespace

class AccountStoreTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by init, which also destroys the previous folder object. Paths taken from it hold
    // only within one test run.
    std::unique_ptr<TempFolder> m_home;

    // Starts from the real environment and redirects only the data folder, so the helper works on
    // the temporary store instead of the one belonging to the user who runs the tests.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, m_home->filePath(u"data"_s));
        return env;
    }
    // Must stay in step with the XDG_DATA_HOME value set in environment, since tests read and
    // plant store files here directly.
    QString storeFolder() const { return m_home->filePath(u"data/KavriVPN"_s); }
    // Runs one action to its end and returns exit code and both output streams. An empty env
    // selects environment(), so a caller that needs other variables has to pass a filled one.
    ChildResult run(const QString &action, const QByteArray &input = {}, const QProcessEnvironment &env = {}) const
    {
        return kavri::test::runChild(kavri::test::runtimeDir() + u"/account-store"_s,
                                     {u"-Action"_s, action, u"-Beta"_s}, input, env.isEmpty() ? environment() : env);
    }
    // Parses standard output as a JSON object. A failed run only logs a warning, and output that
    // isn't a JSON object gives an empty one, so tests that depend on the exit code call run
    // instead.
    QJsonObject answer(const QString &action, const QByteArray &input = {}) const
    {
        const ChildResult result = run(action, input);
        if (result.exitCode != 0)
            qWarning() << action << result.standardError;
        return QJsonDocument::fromJson(result.standardOutput).object();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // keys or sessions saved by another.
    void init() { m_home = std::make_unique<TempFolder>(); }

    void keepTheFileForItsOwnerOnly()
    {
        // The line end sent here isn't stored: Load below must return the session without it.
        QCOMPARE(answer(u"Save"_s, "session-1\n"), QJsonObject{});
        QCOMPARE(modeOf(storeFolder()), 0700u);
        QCOMPARE(modeOf(storeFolder() + u"/account-store.json"_s), 0600u);
        QCOMPARE(answer(u"Load"_s).value(u"token"_s).toString(), u"session-1"_s);

        // Without XDG_DATA_HOME the file goes below the home folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A value inherited from the user's desktop session would otherwise decide the folder, and
        // HOME would not be tried at all.
        env.remove(u"XDG_DATA_HOME"_s);
        env.insert(u"HOME"_s, m_home->path());
        QCOMPARE(run(u"Save"_s, "session-2", env).exitCode, 0);
        QCOMPARE(modeOf(m_home->filePath(u".local/share/KavriVPN/account-store.json"_s)), 0600u);
    }

    // Checks key length, that accounts differ, that NewKey replaces the key, and finally that the
    // private key in the profile belongs to the public key the helper reported.
    void makeRealX25519Keys()
    {
        const QString first = answer(u"PublicKey"_s, "acc_1").value(u"public_key"_s).toString();
        // An X25519 public key is 32 bytes, which base64 writes as 44 characters.
        QCOMPARE(QByteArray::fromBase64(first.toLatin1()).size(), 32);
        QCOMPARE(answer(u"PublicKey"_s, "acc_2").value(u"public_key"_s).toString() == first, false);
        const QString renewed = answer(u"NewKey"_s, "acc_1").value(u"public_key"_s).toString();
        QVERIFY(renewed != first);

        // Prepare runs after NewKey, so the profile has to carry the renewed private key and not
        // the first one.
        const QString path = answer(u"Prepare"_s, QJsonDocument(assignment()).toJson()).value(u"path"_s).toString();
        const QByteArray profile = readFile(path);
        // "PrivateKey = " is 13 characters long, so this is the index of the first key character;
        // the key then runs to the line end.
        const qsizetype at = profile.indexOf("PrivateKey = ") + 13;
        const QByteArray privateKey = profile.mid(at, profile.indexOf('\n', at) - at);
        // The wg tool derives the public key independently of the helper, so this test needs wg to
        // be installed where runChild can find it.
        const ChildResult derived = kavri::test::runChild(u"wg"_s, {u"pubkey"_s}, privateKey + '\n');
        QCOMPARE(derived.standardOutput.trimmed(), renewed.toLatin1());
    }

    // Compares the whole profile byte for byte, so a change in the order, spacing or spelling of
    // any line has to be made here too.
    void writeTheWireGuardProfile()
    {
        answer(u"PublicKey"_s, "acc_1");
        const QJsonObject record =
            assignment({{u"dns"_s, u"192.0.2.53"_s},
                        {u"bypass_networks"_s, u"192.0.2.0/24,198.51.100.0/24"_s},
                        {u"bypass_apps"_s, QJsonArray{u"/usr/bin/app"_s, u"/opt/Other App/run"_s}}});
        const QString path = answer(u"Prepare"_s, QJsonDocument(record).toJson()).value(u"path"_s).toString();
        QCOMPARE(modeOf(path), 0600u);
        QByteArray profile = readFile(path);
        const qsizetype keyStart = profile.indexOf("PrivateKey = ") + 13;
        // The private key is newly generated and can't be written into the expected text. Its 44
        // characters, the base64 form of 32 bytes, are replaced by a fixed mark.
        profile.replace(keyStart, 44, "<key>");
        QCOMPARE(profile,
                 QByteArray("[Interface]\n"
                            "PrivateKey = <key>\n"
                            "Address = 127.77.0.2/32\n"
                            "DNS = 192.0.2.53\n"
                            "BypassNetworks = 192.0.2.0/24,198.51.100.0/24\n"
                            "BypassApp = /usr/bin/app\n"
                            "BypassApp = /opt/Other App/run\n"
                            "\n[Peer]\n"
                            "PublicKey = " +
                            gatewayKey.toLatin1() +
                            "\n"
                            "Endpoint = 203.0.113.10:51820\n"
                            "AllowedIPs = 0.0.0.0/0\n"));
    }

    // Accepted spellings of allowed_ips, each with the one line the profile must end with. Spaces
    // after commas disappear.
    void writeAllowedSubnetsAsNetworks_data()
    {
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("two, with a space")
            << u"192.0.2.0/24, 198.51.100.0/24"_s << QByteArray("AllowedIPs = 192.0.2.0/24,198.51.100.0/24\n");
        QTest::newRow("host bits cleared") << u"0.8.0.0/0"_s << QByteArray("AllowedIPs = 0.0.0.0/0\n");
        // 64 entries is the largest accepted list; the refusal rows use 65 to test the other side
        // of the limit.
        QTest::newRow("as many as a profile lists")
            << subnets(64, u", "_s) << "AllowedIPs = " + subnets(64, u","_s).toLatin1() + '\n';
    }

    void writeAllowedSubnetsAsNetworks()
    {
        QFETCH(QString, allowed);
        QFETCH(QByteArray, line);
        answer(u"PublicKey"_s, "acc_1");
        const QJsonObject record = assignment({{u"allowed_ips"_s, allowed}});
        const QString path = answer(u"Prepare"_s, QJsonDocument(record).toJson()).value(u"path"_s).toString();
        // AllowedIPs is the last line of the profile, so comparing the end checks the full line,
        // including its line end.
        QVERIFY(readFile(path).endsWith(line));
    }

    // Each row changes one field of an accepted assignment. Rows with an embedded line end matter
    // because the profile is line based: text after it would be read as a setting or section of
    // its own.
    void refuseAssignmentsThatDoNotFit_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::newRow("line in address") << QJsonObject{{u"address"_s, u"127.77.0.2/32\n[Peer]"_s}};
        QTest::newRow("address without prefix") << QJsonObject{{u"address"_s, u"127.77.0.2"_s}};
        QTest::newRow("endpoint host name") << QJsonObject{{u"endpoint"_s, u"gw.example:51820"_s}};
        QTest::newRow("endpoint port zero") << QJsonObject{{u"endpoint"_s, u"203.0.113.10:0"_s}};
        QTest::newRow("short gateway key") << QJsonObject{{u"gateway_public_key"_s, u"abc="_s}};
        QTest::newRow("key with a line") << QJsonObject{{u"gateway_public_key"_s, gatewayKey + u"\nDNS = 1.2.3.4"_s}};
        QTest::newRow("allowed subnet with a line")
            << QJsonObject{{u"allowed_ips"_s, u"0.0.0.0/0\nEndpoint = 1.2.3.4:1"_s}};
        // An IPv4 prefix can be at most 32.
        QTest::newRow("allowed prefix too long") << QJsonObject{{u"allowed_ips"_s, u"0.0.0.0/33"_s}};
        QTest::newRow("dns not an address") << QJsonObject{{u"dns"_s, u"resolver.example"_s}};
        // Bypass networks are stricter than allowed_ips: an address with bits set beyond its
        // prefix, here the final 1 under /24, is refused instead of being cleared.
        QTest::newRow("bypass host bits") << QJsonObject{{u"bypass_networks"_s, u"192.0.2.1/24"_s}};
        QTest::newRow("bypass app relative") << QJsonObject{{u"bypass_apps"_s, QJsonArray{u"bin/app"_s}}};
        // The path is absolute, but its doubled slash means it isn't in normal form.
        QTest::newRow("bypass app path not plain") << QJsonObject{{u"bypass_apps"_s, QJsonArray{u"/usr//bin/app"_s}}};
        QTest::newRow("bypass app with a line")
            << QJsonObject{{u"bypass_apps"_s, QJsonArray{u"/usr/bin/app\n[Peer]"_s}}};
        // The prefix lies within the IPv4 range, yet an interface address with /0 is refused. The
        // same prefix is accepted in allowed_ips.
        QTest::newRow("address on /0") << QJsonObject{{u"address"_s, u"127.77.0.2/0"_s}};
        // What the profile reader would refuse is refused here, before a profile is written.
        QTest::newRow("more allowed subnets than a profile lists")
            << QJsonObject{{u"allowed_ips"_s, subnets(65, u" ,"_s)}};
        // Removing "/24" turns the 65 subnets into 65 plain addresses, so each entry is well
        // formed and the count is what remains to refuse.
        QTest::newRow("more DNS servers than a profile lists")
            << QJsonObject{{u"dns"_s, subnets(65, u","_s).replace(u"/24"_s, QString())}};
        QTest::newRow("more bypass networks than a profile lists")
            << QJsonObject{{u"bypass_networks"_s, subnets(65, u","_s)}};
        // The same path 65 times: repeated entries count towards the limit and aren't merged
        // first.
        QTest::newRow("more bypass apps than a profile lists")
            << QJsonObject{{u"bypass_apps"_s, QJsonArray::fromStringList(QStringList(65, u"/usr/bin/app"_s))}};
        // Five paths of 4001 characters stay far below the limit on entries, but their lines alone
        // come to 20,070 bytes: each adds "BypassApp = " and a line end. This row tests the size
        // of the profile, not the number of apps.
        QTest::newRow("profile larger than the tunnel service takes")
            << QJsonObject{{u"bypass_apps"_s, QJsonArray::fromStringList(QStringList(5, u'/' + QString(4000, u'a')))}};
        // The test only creates a key for acc_1, so this well-formed id has none.
        QTest::newRow("unknown account") << QJsonObject{{u"account_id"_s, u"acc_9"_s}};
        QTest::newRow("account id with a slash") << QJsonObject{{u"account_id"_s, u"../acc"_s}};
        // A line end after a value is refused by every check, so none can start a line of its own.
        QTest::newRow("address, line end") << QJsonObject{{u"address"_s, u"127.77.0.2/32\n"_s}};
        QTest::newRow("endpoint, line end") << QJsonObject{{u"endpoint"_s, u"203.0.113.10:51820\n"_s}};
        QTest::newRow("gateway key, line end") << QJsonObject{{u"gateway_public_key"_s, gatewayKey + u"\n"_s}};
        QTest::newRow("allowed subnet, line end") << QJsonObject{{u"allowed_ips"_s, u"0.0.0.0/0\n"_s}};
        QTest::newRow("dns, line end") << QJsonObject{{u"dns"_s, u"192.0.2.53\r\n"_s}};
        QTest::newRow("bypass network, line end") << QJsonObject{{u"bypass_networks"_s, u"192.0.2.0/24\n"_s}};
        QTest::newRow("bypass app, line end") << QJsonObject{{u"bypass_apps"_s, QJsonArray{u"/usr/bin/app\n"_s}}};
        QTest::newRow("account id, line end") << QJsonObject{{u"account_id"_s, u"acc_1\n"_s}};
    }
    // Writes a good profile first, then sends the bad assignment. The refusal must print nothing
    // on standard output, explain itself on standard error without showing the private key, and
    // leave the earlier profile unchanged.
    void refuseAssignmentsThatDoNotFit()
    {
        QFETCH(QJsonObject, changes);
        answer(u"PublicKey"_s, "acc_1");
        const QString path = answer(u"Prepare"_s, QJsonDocument(assignment()).toJson()).value(u"path"_s).toString();
        const QByteArray before = readFile(path);
        const QByteArray privateKey = before.mid(before.indexOf("PrivateKey = ") + 13, 44);

        const ChildResult refused = run(u"Prepare"_s, QJsonDocument(assignment(changes)).toJson());
        QVERIFY(refused.exitCode != 0);
        QVERIFY(refused.standardOutput.isEmpty());
        QVERIFY(!refused.standardError.isEmpty());
        QVERIFY(!refused.standardError.contains(privateKey));
        QCOMPARE(readFile(path), before);
    }

    // Exit code 3 stands for refused input and 2 for an action the helper doesn't know. A store
    // file that can't be parsed gives 4, as leaveADamagedFileAlone checks.
    void refuseMalformedInput_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("session with a separator") << u"Save"_s << QByteArray("abc;def") << 3;
        QTest::newRow("session of two lines") << u"Save"_s << QByteArray("abc\ndef") << 3;
        QTest::newRow("empty session") << u"Save"_s << QByteArray() << 3;
        // The byte 0xff never occurs in valid UTF-8.
        QTest::newRow("malformed UTF-8") << u"Save"_s << QByteArray("abc\xff") << 3;
        QTest::newRow("bypass host bits") << u"SaveBypass"_s << QByteArray("10.0.0.1/8") << 3;
        QTest::newRow("bypass not a subnet") << u"SaveBypass"_s << QByteArray("192.0.2.0/24,nope") << 3;
        QTest::newRow("more bypass networks than a profile lists")
            << u"SaveBypass"_s << subnets(65, u","_s).toLatin1() << 3;
        // Braces, quotes and the colon lie outside the base64 alphabet. The selection is expected
        // in encoded form, not as JSON.
        QTest::newRow("selection not base64") << u"SaveApplications"_s << QByteArray("{\"enabled\":true}") << 3;
        QTest::newRow("empty account id") << u"PublicKey"_s << QByteArray() << 3;
        // One typed line end is not part of the value; a second one is, and no check lets it through.
        QTest::newRow("session, second line end") << u"Save"_s << QByteArray("session-1\n\n") << 3;
        QTest::newRow("account id, second line end") << u"PublicKey"_s << QByteArray("acc_1\n\n") << 3;
        QTest::newRow("bypass, second line end") << u"SaveBypass"_s << QByteArray("192.0.2.0/24\n\n") << 3;
        // With one line end removed, "AAA" and the other line end are four characters, the length
        // of a full base64 group. A check of the length alone would accept it.
        QTest::newRow("selection, second line end") << u"SaveApplications"_s << QByteArray("AAA\n\n") << 3;
        QTest::newRow("assignment not JSON") << u"Prepare"_s << QByteArray("[Interface]") << 3;
        QTest::newRow("unknown action") << u"Export"_s << QByteArray() << 2;
    }
    // Saves a session first, so that after the refusal Load can show that it is still there, and
    // standard error can be searched for it.
    void refuseMalformedInput()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        answer(u"Save"_s, "kept-session");
        const ChildResult refused = run(action, input);
        QCOMPARE(refused.exitCode, exitCode);
        QVERIFY(!refused.standardError.contains("kept-session"));
        QCOMPARE(answer(u"Load"_s).value(u"token"_s).toString(), u"kept-session"_s);
    }

    // Save must fail instead of replacing a file it can't parse, since a fresh file would discard
    // whatever could still be recovered from the old one.
    void leaveADamagedFileAlone()
    {
        writeFile(storeFolder() + u"/account-store.json"_s, "{not json");
        QCOMPARE(run(u"Save"_s, "session").exitCode, 4);
        QCOMPARE(run(u"Load"_s).exitCode, 4);
        QCOMPARE(readFile(storeFolder() + u"/account-store.json"_s), QByteArray("{not json"));
    }

    // Bypass networks and the application selection are stored separately: saving one leaves the
    // other readable.
    void keepBypassSelections()
    {
        QCOMPARE(answer(u"LoadBypass"_s), QJsonObject{});
        QCOMPARE(answer(u"LoadApplications"_s), QJsonObject{});
        answer(u"SaveBypass"_s, "192.0.2.0/24,198.51.100.7/32");
        answer(u"SaveApplications"_s, "WyIvdXNyL2Jpbi9hcHAiXQ==");
        QCOMPARE(answer(u"LoadBypass"_s).value(u"networks"_s).toString(), u"192.0.2.0/24,198.51.100.7/32"_s);
        QCOMPARE(answer(u"LoadApplications"_s).value(u"selection"_s).toString(), u"WyIvdXNyL2Jpbi9hcHAiXQ=="_s);
        answer(u"SaveBypass"_s, "");
        QCOMPARE(answer(u"LoadBypass"_s).value(u"networks"_s).toString(), QString());
        // Clear keeps the application selection, so it can't be used to reset the whole store.
        answer(u"Clear"_s);
        QCOMPARE(answer(u"LoadApplications"_s).value(u"selection"_s).toString(), u"WyIvdXNyL2Jpbi9hcHAiXQ=="_s);
    }

    // A helper killed at any moment leaves either the old or the new file, never a mix.
    void surviveBeingKilledWhileWriting()
    {
        // 300,000 characters divide evenly into groups of four, so both selections are valid
        // base64 without padding. One repeated letter in each makes any mixture of the two easy to
        // tell.
        const QByteArray oldSelection = QByteArray(300'000, 'A');
        const QByteArray newSelection = QByteArray(300'000, 'B');
        // Puts a complete selection in place before the first kill, so the comparison in the loop
        // holds even when a helper dies before it has written anything.
        answer(u"SaveApplications"_s, oldSelection);
        const QString file = storeFolder() + u"/account-store.json"_s;
        QProcessEnvironment env = environment();
        for (int attempt = 0; attempt < 12; ++attempt) {
            QProcess helper;
            helper.setProcessEnvironment(env);
            // Started directly instead of through run, because the test needs the process object
            // to kill it. The arguments must match those that run passes.
            helper.start(kavri::test::runtimeDir() + u"/account-store"_s,
                         {u"-Action"_s, u"SaveApplications"_s, u"-Beta"_s});
            QVERIFY(helper.waitForStarted());
            helper.write(attempt % 2 ? newSelection : oldSelection);
            helper.closeWriteChannel();
            // The wait goes through 0, 2, 4, 6, 8 and 10 milliseconds twice in the twelve
            // attempts. Attempt 3, for example, sends the new selection and waits 6 ms.
            QThread::usleep(1000 * (attempt % 6) * 2);
            helper.kill();
            helper.waitForFinished();
            // A truncated file fails to parse and gives an empty object, so kept is empty and
            // matches neither selection.
            const QJsonObject contents = QJsonDocument::fromJson(readFile(file)).object();
            const QByteArray kept = contents.value(u"applications"_s).toString().toLatin1();
            QVERIFY2(kept == oldSelection || kept == newSelection,
                     "the store holds neither the old nor the new selection");
        }
        // One more complete action runs after the kills. Afterwards only the store and its lock
        // file may be left, so temporary files from killed helpers would fail the comparison.
        answer(u"Clear"_s);
        QCOMPARE(QDir(storeFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList({u"account-store.json"_s, u"account-store.lock"_s}));
    }

    // Builds a system and a user application folder with entries to list and entries to leave out,
    // then expects exactly two apps, in this order.
    void listInstalledApplications()
    {
        const QString bin = m_home->subfolder(u"bin"_s);
        writeFile(bin + u"/editor"_s, "#!/bin/sh\n", true);
        writeFile(bin + u"/viewer"_s, "#!/bin/sh\n", true);
        writeFile(bin + u"/not-executable"_s, "#!/bin/sh\n");
        const QString system = m_home->filePath(u"system/applications"_s);
        const QString user = m_home->filePath(u"data/applications"_s);
        // Shares its file name with the user's entry below, which takes precedence. Both commands
        // lead to the same program, so the name "My Editor" shows which one was used.
        writeFile(system + u"/editor.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=System Editor\nExec=editor %F\n");
        writeFile(user + u"/editor.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=My Editor\nExec=\"" + bin.toUtf8() + "/editor\" %F\n");
        // Covers three things: an entry in a subfolder is found, a bare command is looked up in
        // PATH, and the Name in the later action group doesn't replace the application's own.
        writeFile(system + u"/tools/viewer.desktop"_s,
                  "[Desktop Entry]\nName=Viewer\nType=Application\nExec=viewer\n[Desktop Action New]\nName=Other\n");
        // Exec names a program that exists, so it is NoDisplay that has to keep this entry out.
        // The entry with TryExec=missing works the same way.
        writeFile(system + u"/hidden.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=Hidden\nExec=viewer\nNoDisplay=true\n");
        writeFile(system + u"/link.desktop"_s, "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.test\n");
        // The file exists in the bin folder but lacks the execute permission, so the command
        // doesn't resolve.
        writeFile(system + u"/broken.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=Broken\nExec=not-executable\n");
        writeFile(system + u"/gone.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=Gone\nTryExec=missing\nExec=viewer\n");

        QProcessEnvironment env = environment();
        // Replacing both variables keeps the desktop entries and programs of the machine running
        // the tests out of the result. The user folder still comes from XDG_DATA_HOME in
        // environment().
        env.insert(u"XDG_DATA_DIRS"_s, m_home->filePath(u"system"_s));
        env.insert(u"PATH"_s, bin);
        const ChildResult listed = run(u"ListInstalledApps"_s, {}, env);
        QCOMPARE(listed.exitCode, 0);
        const QJsonArray apps = QJsonDocument::fromJson(listed.standardOutput).object().value(u"apps"_s).toArray();
        const QJsonArray expected{QJsonObject{{u"name"_s, u"My Editor"_s}, {u"path"_s, bin + u"/editor"_s}},
                                  QJsonObject{{u"name"_s, u"Viewer"_s}, {u"path"_s, bin + u"/viewer"_s}}};
        QCOMPARE(apps, expected);
    }
};

// Runs with a core application only, so no display is needed. The moc include after it is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(AccountStoreTest)
#include "account_store_test.moc"
