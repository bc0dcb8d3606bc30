/*
 * Checks the diagnostics archive made from a model: which files it holds, what they say, and that
 * planted secrets stay out. The main test has the fake services hand out secrets next to ordinary
 * fields, connects, saves, unpacks the result with the system's tar and searches each member. The
 * other two look at the outcome's message: a refused target must leave the folder as it was, and
 * paths must be written the way the chosen platform writes them.
 */
#include "await.h"
#include "child_process.h"
#include "core/version.h"
#include "model_harness.h"
#include "temp_folder.h"
#include "vpn_model/diagnostics_bundle.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QTest>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;

namespace {

// What the services hand the client along with the fields it reads; none may reach the archive.
const QStringList secrets{
    u"tok-7f3c9e1d2b"_s,                                // the session token
    u"cookie-4a8e6b0c"_s,                               // a session cookie
    u"session-secret-91d2"_s,                           // a session secret
    u"kD3fJ8mQ2vX9wL5pR7tY1uZ4aB6cE0gH2iK8nM3oP5s="_s,  // the device's private key
    u"psk-Qw8eR5tY2uI9oP4aS7dF0gH3jK6lZ1xC8vB5nM2q="_s, // a preshared key
};

// Unpacks the archive with the system's tar and returns each member's path and contents.
QMap<QString, QByteArray> unpacked(const QString &archive, const QString &folder)
{
    // With -C, tar changes into the folder but doesn't create it, so it has to exist before the
    // call.
    const ChildResult tar = test::runChild(u"tar"_s, {u"-xzf"_s, archive, u"-C"_s, folder});
    // QVERIFY returns without a value and can't be used in a function that returns a map, so a
    // failure here ends the whole program.
    if (!tar.started || tar.exitCode != 0)
        qFatal("tar could not unpack the archive: %s", tar.standardError.constData());
    QMap<QString, QByteArray> members;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        // The keys are paths relative to the folder, and QMap keeps them sorted. The test can
        // therefore compare keys() with a list in alphabetical order.
        members.insert(QDir(folder).relativeFilePath(file.fileName()), file.readAll());
    }
    return members;
}

} // namespace

class DiagnosticsBundleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void archiveHoldsEverySectionAndNoSecret_data()
    {
        QTest::addColumn<bool>("systemPrograms");
        QTest::addColumn<QString>("routes");
        QTest::addColumn<QString>("ruleset");
        // Just the echoed command line is expected, because what follows it differs from machine
        // to machine.
        QTest::newRow("system programs") << true << u"$ ip route\n"_s << u"$ nft list ruleset\n"_s;
        QTest::newRow("no system programs") << false << u"$ ip -6 route\nNot readable: ip is not installed."_s
                                            << u"$ nft list ruleset\nNot readable: nft is not installed."_s;
    }
    void archiveHoldsEverySectionAndNoSecret()
    {
        QFETCH(bool, systemPrograms);
        QFETCH(QString, routes);
        QFETCH(QString, ruleset);
        ModelHarness h;
        h.serveSignedInUser();
        h.account->answer(u"Load"_s, QJsonObject{{u"token"_s, secrets[0]}});
        h.account->answer(u"/v1/me"_s,
                          QJsonObject{{u"account"_s,
                                       QJsonObject{{u"id"_s, u"account-1"_s},
                                                   {u"email"_s, u"user@example.test"_s},
                                                   {u"token"_s, secrets[0]},
                                                   {u"cookie"_s, secrets[1]}}}});
        // The handler is copied out before it is replaced. The new one calls the copy to get a
        // working assignment and adds the secrets to it; looking the handler up by its key at call
        // time would make it call itself.
        const auto assign = h.account->handlers[u"/v1/connections"_s];
        h.account->handlers[u"/v1/connections"_s] = [assign](const RequestCall &call) {
            QJsonObject assignment = assign(call);
            assignment[u"session_secret"_s] = secrets[2];
            assignment[u"private_key"_s] = secrets[3];
            assignment[u"peer"_s] = QJsonObject{{u"preshared_key"_s, secrets[4]}};
            return assignment;
        };
        h.start();
        h.connectAndVerify();
        // The archive must come from a protected connection, otherwise the secrets in the
        // assignment might never have reached the model.
        QVERIFY(h.model->isProtected());
        h.tunnel->killSwitch = true;
        // One status query fails on purpose. Its message must appear as a line in the service's
        // section, and the archive must still be saved.
        h.tunnel->failures[u"SplitStatus"_s] = u"The split driver is not loaded."_s;

        TempFolder folder;
        DiagnosticsOptions options;
        // An empty folder as the sole place to look makes ip and nft count as not installed,
        // whatever the machine has.
        options.programFolders = systemPrograms ? options.programFolders : QStringList{folder.subfolder(u"bin"_s)};
        const QString path = folder.filePath(u"report.tar.gz"_s);
        const DiagnosticsOutcome outcome = awaitTask(saveDiagnostics(h.model.get(), path, options));
        QVERIFY2(outcome.saved, qPrintable(outcome.message));
        QCOMPARE(outcome.message, u"Diagnostics saved to %1."_s.arg(path));

        const QMap<QString, QByteArray> members = unpacked(path, folder.subfolder(u"out"_s));
        // Cutting the 7 characters of ".tar.gz" off the file name gives the folder inside the
        // archive. The name depends on the time, so it is taken from the harness clock.
        const QString inside = diagnosticsFileName(h.clock.now()).chopped(7) + u'/';
        // Comparing the full list also catches an extra file, which could carry something the
        // checks below don't expect.
        QCOMPARE(members.keys(),
                 QStringList({inside + u"about.txt"_s, inside + u"model-state.json"_s, inside + u"routes.txt"_s,
                              inside + u"ruleset.txt"_s, inside + u"tunnel-service.txt"_s}));
        for (auto member = members.begin(); member != members.end(); ++member) {
            for (const QString &secret : secrets)
                QVERIFY2(!member->contains(secret.toUtf8()), qPrintable(member.key() + u" holds "_s + secret));
        }

        QVERIFY(members[inside + u"about.txt"_s].startsWith("Kavri VPN "_ba + appVersion + '\n'));
        QVERIFY(members[inside + u"about.txt"_s].contains("\nQt: " + QByteArray(qVersion())));
        const QJsonObject state = QJsonDocument::fromJson(members[inside + u"model-state.json"_s]).object();
        QCOMPARE(state[u"email"_s].toString(), u"u…@example.test"_s);
        QCOMPARE(state[u"phase"_s].toString(), u"connected"_s);
        QCOMPARE(state[u"verifiedExit"_s].toString(), u"203.0.113.10"_s);
        QCOMPARE(state[u"location"_s][u"name"_s].toString(), u"Singapore"_s);
        QCOMPARE(state[u"connection"_s][u"status"_s].toString(), u"authorized"_s);
        // One line for each status query, in a fixed order; a failed query shows its error text in
        // place of a value.
        QCOMPARE(QString::fromUtf8(members[inside + u"tunnel-service.txt"_s]),
                 u"KillSwitchStatus: on\nSplitStatus: The split driver is not loaded.\nAppRoutingStatus: disabled\n"_s);
        // The routes come from more than one command, so the expected text may stand anywhere. The
        // rule set has to begin with its own.
        QVERIFY2(QString::fromUtf8(members[inside + u"routes.txt"_s]).contains(routes),
                 members[inside + u"routes.txt"_s].constData());
        QVERIFY2(QString::fromUtf8(members[inside + u"ruleset.txt"_s]).startsWith(ruleset),
                 members[inside + u"ruleset.txt"_s].constData());
    }

    void unwritableTargetIsRefusedAndLeavesNoFile_data()
    {
        QTest::addColumn<QString>("target"); // inside the test's folder
        QTest::addColumn<QString>("message");
        // The %1 is filled in when the test runs, since the temporary folder's path isn't known
        // here.
        QTest::newRow("missing folder") << u"gone/report.tar.gz"_s
                                        << u"Couldn’t save diagnostics: the folder %1/gone doesn’t exist."_s;
        QTest::newRow("a folder") << u"kept"_s << u"Couldn’t save diagnostics: %1/kept is a folder."_s;
        // The parent of this target exists, but as a file, so it is reported as a folder that
        // doesn't exist.
        QTest::newRow("below a file") << u"kept/note.txt/report.tar.gz"_s
                                      << u"Couldn’t save diagnostics: the folder %1/kept/note.txt doesn’t exist."_s;
        QTest::newRow("no path") << QString() << u"Choose a file to save the diagnostics to."_s;
    }
    void unwritableTargetIsRefusedAndLeavesNoFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        TempFolder folder;
        QFile note(QDir(folder.subfolder(u"kept"_s)).filePath(u"note.txt"_s));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.close();
        // Lists files and folders at every depth, so a half-written archive or a newly made "gone"
        // folder would change the result.
        const auto everything = [&folder] {
            QStringList names;
            for (QDirIterator it(folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
                 it.hasNext();)
                names << it.next();
            return names;
        };
        const QStringList before = everything();

        // An empty target must stay empty; joined to the folder it would become a real path and
        // test another case.
        const QString path = target.isEmpty() ? target : folder.filePath(target);
        const DiagnosticsOutcome outcome = awaitTask(saveDiagnostics(h.model.get(), path));
        QVERIFY(!outcome.saved);
        // The message for the empty path has no %1, and calling arg() on it would log a warning.
        QCOMPARE(outcome.message, message.contains(u"%1"_s) ? message.arg(folder.path()) : message);
        QCOMPARE(everything(), before);
    }

    void theOutcomeWritesThePathAsThePlatformDoes_data()
    {
        QTest::addColumn<QString>("target"); // inside the test's folder
        QTest::addColumn<QString>("message");
        QTest::newRow("saved") << u"report.tar.gz"_s << u"Diagnostics saved to %1\\report.tar.gz."_s;
        QTest::newRow("refused") << u"gone/report.tar.gz"_s
                                 << u"Couldn’t save diagnostics: the folder %1\\gone doesn’t exist."_s;
    }
    void theOutcomeWritesThePathAsThePlatformDoes()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        ModelHarness h; // any model will do: only the sentence is read
        TempFolder folder;
        DiagnosticsOptions options;
        // Just the option names Windows, so the backslashes are checked on whatever system runs
        // the test. The file itself is still reached through the path with forward slashes.
        options.platform.os = OperatingSystem::Windows;
        options.programFolders = {};
        const DiagnosticsOutcome outcome = awaitTask(saveDiagnostics(h.model.get(), folder.filePath(target), options));
        // The folder's own path needs its slashes turned as well, because the message is expected
        // to have backslashes throughout.
        QCOMPARE(outcome.message, message.arg(QString(folder.path()).replace(u'/', u'\\')));
    }
};

QTEST_GUILESS_MAIN(DiagnosticsBundleTest)
#include "diagnostics_bundle_test.moc"
