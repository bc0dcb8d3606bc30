// leak-probe: sends the traffic a leak test watches for, from wherever it runs.
//   leak-probe [--marker TEXT] [--link NAME] [--rounds N] ADDRESS...
// For every IPv4 ADDRESS: TCP to ports 53 and 443, UDP to 53 and 443 (the marker as payload) and
// one ICMP echo; with --link also UDP to all IPv6 nodes of that link. Prints one JSON line with
// how many TCP connections were accepted or refused and how many ICMP echoes were answered.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QUdpSocket>

#include <cstdio>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint16 ports[] = {53, 443};

quint16 checksum(const unsigned char *data, size_t length)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (length % 2)
        sum += quint32(data[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// Sends one echo request to every address and counts the replies within `waitMs`.
int pingAll(const QList<QHostAddress> &targets, int waitMs)
{
    const int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd < 0)
        return 0;
    for (const QHostAddress &target : targets) {
        unsigned char packet[16] = {ICMP_ECHO, 0, 0, 0, 0x4b, 0x56, 0, 1};
        const quint16 sum = checksum(packet, sizeof packet);
        packet[2] = sum >> 8;
        packet[3] = sum & 0xff;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(target.toIPv4Address());
        ::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    int replies = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < waitMs) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, int(waitMs - elapsed.elapsed())) <= 0)
            break;
        unsigned char buffer[1500];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        const size_t header = got > 0 ? size_t(buffer[0] & 0x0f) * 4 : 0;
        if (got > 0 && size_t(got) > header + 5 && buffer[header] == ICMP_ECHOREPLY && buffer[header + 4] == 0x4b)
            ++replies;
    }
    ::close(fd);
    return replies;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QByteArray marker = "kavri-probe";
    QString link;
    int rounds = 1;
    QList<QHostAddress> targets;
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        if (argument == u"--marker" && !arguments.isEmpty())
            marker = arguments.takeFirst().toUtf8();
        else if (argument == u"--link" && !arguments.isEmpty())
            link = arguments.takeFirst();
        else if (argument == u"--rounds" && !arguments.isEmpty())
            rounds = arguments.takeFirst().toInt();
        else
            targets << QHostAddress(argument);
    }

    int answeredTcp = 0;
    int answeredIcmp = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<QTcpSocket>> connections;
        QUdpSocket udp;
        for (const QHostAddress &target : targets) {
            for (const quint16 port : ports) {
                auto socket = std::make_unique<QTcpSocket>();
                socket->connectToHost(target, port);
                connections.push_back(std::move(socket));
                udp.writeDatagram(marker, target, port);
            }
        }
        if (!link.isEmpty()) {
            QHostAddress allNodes(QStringLiteral("ff02::1"));
            allNodes.setScopeId(link);
            QUdpSocket udp6;
            udp6.bind(QHostAddress::AnyIPv6, 0);
            udp6.setMulticastInterface(QNetworkInterface::interfaceFromName(link));
            for (const quint16 port : ports)
                udp6.writeDatagram(marker, allNodes, port);
        }
        answeredIcmp += pingAll(targets, 300);
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (const auto &socket : connections) {
            // Refused also means the SYN got through and an answer came back.
            if (socket->state() == QAbstractSocket::ConnectedState ||
                socket->error() == QAbstractSocket::ConnectionRefusedError)
                ++answeredTcp;
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write(marker);
            socket->waitForBytesWritten(50);
        }
    }
    const QJsonObject summary{{QStringLiteral("tcp"), answeredTcp}, {QStringLiteral("icmp"), answeredIcmp}};
    std::printf("%s\n", QJsonDocument(summary).toJson(QJsonDocument::Compact).constData());
    return 0;
}
