/*
 * Runs the IP echo service as a child process and questions it with curl over HTTPS and with raw
 * DNS queries over UDP. The source address a request is bound to plays the part of the caller, so
 * one machine can act as several. Where a simulated tunnel is needed, the service is pointed at
 * the state folder of a TunnelWorld, and the tests change that state while the service runs. The
 * remaining tests start it with options that make it answer wrongly, not at all, or refuse to
 * start.
 */
#include "child_process.h"
#include "test_paths.h"
#include "tunnel_world.h"

#include "protocol/dns_message.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::test::EchoService;
using kavri::test::TunnelWorld;

namespace {

// curl as a user runs it against the echo service, trusting the development authority; the
// status code follows the body on a line of its own.
QString curlUrl(const QString &url, const QStringList &extra = {})
{
    // --noproxy with * keeps proxy settings of the surrounding environment from diverting requests
    // to loopback addresses.
    const auto result =
        kavri::test::runChild(u"curl"_s,
                              QStringList{u"--silent"_s, u"--noproxy"_s, u"*"_s, u"--cacert"_s,
                                          kavri::test::developmentCaFile(), u"--write-out"_s, u"|%{http_code}"_s} +
                                  extra + QStringList{url});
    return QString::fromUtf8(result.standardOutput + result.standardError);
}

QString curl(const EchoService &echo, const QStringList &extra = {})
{
    // --silent also hides error messages; --show-error brings those back, so a failed comparison
    // shows curl's reason.
    return curlUrl(u"https://%1/"_s.arg(echo.authority()), QStringList{u"--show-error"_s} + extra);
}

QString curlPath(const EchoService &echo, const QString &path)
{
    return curlUrl(u"https://%1%2"_s.arg(echo.authority(), path));
}

// The IPv6 side by its address; the development certificate names localhost.
QString curlAt(const QString &authority6)
{
    // Takes the port after the last colon, so "[::1]:8443" gives 8443. --resolve then maps
    // localhost:8443 to [::1], which reaches the IPv6 listener while the certificate is still
    // checked against localhost.
    return curlUrl(u"https://localhost:%1/"_s.arg(authority6.section(u':', -1)),
                   {u"--resolve"_s, u"localhost:%1:[::1]"_s.arg(authority6.section(u':', -1))});
}

} // namespace

class IpEchoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersTheCallersAddress()
    {
        const EchoService echo;
        QCOMPARE(curl(echo), u"127.0.0.1\n|200"_s);
        QCOMPARE(curl(echo, {u"--interface"_s, u"127.77.0.9"_s}), u"127.77.0.9\n|200"_s);
        QCOMPARE(echo.callers(), (QStringList{u"127.0.0.1"_s, u"127.77.0.9"_s}));
    }

    void tunnelAddressExitsThroughTheGateway()
    {
        TunnelWorld world;
        const EchoService echo({u"--tunnel-state"_s, world.stateFolder()});
        // With no tunnel configured yet, the tunnel's address is a caller like the others and is
        // echoed unchanged.
        QCOMPARE(curl(echo, {u"--interface"_s, u"127.77.0.2"_s}), u"127.77.0.2\n|200"_s);
        world.configure();
        QCOMPARE(curl(echo, {u"--interface"_s, u"127.77.0.2"_s}), u"203.0.113.10\n|200"_s);
        QCOMPARE(curl(echo, {u"--interface"_s, u"127.77.0.3"_s}), u"127.77.0.3\n|200"_s);
        // Losing the tunnel undoes the translation in the running service, without a restart.
        world.service({u"--simulate"_s, u"tunnel-lost"_s});
        QCOMPARE(curl(echo, {u"--interface"_s, u"127.77.0.2"_s}), u"127.77.0.2\n|200"_s);
    }

    void recordsWhoResolvedEachTestName()
    {
        TunnelWorld world;
        const EchoService echo({u"--tunnel-state"_s, world.stateFolder()});
        // Sends one DNS query from a chosen source address, which is what the service records as
        // the resolver. The result is empty if no reply arrives within five seconds.
        const auto lookUp = [&echo](const QString &name, const QString &from) {
            QUdpSocket socket;
            socket.bind(QHostAddress(from), 0);
            // The service gives its DNS address as "address:port", split here into the two parts.
            const QStringList server = echo.dnsServer().split(u':');
            socket.writeDatagram(kavri::dns::query(7, name), QHostAddress(server.at(0)),
                                 quint16(server.at(1).toUInt()));
            if (!socket.waitForReadyRead(5000))
                return std::optional<kavri::dns::Reply>();
            return kavri::dns::parseReply(socket.receiveDatagram().data());
        };
        const auto resolvedBy = [&echo](const QString &name) { return curlPath(echo, u"/resolved?name="_s + name); };
        const QString name = u"k1."_s + EchoService::testDomain;
        // Asked before the first lookup, to show that asking over HTTP doesn't itself count as
        // resolving the name.
        QCOMPARE(resolvedBy(name), u"{\"error\":\"Nobody asked for this name.\"}|404"_s);
        QCOMPARE(lookUp(name, u"127.77.0.5"_s)->answers, 1);
        QCOMPARE(lookUp(name, u"127.77.0.6"_s)->answers, 1);
        QCOMPARE(lookUp(name, u"127.77.0.5"_s)->answers, 1);
        QCOMPARE(resolvedBy(name), u"127.77.0.5\n127.77.0.6\n|200"_s);
        // Names outside the domain are refused and not kept.
        QCOMPARE(lookUp(u"k1.other.test"_s, u"127.77.0.5"_s)->rcode, 5);
        QCOMPARE(resolvedBy(u"k1.other.test"_s), u"{\"error\":\"Nobody asked for this name.\"}|404"_s);
        // %20 decodes to a space, so this can't be a host name and gets 400, unlike a valid name
        // nobody asked for, which gets 404.
        QCOMPARE(resolvedBy(u"not%20a%20name"_s), u"{\"error\":\"Name a host name.\"}|400"_s);

        // Through the simulated tunnel whose profile names a resolver, lookups are the gateway's.
        world.configure(kavri::test::wireGuardProfile({.extraInterfaceLines = u"DNS = 192.0.2.53\n"_s}));
        // A fresh name, because k1 already has the two loopback callers recorded against it.
        const QString other = u"k2."_s + EchoService::testDomain;
        QCOMPARE(lookUp(other, u"127.77.0.5"_s)->answers, 1);
        QCOMPARE(resolvedBy(other), u"203.0.113.10\n|200"_s);
    }

    void ipv6SideIsClosedWhileTheSimulatedTunnelIsUp_data()
    {
        // The flags say when the state folder is missing: before the service starts, or from some
        // moment after it. A service that watches the folder has to cope with both.
        QTest::addColumn<bool>("missingAtStart");
        QTest::addColumn<bool>("removedAfterStart");
        QTest::newRow("state folder there") << false << false;
        // The tunnel service makes the folder as it first saves.
        QTest::newRow("state folder made later") << true << false;
        QTest::newRow("state folder removed and made again") << false << true;
    }

    void ipv6SideIsClosedWhileTheSimulatedTunnelIsUp()
    {
        QFETCH(bool, missingAtStart);
        QFETCH(bool, removedAfterStart);
        TunnelWorld world;
        // TunnelWorld provides the folder, so the case of a missing one has to delete it before
        // the service starts.
        if (missingAtStart)
            QVERIFY(QDir(world.stateFolder()).removeRecursively());
        const EchoService echo({u"--tunnel-state"_s, world.stateFolder()});
        // Here the service has already seen the folder. configure() below brings a new one under
        // the same path, and the service must notice the state in that one too.
        if (removedAfterStart)
            QVERIFY(QDir(world.stateFolder()).removeRecursively());
        QCOMPARE(curlAt(echo.authority6()), u"::1\n|200"_s);
        world.configure();
        // The service reacts to the state change in its own time, so the check is repeated until
        // it holds or QTRY's time runs out.
        QTRY_VERIFY(curlAt(echo.authority6()).contains(u"|000"_s)); // refused: the tunnel carries no IPv6
        world.service({u"--simulate"_s, u"tunnel-lost"_s});
        QTRY_COMPARE(curlAt(echo.authority6()), u"::1\n|200"_s);
    }

    void faults_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("answer");
        // The given body replaces the address as it stands; no line break is added, so the status
        // follows directly.
        QTest::newRow("body") << QStringList{u"--body"_s, u"198.51.100.9"_s} << u"198.51.100.9|200"_s;
        QTest::newRow("status") << QStringList{u"--status"_s, u"503"_s} << u"127.0.0.1\n|503"_s;
        // curl isn't told to follow redirects, so it reports the 302 itself and never connects to
        // port 9.
        QTest::newRow("redirect") << QStringList{u"--redirect"_s, u"https://127.0.0.1:9/"_s} << u"|302"_s;
        // curl removes the chunked framing, and for "close" it reads to the end of the connection,
        // so both give the same body as a plain answer.
        QTest::newRow("chunked") << QStringList{u"--framing"_s, u"chunked"_s} << u"127.0.0.1\n|200"_s;
        QTest::newRow("until close") << QStringList{u"--framing"_s, u"close"_s} << u"127.0.0.1\n|200"_s;
    }

    void faults()
    {
        QFETCH(QStringList, options);
        const EchoService echo(options);
        QTEST(curl(echo), "answer");
    }

    void refuseAListeningAddressThatIsNotIpv4_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("name") << u"localhost"_s;
        QTest::newRow("IPv6") << u"::1"_s;
        QTest::newRow("garbage") << u"127.0.0.1; true"_s;
    }
    void refuseAListeningAddressThatIsNotIpv4()
    {
        QFETCH(QString, address);
        // Run directly instead of through EchoService, because the program is expected to exit
        // without becoming ready.
        const auto result =
            kavri::test::runChild(kavri::test::runtimeDir() + u"/kavri-ip-echo"_s, {u"--address"_s, address});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.standardError.contains("--address must be an IPv4 address"));
        QVERIFY(!result.standardOutput.contains("listening"));
    }

    void silence()
    {
        const EchoService echo({u"--silent"_s});
        // The service never answers, so curl gives up after one second and reports 000.
        QVERIFY(curl(echo, {u"--max-time"_s, u"1"_s}).contains(u"|000"_s));
    }
};

QTEST_GUILESS_MAIN(IpEchoTest)
#include "ip_echo_test.moc"
