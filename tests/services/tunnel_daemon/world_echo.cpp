// world-echo: answers every HTTP request on the given port with the caller's address, as the
// IP echo service does, inside the test world.
//   world-echo PORT      prints "listening on http://0.0.0.0:PORT" when ready
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTcpServer server;
    if (argc != 2 || !server.listen(QHostAddress::AnyIPv4, quint16(QByteArray(argv[1]).toUInt()))) {
        std::fprintf(stderr, "usage: world-echo PORT (a free port)\n");
        return 2;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request.right(4096));
                if (!request.contains("\r\n\r\n"))
                    return;
                const QByteArray body = socket->peerAddress().toString().toUtf8() + '\n';
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        }
    });
    std::printf("listening on http://0.0.0.0:%d\n", server.serverPort());
    std::fflush(stdout);
    return app.exec();
}
