// The front end as the client runs it, against a stand-in daemon on a socket of the test's own.
#include <await.h>
#include <control_message.h>
#include <temp_folder.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <optional>

using namespace kavri::test;
using namespace kavri::tunneld;
using namespace Qt::StringLiterals;

namespace {

// The exit code stays at -1 when the program could not be started, which none of the tests
// expects.
struct Run
{
    int exitCode = -1;
    QByteArray output;
};

} // namespace

class FrontEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so each gets an empty folder, a
    // listening server and no received request. The folder comes first because the socket path is
    // derived from it.
    void init()
    {
        m_folder.emplace();
        m_received.reset();
        m_server = std::make_unique<QLocalServer>();
        QVERIFY(m_server->listen(socketPath()));
        QObject::connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
            QLocalSocket *socket = m_server->nextPendingConnection();
            // One decoder per connection, kept across readyRead signals because a request may
            // arrive in several pieces. The disconnected handler deletes it together with the
            // socket.
            auto *decoder = new MessageDecoder(maxRequestBody);
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, decoder] {
                delete decoder;
                socket->deleteLater();
            });
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, decoder] {
                if (decoder->feed(socket->readAll()) != MessageDecoder::State::Complete)
                    return;
                // Stored before the answer goes out, so a test that has seen the front end finish
                // with this answer can rely on it.
                m_received = decoder->message();
                socket->write(encodeAnswer(m_answer));
                // Pending data is still written before the connection closes, so the answer is not
                // cut off.
                socket->disconnectFromServer();
            });
        });
    }

    void forwardsTheProfileAndPrintsTheAnswer()
    {
        m_answer = {0, QStringLiteral("on")};
        const Run run = frontEnd({QStringLiteral("--request"), QStringLiteral("Configure")}, "cHJvZmlsZQ==");
        QCOMPARE(run.exitCode, 0);
        // The answer was sent without a newline; the front end adds it.
        QCOMPARE(run.output, QByteArray("on\n"));
        QVERIFY(m_received);
        QCOMPARE(m_received->word, QByteArray("Configure"));
        QCOMPARE(m_received->body, QByteArray("cHJvZmlsZQ=="));
    }

    void otherCommandsSendNoInput()
    {
        m_answer = {0, QStringLiteral("split")};
        // Input is offered here although the command takes none, and the body received must still
        // be empty.
        const Run run = frontEnd({QStringLiteral("--request"), QStringLiteral("SplitStatus")}, "ignored");
        QCOMPARE(run.output, QByteArray("split\n"));
        QVERIFY(m_received);
        QCOMPARE(m_received->body, QByteArray());
    }

    void passesTheDaemonsFailureOn()
    {
        m_answer = {1, QStringLiteral("The VPN adapter could not be created.")};
        const Run run = frontEnd({QStringLiteral("--request"), QStringLiteral("Disconnect")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.output, QByteArray("The VPN adapter could not be created.\n"));
    }

    // Exit code 2 stands for a command line that is refused, 1 for a known command whose input is
    // refused. The oversized profile is one byte above the limit.
    void refusesWithoutAsking_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        const QByteArray usage = "Usage: KavriVpnTunnelService --request COMMAND\n";
        QTest::newRow("no arguments") << QStringList() << QByteArray() << 2 << usage;
        QTest::newRow("another option") << QStringList{u"--command"_s, u"Disconnect"_s} << QByteArray() << 2 << usage;
        QTest::newRow("lower case") << QStringList{u"--request"_s, u"disconnect"_s} << QByteArray() << 2
                                    << QByteArray("The tunnel service does not know this command.\n");
        QTest::newRow("daemon's own command") << QStringList{u"--request"_s, u"StopTunnel"_s} << QByteArray() << 2
                                              << QByteArray("The tunnel service does not know this command.\n");
        QTest::newRow("oversized profile")
            << QStringList{u"--request"_s, u"Configure"_s} << QByteArray(maxRequestBody + 1, 'A') << 1
            << QByteArray("Invalid connection profile.\n");
    }

    void refusesWithoutAsking()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        const Run run = frontEnd(arguments, input);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.output, output);
        QVERIFY(!m_received);
    }

    void saysSoWhenTheDaemonIsNotRunning()
    {
        // The path handed to the front end stays the same, but nobody listens there any more.
        m_server->close();
        const Run run = frontEnd({QStringLiteral("--request"), QStringLiteral("KillSwitchStatus")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.output, QByteArray("The Kavri VPN background service is not running. Start it and try again.\n"));
    }

private:
    QString socketPath() const { return m_folder->filePath(QStringLiteral("control.sock")); }

    // Runs the front end without blocking this event loop, which serves the stand-in daemon.
    Run frontEnd(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Added to a copy of the current environment, since setProcessEnvironment() replaces the
        // whole of it.
        environment.insert(QStringLiteral("KAVRI_TUNNELD_SOCKET"), socketPath());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KAVRI_REAL_TUNNEL_DIR "/KavriVpnTunnelService"), arguments);
        if (!process.waitForStarted())
            return {};
        process.write(input);
        // Marks the end of the input; a program reading to the end would otherwise keep waiting.
        process.closeWriteChannel();
        // QProcess::waitForFinished() would block this thread while the front end waits for an
        // answer that only this thread can send.
        waitUntil([&process] { return process.state() == QProcess::NotRunning; }, "the front end");
        return {process.exitCode(), process.readAllStandardOutput()};
    }

    // Members are destroyed in reverse order, so the server closes before the folder holding its
    // socket is removed.
    std::optional<TempFolder> m_folder;
    std::unique_ptr<QLocalServer> m_server;
    ControlAnswer m_answer;
    std::optional<ControlMessage> m_received;
};

QTEST_GUILESS_MAIN(FrontEndTest)
#include "front_end_test.moc"
