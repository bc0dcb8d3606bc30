/*
 * Runs the egress check over real sockets against a local TLS echo service, which reports the
 * address a request came from. The check first validates the endpoint, then looks for the tunnel
 * address among the machine's interfaces, and then sends one request from that address and
 * compares the answer with the endpoint. TunnelWorld stands for the tunnel: once configured, the
 * service reports the gateway for requests from the tunnel address. Each ending is reduced by
 * outcome to a short text that the tables can compare.
 */
#include "await.h"
#include "child_process.h"
#include "core/errors.h"
#include "protocol/ipv4.h"
#include "temp_folder.h"
#include "tunnel/egress_check.h"
#include "tunnel_world.h"

#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kavri::test::awaitTask;
using kavri::test::EchoService;
using kavri::test::TunnelWorld;

namespace {

const QString tunnelAddress = u"127.77.0.2"_s;
const QString gateway = u"203.0.113.10"_s;

// These sentences are compared word for word with the error's message, so a change of wording in
// the check has to be repeated here.
const QString notAnEndpoint = u"Enter the public IPv4 address from the VPN gateway settings."_s;
const QString adapterMissing = u"The VPN adapter is unavailable. Disconnect and try connecting again."_s;
const QString differentExit = u"The request exited through a different IP. Check the active WireGuard endpoint."_s;
const QString unexpectedAnswer = u"The AWS public IP check returned an unexpected response."_s;

// The machine as the check sees it: the tunnel adapter holds a loopback address, so the check's
// request really leaves from the tunnel address.
kavri::EgressCheckOptions optionsFor(const QString &echoHost, int *listings = nullptr)
{
    kavri::EgressCheckOptions options;
    options.echoHost = echoHost;
    // Short real-time limits, so that a silent service ends a test within seconds.
    options.limits = {2s, 3s, 1s, 1s};
    // The counter is held by pointer and must outlive the options; a null pointer means that
    // nobody is counting.
    options.interfaceAddresses = [listings] {
        if (listings)
            ++*listings;
        // The tunnel address comes last, so the check has to search the whole list and not settle
        // for the first entry.
        return QStringList{u"192.0.2.1"_s, u"169.254.7.7"_s, tunnelAddress};
    };
    return options;
}

// How the check ended: "passed", the sentence of a FormatError, or the kind of another error.
QString outcome(const QString &endpoint, const QString &tunnel, const kavri::EgressCheckOptions &options)
{
    // The system clock, as the limits here have to run against real network traffic.
    kavri::SystemClock clock;
    // The general Error is caught last, because a clause for a base class would take the more
    // specific errors if it came before them.
    try {
        awaitTask(kavri::checkSingaporeEgress(clock, endpoint, tunnel, options), "egress check");
        return u"passed"_s;
    } catch (const kavri::FormatError &error) {
        return error.message();
    } catch (const kavri::TimeoutError &) {
        return u"time-out"_s;
    } catch (const kavri::SocketError &) {
        return u"socket error"_s;
    } catch (const kavri::Error &) {
        return u"other error"_s;
    }
}

quint16 closedPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port. The server closes when this function returns, so
    // nothing of ours listens on the number handed back.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

class EgressCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The real echo service answering a request that left from the tunnel address.
    void echoAnswers_data()
    {
        QTest::addColumn<bool>("tunnelUp"); // the simulated exit maps the tunnel address to the gateway
        QTest::addColumn<QStringList>("echoOptions");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("exit through the gateway") << true << QStringList() << gateway << u"passed"_s;
        QTest::newRow("chunked answer") << true << QStringList{u"--framing"_s, u"chunked"_s} << gateway << u"passed"_s;
        QTest::newRow("answer until close")
            << true << QStringList{u"--framing"_s, u"close"_s} << gateway << u"passed"_s;
        // The line end after the address is tolerated. The endpoint equals the body here, not the
        // gateway, so the tunnel need not be up.
        QTest::newRow("address with a line end")
            << false << QStringList{u"--body"_s, u"203.0.113.7\n"_s} << u"203.0.113.7"_s << u"passed"_s;
        QTest::newRow("tunnel not carrying the request") << false << QStringList() << gateway << differentExit;
        QTest::newRow("another gateway's address") << true << QStringList() << u"203.0.113.11"_s << differentExit;
        QTest::newRow("other address") << false << QStringList{u"--body"_s, u"198.51.100.9"_s} << gateway
                                       << differentExit;
        QTest::newRow("not an address") << true << QStringList{u"--body"_s, u"<html>hello</html>"_s} << gateway
                                        << unexpectedAnswer;
        // Read leniently, 010 would be 10 and the answer would match the gateway. It must count as
        // no address at all.
        QTest::newRow("address with a leading zero")
            << true << QStringList{u"--body"_s, u"203.0.113.010"_s} << gateway << unexpectedAnswer;
        QTest::newRow("empty body") << true << QStringList{u"--body"_s, QString()} << gateway << unexpectedAnswer;
        QTest::newRow("status other than 200")
            << true << QStringList{u"--status"_s, u"503"_s} << gateway << unexpectedAnswer;
        // Following the redirect would mean a second connection, to port 1; the 302-style answer
        // itself has to be what is refused.
        QTest::newRow("redirect not followed")
            << true << QStringList{u"--redirect"_s, u"https://127.0.0.1:1/"_s} << gateway << unexpectedAnswer;
        QTest::newRow("silence runs out the head limit")
            << true << QStringList{u"--silent"_s} << gateway << u"time-out"_s;
    }

    void echoAnswers()
    {
        QFETCH(bool, tunnelUp);
        QFETCH(QStringList, echoOptions);
        QFETCH(QString, endpoint);
        TunnelWorld world;
        if (tunnelUp)
            world.configure();
        const EchoService echo(QStringList{u"--tunnel-state"_s, world.stateFolder()} + echoOptions);
        QTEST(outcome(endpoint, tunnelAddress, optionsFor(echo.authority())), "outcome");
        // Exactly one request, from the tunnel address, in the failing rows too: the check neither
        // retries nor falls back to another source address.
        QCOMPARE(echo.callers(), QStringList{tunnelAddress});
    }

    void hostNameIsResolvedToIPv4()
    {
        TunnelWorld world;
        world.configure();
        const EchoService echo({u"--tunnel-state"_s, world.stateFolder()});
        // The port stays and just the host changes. The name may also resolve to ::1, which a
        // socket bound to the IPv4 tunnel address could not reach.
        const QString byName = echo.authority().replace(u"127.0.0.1"_s, u"localhost"_s);
        QCOMPARE(outcome(gateway, tunnelAddress, optionsFor(byName)), u"passed"_s);
    }

    void refusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("tunnel");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("listings");

        // A count of 0 listings shows that a bad endpoint is refused before the interfaces are
        // even looked at.
        QTest::newRow("host name endpoint") << u"gateway.example"_s << tunnelAddress << notAnEndpoint << 0;
        QTest::newRow("IPv6 endpoint") << u"2001:db8::10"_s << tunnelAddress << notAnEndpoint << 0;
        QTest::newRow("endpoint with a space") << u" 203.0.113.10"_s << tunnelAddress << notAnEndpoint << 0;
        QTest::newRow("endpoint with a port") << u"203.0.113.10:51820"_s << tunnelAddress << notAnEndpoint << 0;
        QTest::newRow("tunnel address on no interface") << gateway << u"10.64.0.2"_s << adapterMissing << 1;
        // The tunnel address is matched as it is written: with /32 added it no longer equals the
        // listed 127.77.0.2.
        QTest::newRow("tunnel address with a prefix") << gateway << u"127.77.0.2/32"_s << adapterMissing << 1;
    }

    void refusedBeforeAnyRequest()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, tunnel);
        const EchoService echo;
        int listings = 0;
        QTEST(outcome(endpoint, tunnel, optionsFor(echo.authority(), &listings)), "outcome");
        QTEST(listings, "listings");
        QVERIFY(echo.callers().isEmpty());
    }

    void refusedConnectionIsASocketError()
    {
        QCOMPARE(outcome(gateway, tunnelAddress, optionsFor(u"127.0.0.1:%1"_s.arg(closedPort()))), u"socket error"_s);
    }

    void handshakeThatNeverEndsRunsOutTheConnectLimit()
    {
        QTcpServer mute; // takes the connection and never says a word of TLS
        QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
        kavri::EgressCheckOptions options = optionsFor(u"127.0.0.1:%1"_s.arg(mute.serverPort()));
        // Running out of this limit is reported as a socket error, unlike the head limit, which
        // gives a time-out.
        options.limits.connect = 300ms;
        QCOMPARE(outcome(gateway, tunnelAddress, options), u"socket error"_s);
    }

    void untrustedCertificateFailsTheHandshake()
    {
        kavri::test::TempFolder folder;
        const QString cert = folder.filePath(u"self.pem"_s);
        const QString key = folder.filePath(u"self.key"_s);
        const auto made = kavri::test::runChild(
            u"openssl"_s,
            {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s,
             u"-days"_s, u"1"_s, u"-subj"_s, u"/CN=localhost"_s, u"-addext"_s,
             u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s, u"-keyout"_s, key, u"-out"_s, cert});
        QCOMPARE(made.exitCode, 0);
        const EchoService echo({u"--cert"_s, cert, u"--key"_s, key});
        // A failed handshake is told apart from a connection that could not be made, which would
        // be a socket error.
        QCOMPARE(outcome(gateway, tunnelAddress, optionsFor(echo.authority())), u"other error"_s);
    }

    void realListingLeavesLoopbackOut()
    {
        for (const QString &address : kavri::localInterfaceAddresses()) {
            QVERIFY2(!address.startsWith(u"127."_s), qPrintable(address));
            QVERIFY(kavri::isIpv4Address(address));
        }
    }
};

QTEST_GUILESS_MAIN(EgressCheckTest)
#include "egress_check_test.moc"
