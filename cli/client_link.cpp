/*
 * Carries one request to the running client over a local socket and brings back its one-line
 * answer. When no server accepts the connection, the client is started detached and tried again
 * until it accepts, its process ends or the start limit passes. The peer's user is compared with
 * our own before the first byte is written. After that a single deadline covers the writing and
 * all the reading, and each failure on the way comes back as an answer with its reason.
 */
#include "client_link.h"

#include "command/runtime_socket.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <memory>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kavri {

namespace {

// Limits a single attempt; the link's startLimit bounds the whole series and is tested between
// attempts.
constexpr auto connectLimit = 1s;
constexpr unsigned long startPollMs = 20;

// Qt's waits take a negative time as no limit, so the value is held at zero or more. At zero, a
// wait only looks at what is already there.
int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

// Makes a new socket for each attempt and returns null when it does not connect in time.
std::unique_ptr<QLocalSocket> reach(const QString &serverName)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(serverName);
    if (!socket->waitForConnected(int(std::chrono::milliseconds(connectLimit).count())))
        return nullptr;
    return socket;
}

bool stillRunning(qint64 pid)
{
#ifdef Q_OS_UNIX
    // Signal 0 delivers nothing and only tests whether the process can be signalled. On other
    // systems the start limit alone ends the wait.
    return ::kill(pid_t(pid), 0) == 0;
#else
    Q_UNUSED(pid)
    return true;
#endif
}

// The client, started in the background, once its server answers; none with `failure` set.
std::unique_ptr<QLocalSocket> startClient(const ClientLink &link, QString &failure)
{
    QProcess client;
    client.setProgram(link.clientProgram);
    client.setArguments({u"--background"_s});
    // It outlives this program; it must not hold the terminal's (or a caller's) output open.
    client.setStandardInputFile(QProcess::nullDevice());
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!client.startDetached(&pid)) {
        failure = u"Kavri VPN is not running and %1 could not be started."_s.arg(link.clientProgram);
        return nullptr;
    }
    const QDeadlineTimer deadline(link.startLimit);
    while (!deadline.hasExpired()) {
        // Tried before the process is looked at, so a server that answers counts even if the
        // started process has already ended.
        if (auto socket = reach(link.serverName))
            return socket;
        if (!stillRunning(pid)) {
            failure = u"Kavri VPN ended while starting; run “KavriVPN --background” to see why."_s;
            return nullptr;
        }
        QThread::msleep(startPollMs);
    }
    failure = u"Kavri VPN did not answer within %1 seconds of its start."_s.arg(
        std::chrono::duration_cast<std::chrono::seconds>(link.startLimit).count());
    return nullptr;
}

} // namespace

CommandAnswer exchange(const ClientLink &link, const CommandRequest &request)
{
    std::unique_ptr<QLocalSocket> socket = reach(link.serverName);
    if (!socket) {
        QString failure;
        socket = startClient(link, failure);
        if (!socket)
            return CommandAnswer::failure(failure);
    }
    // The folder is private, so only a program of another user that got in before it was made
    // private could be listening; it hears nothing.
    if (peerUserId(*socket) != ownUserId())
        return CommandAnswer::failure(u"The Kavri VPN socket %1 belongs to another user."_s.arg(link.serverName));

    // Begins only now, so a slow start takes nothing from the time for the answer.
    const QDeadlineTimer deadline(link.answerLimit);
    socket->write(encodeRequest(request));
    if (!socket->waitForBytesWritten(remainingMs(deadline)))
        return CommandAnswer::failure(u"Kavri VPN did not take the request."_s);
    QByteArray line;
    // readLine may return part of a line when the rest has not arrived, so pieces are joined until
    // the newline.
    while (!line.endsWith('\n')) {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(remainingMs(deadline))) {
            return CommandAnswer::failure(deadline.hasExpired()
                                              ? u"Kavri VPN did not answer in time."_s
                                              : u"Kavri VPN closed the connection without an answer."_s);
        }
        // Asks for one byte more than still fits, so an overlong answer shows: with a limit of 10
        // and 8 bytes held, up to 3 are read, and 11 is too long. The argument stays at 1 or more.
        line += socket->readLine(maxAnswerBytes + 1 - line.size());
        if (line.size() > maxAnswerBytes)
            return CommandAnswer::failure(u"Kavri VPN’s answer is too long."_s);
    }
    auto answer = parseAnswer(line);
    if (const auto *error = std::get_if<ProtocolError>(&answer))
        return CommandAnswer::failure(u"Kavri VPN’s answer cannot be read: "_s + error->reason);
    return std::get<CommandAnswer>(std::move(answer));
}

} // namespace kavri
