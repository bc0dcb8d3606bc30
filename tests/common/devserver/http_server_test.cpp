/*
 * Checks the development HTTP server in two layers. The first slots need no network: they hand
 * byte buffers to `parseHttpRequest` and compare `HttpResponse::serialize` with exact bytes. The
 * later ones start an `HttpServer` on the loopback address with a handler lambda, connect a
 * `TestClient` over TLS and let the event loop drive both ends. The order there matters: listen
 * first, because the port is known only afterwards, then connect, wait for the handshake, send,
 * and wait for the outcome. The last slot checks that `serverTls` throws on files it cannot use.
 */
#include "devserver/http_server.h"
#include "devserver/server_tls.h"

#include <QSignalSpy>
#include <QSslSocket>
#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::HttpRequest;
using kavri::HttpResponse;
using kavri::HttpServer;
using kavri::RequestParse;

namespace {

// A client that trusts the build tree's development authority, as the client programs do. The
// server runs on the same thread, so the test waits on the event loop.
class TestClient
{
public:
    // Starts the connection and returns at once. The handshake proceeds in the event loop, so a
    // test waits for `encrypted()` before it sends.
    explicit TestClient(quint16 port)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // This replaces the default list, so a certificate from a public authority would not be
        // accepted here.
        tls.setCaCertificates(QSslCertificate::fromPath(QStringLiteral(KAVRI_DEV_CA_FILE)));
        m_socket.setSslConfiguration(tls);
        // Bytes are gathered as they arrive, so the answer can still be read after the server has
        // closed. The lambda keeps `this`, so the client must not move in memory; its socket
        // member already rules out copying.
        QObject::connect(&m_socket, &QSslSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        // The certificate is checked against this host name as well as the authority, so a numeric
        // address in its place could fail the handshake.
        m_socket.connectToHostEncrypted(u"localhost"_s, port);
    }

    bool encrypted() const { return m_socket.isEncrypted(); }
    // Also true after a failed connection, which is why the tests wait for `encrypted()` first.
    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    void send(const QByteArray &request) { m_socket.write(request); }
    // Everything the server wrote so far.
    QByteArray received() const { return m_received; }

private:
    QSslSocket m_socket;
    QByteArray m_received;
};

} // namespace

class HttpServerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<RequestParse>("result");
        QTest::newRow("GET") << QByteArray("GET /v1/me?x=1 HTTP/1.1\r\nHost: a\r\n\r\n") << RequestParse::Done;
        QTest::newRow("POST with its body")
            << QByteArray("POST /v1/devices HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}") << RequestParse::Done;
        QTest::newRow("head not over") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n") << RequestParse::Incomplete;
        // Five bytes are announced and two have come. Incomplete differs from Bad in that more
        // bytes could still complete the request.
        QTest::newRow("body not over") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n{}")
                                       << RequestParse::Incomplete;
        QTest::newRow("request line of two words") << QByteArray("GET /\r\n\r\n") << RequestParse::Bad;
        QTest::newRow("absolute target") << QByteArray("GET https://a/ HTTP/1.1\r\n\r\n") << RequestParse::Bad;
        // As a URL reference this would name `v1` as the host and leave only `/me` as the path.
        QTest::newRow("target of two slashes") << QByteArray("GET //v1/me HTTP/1.1\r\n\r\n") << RequestParse::Bad;
        QTest::newRow("not HTTP") << QByteArray("GET / SPDY/3\r\n\r\n") << RequestParse::Bad;
        QTest::newRow("header without a colon") << QByteArray("GET / HTTP/1.1\r\nHost\r\n\r\n") << RequestParse::Bad;
        // Chunked coding is refused in requests, although responses can be sent that way, as
        // `framing_data` shows.
        QTest::newRow("chunked body") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                      << RequestParse::Bad;
        QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n")
                                         << RequestParse::Bad;
        // The blank line never comes. Without a bound on the head this would stay Incomplete, and
        // the buffer could grow for as long as the client kept sending.
        QTest::newRow("endless head") << "GET / HTTP/1.1\r\nX: " + QByteArray(40 * 1024, 'x') << RequestParse::TooLarge;
        // 1048577 is 1024 × 1024 + 1. The announced length alone is enough to refuse, before a
        // byte of the body arrives.
        QTest::newRow("body over 1 MiB") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n")
                                         << RequestParse::TooLarge;
    }

    void parse()
    {
        QFETCH(QByteArray, buffer);
        HttpRequest request;
        // QTEST fetches the expected value from the `result` column itself, so that column has no
        // QFETCH.
        QTEST(kavri::parseHttpRequest(buffer, request), "result");
    }

    void parsedRequestParts()
    {
        HttpRequest request;
        // `trailing` lies past the two announced bytes. Taken into the body it would make
        // `{}trailing`, which is not JSON, and the last check would fail. The session cookie
        // stands second, so the lookup has to split the list.
        QCOMPARE(kavri::parseHttpRequest("POST /v1/devices?fresh=1 HTTP/1.1\r\nContent-Length: 2\r\n"
                                         "Cookie: a=1; session=s-2\r\n\r\n{}trailing",
                                         request),
                 RequestParse::Done);
        QCOMPARE(request.method, u"POST"_s);
        QCOMPARE(request.path, u"/v1/devices"_s);
        QCOMPARE(request.query.queryItemValue(u"fresh"_s), u"1"_s);
        QCOMPARE(request.cookie(u"session"_s), std::optional<QString>(u"s-2"_s));
        QCOMPARE(request.jsonBody(), std::optional<QJsonObject>(QJsonObject{}));
    }

    void framing_data()
    {
        QTest::addColumn<HttpResponse::Framing>("framing");
        QTest::addColumn<QByteArray>("wire");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        QTest::newRow("length") << HttpResponse::Framing::Length << head + "Content-Length: 10\r\n\r\n192.0.2.7\n";
        // The ten bytes of the body go out as 4 + 4 + 2, each piece after a line with its length,
        // and a chunk of length 0 marks the end.
        QTest::newRow("chunked") << HttpResponse::Framing::Chunked
                                 << head +
                "Transfer-Encoding: chunked\r\n\r\n4\r\n192.\r\n4\r\n0.2.\r\n2\r\n7\n\r\n0\r\n\r\n";
        // With neither a length nor chunks, the closing of the connection is the only sign that
        // the body is over.
        QTest::newRow("until close") << HttpResponse::Framing::UntilClose << head + "\r\n192.0.2.7\n";
    }

    void framing()
    {
        QFETCH(HttpResponse::Framing, framing);
        HttpResponse response;
        response.addHeader("Content-Type", "text/plain");
        response.body = "192.0.2.7\n";
        response.framing = framing;
        QTEST(response.serialize(), "wire");
    }

    void answersOverTls()
    {
        // Declared before the server because the handler writes to it by reference. It stays empty
        // unless the handler runs.
        std::optional<HttpRequest> seen;
        HttpServer server(kavri::serverTls(kavri::developmentCertificateFile(), kavri::developmentKeyFile()),
                          [&seen](const HttpRequest &request) {
                              seen = request;
                              return HttpResponse::json({{u"path"_s, request.path}});
                          });
        // The spy has to exist before the client connects, or it would miss the signal.
        QSignalSpy connected(&server, &HttpServer::connected);
        // Port 0 lets the system pick a free port, so parallel runs do not collide;
        // `server.port()` tells which one it was.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        TestClient client(server.port());
        QTRY_VERIFY(client.encrypted());
        client.send("GET /v1/me HTTP/1.1\r\nHost: localhost\r\n\r\n");
        // The server closes after answering, so from here on the answer is whole and its end can
        // be checked.
        QTRY_VERIFY(client.closed());
        const QByteArray answer = client.received();
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
        QVERIFY(answer.endsWith("{\"path\":\"/v1/me\"}"));
        QVERIFY(seen);
        QCOMPARE(seen->peer, QHostAddress(u"127.0.0.1"_s));
        QCOMPARE(connected.size(), 1);
        QCOMPARE(connected.first().first().value<QHostAddress>(), QHostAddress(u"127.0.0.1"_s));
    }

    void malformedRequestGetsAnError()
    {
        HttpServer server(kavri::serverTls(kavri::developmentCertificateFile(), kavri::developmentKeyFile()),
                          [](const HttpRequest &) { return HttpResponse::json({}); });
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        TestClient client(server.port());
        QTRY_VERIFY(client.encrypted());
        // The blank line finishes the head, so the parser can refuse the request instead of
        // waiting for more.
        client.send("HELLO\r\n\r\n");
        QTRY_VERIFY(client.closed());
        QVERIFY(client.received().startsWith("HTTP/1.1 400 Bad Request\r\n"));
    }

    void silentHandlerHoldsTheConnection()
    {
        // An empty optional from the handler means no answer: the server keeps the connection open
        // and counts it in `heldConnections()`.
        HttpServer server(kavri::serverTls(kavri::developmentCertificateFile(), kavri::developmentKeyFile()),
                          [](const HttpRequest &) { return std::optional<HttpResponse>(); });
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        TestClient client(server.port());
        QTRY_VERIFY(client.encrypted());
        client.send("GET / HTTP/1.1\r\n\r\n");
        // Waiting for the count proves that the request reached the handler. Checked right after
        // sending, an empty `received()` would prove nothing.
        QTRY_COMPARE(server.heldConnections(), 1);
        QVERIFY(client.received().isEmpty());
    }

    void unusableKeyIsASentence()
    {
        // The certificate file exists but does not hold the private key that is asked for; the
        // second case fails on a certificate path that does not exist.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            kavri::serverTls(kavri::developmentCertificateFile(), kavri::developmentCertificateFile()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 kavri::serverTls(u"/nonexistent.pem"_s, kavri::developmentKeyFile()));
    }
};

QTEST_GUILESS_MAIN(HttpServerTest)
#include "http_server_test.moc"
