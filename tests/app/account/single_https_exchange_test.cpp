#include "account/single_https_exchange.h"
#include "await.h"
#include "tls_test_server.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace kavri;
using namespace kavri::test;

namespace {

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
        const TlsTestServer server;
        QList<QByteArray> sessions;
        for (int request = 0; request < 3; ++request) {
            HttpsRequest get{server.url(), "GET", {}, {}};
            const HttpsAnswer answer = awaitTask(sendOnce(std::move(get), {5s, 5s, 5s}));
            QCOMPARE(answer.status, 200);
            sessions << sessionLine(answer.body);
        }
        QCOMPARE(sessions, (QList<QByteArray>{"New", "Reused", "Reused"}));
    }
};

QTEST_GUILESS_MAIN(SingleHttpsExchangeTest)
#include "single_https_exchange_test.moc"
