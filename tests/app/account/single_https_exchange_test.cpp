#include "account/single_https_exchange.h"
#include "await.h"
#include "child_process.h"
#include "test_paths.h"

#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace kavri;
using namespace kavri::test;

namespace {

// A port nobody listens on now.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port");
    return probe.serverPort();
}

// "New, …" or "Reused, …": how the TLS test server's status page says it began the session.
QByteArray sessionLine(const QByteArray &page)
{
    for (const QByteArray &line : page.split('\n')) {
        if (line.startsWith("New, ") || line.startsWith("Reused, "))
            return line.first(line.indexOf(','));
    }
    return "no session line in: " + page.left(200);
}

} // namespace

class SingleHttpsExchangeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each request has a connection of its own, but after the first the handshake resumes the
    // session the server handed out, so no certificate is sent or checked again.
    void resumeTheLastSessionWithTheServer()
    {
        const quint16 port = freePort();
        ServiceProcess server(u"/usr/bin/openssl"_s,
                              {u"s_server"_s, u"-www"_s, u"-accept"_s, u"127.0.0.1:%1"_s.arg(port), u"-cert"_s,
                               developmentServerCertificate(), u"-key"_s, developmentServerKey()});
        server.waitForLine(QRegularExpression(u"^ACCEPT"_s));
        QList<QByteArray> sessions;
        for (int request = 0; request < 3; ++request) {
            HttpsRequest get{QUrl(u"https://localhost:%1/"_s.arg(port)), "GET", {}, {}};
            const HttpsAnswer answer = awaitTask(sendOnce(std::move(get), {5s, 5s, 5s}));
            QCOMPARE(answer.status, 200);
            sessions << sessionLine(answer.body);
        }
        QCOMPARE(sessions, (QList<QByteArray>{"New", "Reused", "Reused"}));
    }
};

QTEST_GUILESS_MAIN(SingleHttpsExchangeTest)
#include "single_https_exchange_test.moc"
