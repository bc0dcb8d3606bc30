#include "child_process.h"
#include "test_paths.h"
#include "tunnel_world.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::test::EchoService;
using kavri::test::TunnelWorld;

namespace {

// curl as a user runs it against the echo service, trusting the development authority; the
// status code follows the body on a line of its own.
QString curl(const EchoService &echo, const QStringList &extra = {})
{
    const auto result =
        kavri::test::runChild(u"curl"_s,
                              QStringList{u"--silent"_s, u"--show-error"_s, u"--noproxy"_s, u"*"_s, u"--cacert"_s,
                                          kavri::test::developmentCaFile(), u"--write-out"_s, u"|%{http_code}"_s} +
                                  extra + QStringList{u"https://%1/"_s.arg(echo.authority())});
    return QString::fromUtf8(result.standardOutput + result.standardError);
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
        QCOMPARE(curl(echo, {u"--interface"_s, u"127.77.0.2"_s}), u"127.77.0.2\n|200"_s);
        world.configure();
        QCOMPARE(curl(echo, {u"--interface"_s, u"127.77.0.2"_s}), u"203.0.113.10\n|200"_s);
        QCOMPARE(curl(echo, {u"--interface"_s, u"127.77.0.3"_s}), u"127.77.0.3\n|200"_s);
        world.service({u"--simulate"_s, u"tunnel-lost"_s});
        QCOMPARE(curl(echo, {u"--interface"_s, u"127.77.0.2"_s}), u"127.77.0.2\n|200"_s);
    }

    void faults_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("answer");
        QTest::newRow("body") << QStringList{u"--body"_s, u"198.51.100.9"_s} << u"198.51.100.9|200"_s;
        QTest::newRow("status") << QStringList{u"--status"_s, u"503"_s} << u"127.0.0.1\n|503"_s;
        QTest::newRow("redirect") << QStringList{u"--redirect"_s, u"https://127.0.0.1:9/"_s} << u"|302"_s;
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
        const auto result =
            kavri::test::runChild(kavri::test::runtimeDir() + u"/kavri-ip-echo"_s, {u"--address"_s, address});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.standardError.contains("--address must be an IPv4 address"));
        QVERIFY(!result.standardOutput.contains("listening"));
    }

    void silence()
    {
        const EchoService echo({u"--silent"_s});
        QVERIFY(curl(echo, {u"--max-time"_s, u"1"_s}).contains(u"|000"_s));
    }
};

QTEST_GUILESS_MAIN(IpEchoTest)
#include "ip_echo_test.moc"
