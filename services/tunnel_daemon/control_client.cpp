#include "control_client.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace kavri::tunneld {

namespace {

const QString notRunning = QStringLiteral("The Kavri VPN background service is not running. Start it and try again.");
const QString refusedConnection = QStringLiteral("This user may not use the Kavri VPN background service.");
const QString noAnswer = QStringLiteral("The Kavri VPN background service did not answer. Try again.");

} // namespace

QString controlSocketPath()
{
    const QString fromEnvironment = qEnvironmentVariable("KAVRI_TUNNELD_SOCKET");
    return fromEnvironment.isEmpty() ? QStringLiteral("/run/kavri-tunneld/control.sock") : fromEnvironment;
}

ControlAnswer sendControlRequest(const QString &socketPath, const QString &command, const QByteArray &input,
                                 std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        const bool refused = socket.error() == QLocalSocket::SocketAccessError;
        return {1, refused ? refusedConnection : notRunning};
    }
    socket.write(encodeMessage({command.toUtf8(), input}));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return {1, noAnswer};
    }

    MessageDecoder decoder(maxAnswerBody);
    while (decoder.state() == MessageDecoder::State::Incomplete) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return {1, noAnswer};
        decoder.feed(socket.readAll());
    }
    bool ok = false;
    const int exitCode = decoder.message().word.toInt(&ok);
    if (decoder.state() == MessageDecoder::State::Malformed || !ok)
        return {1, noAnswer};
    return {exitCode, QString::fromUtf8(decoder.message().body)};
}

} // namespace kavri::tunneld
