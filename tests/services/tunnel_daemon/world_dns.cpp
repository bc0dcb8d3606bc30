// world-dns: the smallest DNS service and client the test world needs.
//   world-dns serve ADDRESS ANSWER        answers every query on ADDRESS:53 with the A record ANSWER;
//                                         prints "listening on ADDRESS" when ready
//   world-dns query RESOLVER_FILE NAME    asks the first "nameserver" of the file for NAME over UDP;
//                                         prints the address of the answer, exits 1 without one
//   world-dns forward ADDRESS UPSTREAM FROM  a resolver on ADDRESS:53 that asks UPSTREAM:53 for
//                                         every query, from its address FROM (a gateway's public
//                                         one, say), and relays the answer; prints "listening on
//                                         ADDRESS" when ready
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <cstdio>

namespace {

QByteArray question(const QByteArray &name)
{
    QByteArray packet("\x4b\x56\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12);
    for (const QByteArray &label : name.split('.'))
        packet += char(label.size()) + label;
    return packet + QByteArray("\x00\x00\x01\x00\x01", 5);
}

int serve(const QHostAddress &address, const QHostAddress &answer)
{
    QUdpSocket socket;
    if (!socket.bind(address, 53)) {
        std::fprintf(stderr, "world-dns: cannot listen on %s:53\n", qPrintable(address.toString()));
        return 2;
    }
    QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [&socket, answer] {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram query = socket.receiveDatagram();
            QByteArray reply = query.data();
            if (reply.size() < 12)
                continue;
            reply[2] = char(0x81); // a response, recursion desired
            reply[3] = char(0x80); // recursion available, no error
            reply[7] = 1;          // one answer
            const quint32 ip = answer.toIPv4Address();
            reply += QByteArray("\xc0\x0c\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x04", 12);
            for (int shift = 24; shift >= 0; shift -= 8)
                reply += char((ip >> shift) & 0xff);
            socket.writeDatagram(query.makeReply(reply));
        }
    });
    std::printf("listening on %s\n", qPrintable(address.toString()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int forward(const QHostAddress &address, const QHostAddress &upstream, const QHostAddress &from)
{
    QUdpSocket clients;
    if (!clients.bind(address, 53)) {
        std::fprintf(stderr, "world-dns: cannot listen on %s:53\n", qPrintable(address.toString()));
        return 2;
    }
    // One upstream socket per query, so the answer finds its asker.
    QObject::connect(&clients, &QUdpSocket::readyRead, &clients, [&clients, from, upstream] {
        while (clients.hasPendingDatagrams()) {
            const QNetworkDatagram query = clients.receiveDatagram();
            auto *asking = new QUdpSocket(&clients);
            if (!asking->bind(from, 0)) {
                asking->deleteLater();
                continue;
            }
            QObject::connect(asking, &QUdpSocket::readyRead, asking, [&clients, asking, query] {
                while (asking->hasPendingDatagrams())
                    clients.writeDatagram(query.makeReply(asking->receiveDatagram().data()));
                asking->deleteLater();
            });
            asking->writeDatagram(query.data(), upstream, 53);
        }
    });
    std::printf("listening on %s\n", qPrintable(address.toString()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int query(const QString &resolverFile, const QByteArray &name)
{
    QFile file(resolverFile);
    QHostAddress server;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("nameserver ")) {
                server = QHostAddress(QString::fromLatin1(line.mid(11).trimmed()));
                break;
            }
        }
    }
    QUdpSocket socket;
    if (server.isNull() || socket.writeDatagram(question(name), server, 53) < 0 || !socket.waitForReadyRead(1500))
        return 1;
    const QByteArray reply = socket.receiveDatagram().data();
    if (reply.size() < 4 || reply.at(7) == 0)
        return 1;
    const QByteArray address = reply.right(4);
    std::printf("%d.%d.%d.%d\n", uchar(address[0]), uchar(address[1]), uchar(address[2]), uchar(address[3]));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == u"serve")
        return serve(QHostAddress(arguments.at(2)), QHostAddress(arguments.at(3)));
    if (arguments.size() == 5 && arguments.at(1) == u"forward")
        return forward(QHostAddress(arguments.at(2)), QHostAddress(arguments.at(3)), QHostAddress(arguments.at(4)));
    if (arguments.size() == 4 && arguments.at(1) == u"query")
        return query(arguments.at(2), arguments.at(3).toLatin1());
    std::fprintf(stderr,
                 "usage: world-dns serve ADDRESS ANSWER | query RESOLVER_FILE NAME | forward ADDRESS UPSTREAM FROM\n");
    return 2;
}
