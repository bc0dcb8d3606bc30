// The real `kavri` program against a running client: this process's local server and command
// end, with the session model among the development services on the virtual clock.
#include "command_bridge/command_dispatcher.h"
#include "host_main.h"
#include "model_world.h"
#include "single_instance.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace kavri::test;

namespace {

// What one finished run of kavri leaves behind. kavri() fills it by position, so the order of the
// three fields must match the braces there.
struct KavriRun
{
    // Stays -1 for a run that crashed, so a crash can't pass for one of the program's own exit
    // codes, which the tests compare with 0 and 1.
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;

    // Output that is not a JSON object parses to an empty one: every value looked up in it is then
    // undefined, and the comparison fails instead of the test crashing.
    QJsonObject json() const { return QJsonDocument::fromJson(output).object(); }
};

} // namespace

class KavriWorldTest : public QObject
{
    Q_OBJECT

    // Runs kavri to its end while the world's event loop and virtual time go on.
    KavriRun kavri(ModelWorld &world, const QStringList &arguments, const QString &workingFolder = {})
    {
        // The process is waited for through the world's loop and not with waitForFinished(), which
        // would block this thread. The server that must answer kavri lives on the same thread, so
        // each side would wait for the other.
        QProcess process;
        process.setWorkingDirectory(workingFolder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only this variable is replaced. It points kavri at the folder from which the test builds
        // its server name, so the two meet there and not at a client the developer may have
        // running.
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime->path());
        process.setProcessEnvironment(environment);
        process.start(runtimeDir() + u"/kavri"_s, arguments);
        world.runUntil([&process] { return process.state() == QProcess::NotRunning; }, "kavri");
        // The exit code means something only after a normal exit, so a crash is turned into -1
        // here.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

private Q_SLOTS:
    // Runs before each test slot, so no socket or lock file of one test is there for the next.
    void init()
    {
        m_runtime = std::make_unique<TempFolder>();
        // Owner only, mode 0700, as the XDG specification asks of a runtime folder.
        QVERIFY(QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // One long session: each step starts from the state the step before left, so the order of the
    // commands is part of the test.
    void statusConnectAndDisconnectFromTheCommandLine()
    {
        ModelWorld world;
        world.signIn(u"ana@example.test"_s);
        world.makeModel();
        int shown = 0;
        CommandDispatcher commands([&shown] { ++shown; });
        // The same folder that kavri() passes in the environment. A name built from any other
        // would leave kavri without a server to talk to.
        SingleInstance instance(instanceServerName(world.platform(), {}, m_runtime->path()));
        QCOMPARE(instance.claim(), SingleInstance::Role::First);
        serveCommands(instance, commands);
        // Qt reports the owner's rights a second time as those of the current user, hence four
        // flags for mode 0600. The comparison is exact, so a bit for group or others fails it.
        QCOMPARE(QFile::permissions(m_runtime->filePath(u"KavriVPN"_s)),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // The request reaches the client before its model started: it waits for the start-up.
        commands.attach(*world.model);
        world.model->start();

        KavriRun status = kavri(world, {u"--json"_s, u"status"_s});
        QCOMPARE(status.exitCode, 0);
        QJsonObject result = status.json().value(u"result"_s).toObject();
        QCOMPARE(status.json().value(u"ok"_s), QJsonValue(true));
        QCOMPARE(result.value(u"phase"_s).toString(), u"disconnected"_s);
        QCOMPARE(result.value(u"signedIn"_s), QJsonValue(true));
        // A default QJsonValue is null, while a missing key reads as undefined, and the two
        // differ. The key must therefore be present and hold null while there is no verified exit.
        QCOMPARE(result.value(u"verifiedExit"_s), QJsonValue());
        QCOMPARE(result.value(u"killSwitch"_s), QJsonValue(false));

        const KavriRun nowhere = kavri(world, {u"connect"_s, u"nowhere"_s});
        QCOMPARE(nowhere.exitCode, 1);
        QCOMPARE(QString::fromUtf8(nowhere.errors),
                 u"kavri: There is no location “nowhere”. “kavri locations” lists them.\n"_s);

        const KavriRun connect = kavri(world, {u"connect"_s});
        QVERIFY2(connect.exitCode == 0, connect.errors.constData());
        QVERIFY2(connect.output.startsWith("Status:        Connected and verified\n"), connect.output.constData());
        QVERIFY(world.model->isProtected());

        status = kavri(world, {u"--json"_s, u"status"_s});
        result = status.json().value(u"result"_s).toObject();
        QCOMPARE(result.value(u"protected"_s), QJsonValue(true));
        // The exit is asked for at the model's own time, since the world runs on a virtual clock
        // and the wall clock would not fit it.
        QCOMPARE(result.value(u"verifiedExit"_s).toObject().value(u"address"_s).toString(),
                 *world.model->state().verifiedExit(world.model->nowMs()));
        QCOMPARE(result.value(u"location"_s).toObject().value(u"id"_s).toString(), *world.model->activeRegion());

        // Connected already: the same request succeeds at once, another location needs a switch.
        QCOMPARE(kavri(world, {u"connect"_s}).exitCode, 0);

        // This world's tunnel names no resolver of its own and the kill switch is off: the check
        // runs, lists every row, and fails the script on the two that leak.
        const KavriRun check = kavri(world, {u"--json"_s, u"check"_s});
        // A failed check gives exit code 1 and still prints its whole result, so a script can read
        // which rows failed.
        QCOMPARE(check.exitCode, 1);
        const QJsonObject checked = check.json().value(u"result"_s).toObject();
        QCOMPARE(checked.value(u"passed"_s), QJsonValue(false));
        QStringList rows;
        for (const QJsonValue &row : checked.value(u"rows"_s).toArray())
            rows << row[u"name"_s].toString() + (row[u"passed"_s].toBool() ? u" passed"_s : u" failed"_s);
        // The order counts too: each entry is the row's name plus its verdict, in the order kavri
        // printed them.
        QCOMPARE(rows,
                 (QStringList{u"IPv4 exit passed"_s, u"IPv6 passed"_s, u"DNS failed"_s, u"Kill switch failed"_s}));
        const KavriRun checkForPeople = kavri(world, {u"check"_s});
        QCOMPARE(checkForPeople.exitCode, 1);
        QVERIFY2(checkForPeople.output.startsWith("IPv4 exit    Passed  Left through the gateway as "),
                 checkForPeople.output.constData());

        const KavriRun disconnect = kavri(world, {u"--json"_s, u"disconnect"_s});
        QCOMPARE(disconnect.exitCode, 0);
        QCOMPARE(disconnect.json().value(u"result"_s).toObject().value(u"phase"_s).toString(), u"disconnected"_s);
        QVERIFY(!world.model->canDisconnect());

        // The archive lands in kavri's own folder, not the client's; a folder that is not there is
        // refused with the client's sentence.
        const TempFolder reports;
        const KavriRun saved = kavri(world, {u"diagnostics"_s}, reports.path());
        QVERIFY2(saved.exitCode == 0, saved.errors.constData());
        const QStringList archives = QDir(reports.path()).entryList({u"kavri-diagnostics-*.tar.gz"_s}, QDir::Files);
        // QCOMPARE leaves the slot when it fails, so first() below is not reached with an empty
        // list.
        QCOMPARE(archives.size(), 1);
        QCOMPARE(QString::fromUtf8(saved.output),
                 u"Diagnostics saved to %1.\n"_s.arg(QDir(reports.path()).filePath(archives.first())));
        // The relative path is resolved against the reports folder, where "missing" does not
        // exist.
        const KavriRun unsaved = kavri(world, {u"diagnostics"_s, u"missing/report.tar.gz"_s}, reports.path());
        QCOMPARE(unsaved.exitCode, 1);
        QVERIFY2(unsaved.errors.startsWith("kavri: "), unsaved.errors.constData());
        // Files and folders are both listed, so the refused run may leave neither a partial
        // archive nor a new "missing" folder.
        QCOMPARE(QDir(reports.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), archives);

        QCOMPARE(kavri(world, {u"show"_s}).exitCode, 0);
        // Exactly one call over the whole session: the commands before `show` must not have
        // brought up the window.
        QCOMPARE(shown, 1);
        // The server keeps listening after this, so the next run still gets an answer, but one
        // that says the client is closing.
        commands.detach();
        const KavriRun closing = kavri(world, {u"--json"_s, u"status"_s});
        QCOMPARE(closing.exitCode, 1);
        QCOMPARE(closing.json().value(u"message"_s).toString(), u"Kavri VPN is closing."_s);
    }

    void aWrongFirstLineIsNotAnswered()
    {
        ModelWorld world;
        world.start();
        CommandDispatcher commands([] {});
        commands.attach(*world.model);
        SingleInstance instance(instanceServerName(world.platform(), {}, m_runtime->path()));
        QCOMPARE(instance.claim(), SingleInstance::Role::First);
        serveCommands(instance, commands);
        QLocalSocket socket;
        socket.connectToServer(m_runtime->filePath(u"KavriVPN"_s));
        QVERIFY(socket.waitForConnected(2000));
        // As many bytes as a request may have and no newline among them, so the server never sees
        // a complete line and has to give up at the limit.
        socket.write(QByteArray(maxRequestBytes, '{'));
        // Waiting for the hang-up first makes the empty read below final: nothing can arrive after
        // it.
        world.runUntil([&socket] { return socket.state() == QLocalSocket::UnconnectedState; }, "the hang-up");
        QCOMPARE(socket.readAll(), QByteArray());
    }

private:
    std::unique_ptr<TempFolder> m_runtime;
};

QTEST_MAIN(KavriWorldTest)
#include "kavri_world_test.moc"
