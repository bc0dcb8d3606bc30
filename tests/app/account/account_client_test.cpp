/*
 * Drives AccountClient against a local account service and a storage helper, and checks both what
 * the caller gets and what is left behind. A test usually sets a scenario that shapes the
 * service's answer, runs the client's task to its end with awaitTask(), and then looks at the
 * service's request log, the token the client holds or the token in storage. One service fixture
 * lasts for the whole run, while init() gives every test a new data folder and client. Tests that
 * need other time limits, another helper folder or another origin build their own client, since
 * these are fixed at construction.
 */
#include "account/account_client.h"
#include "account_service_fixture.h"
#include "await.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTcpServer>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kavri::AccountClient;
using kavri::AccountError;
using kavri::test::AccountServiceFixture;
using kavri::test::awaitTask;
using kavri::test::TempFolder;

namespace {

const QString email = u"ana@example.test"_s;

kavri::PlatformContext platformWithData(const QString &dataHome,
                                        const QString &executableDir = kavri::test::runtimeDir())
{
    // The data folder is changed in a copy of the environment, so the test process keeps its own.
    // The executable folder is where the client finds the storage helper, which is how the tests
    // below put a fake one, or none, in its place.
    kavri::PlatformContext platform;
    platform.os = kavri::OperatingSystem::Linux;
    platform.environment = QProcessEnvironment::systemEnvironment();
    platform.environment.insert(u"XDG_DATA_HOME"_s, dataHome);
    platform.executableDir = executableDir;
    return platform;
}

QJsonObject lastRequest(const AccountServiceFixture &service)
{
    // Without a request this gives an empty object, so that comparing a field fails in the test
    // instead of last() being called on an empty array.
    const QJsonArray requests = service.requests();
    return requests.isEmpty() ? QJsonObject{} : requests.last().toObject();
}

// Builds a scenario for one operation: “me” with a status of 401 becomes {"endpoints": {"me":
// {"status": 401}}}.
QJsonObject endpoint(const QString &operation, const QJsonObject &override)
{
    return {{u"endpoints"_s, QJsonObject{{operation, override}}}};
}

// A helper that answers with fixed bytes, standing in for a broken storage helper.
void writeFakeHelper(const TempFolder &folder, const QByteArray &script)
{
    QFile helper(folder.filePath(u"account-store"_s));
    QVERIFY(helper.open(QIODevice::WriteOnly));
    // The script first reads its input to the end, so the client can hand over its whole request
    // before the fake answers or dies.
    helper.write("#!/bin/sh\ncat > /dev/null\n" + script);
    // Closed before it is run: Linux refuses to execute a file that is still open for writing.
    helper.close();
    helper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

// Lets the limits be a column of timeOutAndDropASilentService_data(). The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(AccountClient::Limits)

class AccountClientTest : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the client goes before the data folder and the
    // service it works with.
    std::unique_ptr<AccountServiceFixture> m_service;
    std::unique_ptr<TempFolder> m_data;
    std::unique_ptr<AccountClient> m_client;

    // Signs in by one-time code in two requests and returns the token the client then holds. The
    // spaces around the code are there for signInCapturesAndSavesTheSession(), which checks that
    // they reach the service. Errors pass through to the caller, which
    // logOutWhenTheSessionCannotBeSaved() needs.
    QString signIn(AccountClient &client)
    {
        const QJsonObject challenge =
            awaitTask(client.request(u"/v1/auth/otp/request"_s, QJsonObject{{u"email"_s, email}}));
        awaitTask(client.request(u"/v1/auth/otp/verify"_s,
                                 QJsonObject{{u"challenge_id"_s, challenge.value(u"challenge_id"_s)},
                                             {u"code"_s, u" "_s + m_service->codeFor(email) + u" "_s}}));
        return client.token();
    }
    // Asks the helper for the stored token, which can differ from the one in client.token(); tests
    // compare the two to see whether a session was saved. Nothing stored gives an empty string.
    QString savedToken(AccountClient &client)
    {
        return awaitTask(client.store(u"Load"_s)).value(u"token"_s).toString();
    }

private Q_SLOTS:
    void initTestCase() { m_service = std::make_unique<AccountServiceFixture>(); }
    void init()
    {
        // Qt Test runs init() before each test function and before each data row. Tests leave
        // their scenarios in place and count on this reset to clear them.
        m_service->reset();
        m_data = std::make_unique<TempFolder>();
        m_client = std::make_unique<AccountClient>(platformWithData(m_data->path()), m_service->origin());
    }

    void signInCapturesAndSavesTheSession()
    {
        const QString token = signIn(*m_client);
        QVERIFY(!token.isEmpty());
        QCOMPARE(savedToken(*m_client), token);

        // Reading the saved token went to the helper and not to the service, so the last request
        // in the log is still the verify.
        const QJsonObject verify = lastRequest(*m_service);
        QCOMPARE(verify.value(u"origin"_s).toString(), m_service->origin());
        QCOMPARE(verify.value(u"x_corvane_request"_s).toString(), u"web"_s);
        QCOMPARE(verify.value(u"x_corvane_client"_s).toString(), u"windows"_s);
        QCOMPARE(verify.value(u"content_type"_s).toString(), u"application/json; charset=utf-8"_s);
        // The code and the two spaces added by signIn() make 8 characters; a client that trimmed
        // the code would send 6.
        QCOMPARE(verify.value(u"body"_s).toObject().value(u"code"_s).toString().size(), 8); // sent as given

        // The captured token must also work: the service answers for the signed-in account, and a
        // session_id in its log shows that the cookie was sent.
        const QJsonObject me = awaitTask(m_client->request(u"/v1/me"_s));
        QCOMPARE(me.value(u"account"_s).toObject().value(u"email"_s).toString(), email);
        QVERIFY(lastRequest(*m_service).value(u"session_id"_s).isString());
    }

    void chooseTheMethod_data()
    {
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("sent");
        // An empty method column means that the caller names no method, so the client has to
        // choose one by whether there is a body.
        QTest::newRow("no body") << false << QString() << u"GET"_s;
        QTest::newRow("body") << true << QString() << u"POST"_s;
        QTest::newRow("DELETE without body") << false << u"DELETE"_s << u"DELETE"_s;
        QTest::newRow("PUT with body") << true << u"PUT"_s << u"PUT"_s;
    }
    void chooseTheMethod()
    {
        QFETCH(bool, withBody);
        QFETCH(QString, method);
        QFETCH(QString, sent);
        const auto body = withBody ? std::optional(QJsonObject{{u"a"_s, 1}}) : std::nullopt;
        const auto chosen = method.isEmpty() ? std::nullopt : std::optional(method);
        // The path is one the service does not know, so the request fails in every row; it is
        // logged all the same, and the log is what the test is about.
        QVERIFY_THROWS_EXCEPTION(AccountError, awaitTask(m_client->request(u"/v1/nothing-here"_s, body, chosen)));
        const QJsonObject logged = lastRequest(*m_service);
        QCOMPARE(logged.value(u"method"_s).toString(), sent);
        // The content type must be there exactly when a body is, whatever the method.
        QCOMPARE(logged.value(u"content_type"_s).isNull(), !withBody);
    }

    void sendTheCookieOnlyWhenSignedIn()
    {
        QVERIFY_THROWS_EXCEPTION(AccountError, awaitTask(m_client->request(u"/v1/me"_s)));
        QVERIFY(!lastRequest(*m_service).value(u"has_cookie_header"_s).toBool());
        // This token comes straight from the service fixture, so the client gets a session without
        // having sent a sign-in request.
        m_client->setToken(m_service->signIn(email));
        awaitTask(m_client->request(u"/v1/me"_s));
        QVERIFY(lastRequest(*m_service).value(u"session_id"_s).isString());
    }

    void failWithTheServiceError_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::newRow("401 with error") << QJsonObject{{u"status"_s, 401}, {u"error"_s, u"Session over."_s}}
                                        << u"Session over."_s << 401;
        // Without a usable “error” the client falls back on its general sentence; an explicit null
        // in the next row counts as no error text.
        QTest::newRow("401 empty object") << QJsonObject{{u"status"_s, 401}} << u"Account request failed."_s << 401;
        QTest::newRow("error null") << QJsonObject{{u"status"_s, 500}, {u"body"_s, u"{\"error\":null}"_s}}
                                    << u"Account request failed."_s << 500;
        // A value that is not text is shown as text: the number 42 becomes the message “42”.
        QTest::newRow("error not text") << QJsonObject{{u"status"_s, 409}, {u"body"_s, u"{\"error\":42}"_s}} << u"42"_s
                                        << 409;
        // The body is a sound object here, so the status alone must make the request fail, even
        // though 201 is in HTTP's success range.
        QTest::newRow("201 is not success")
            << QJsonObject{{u"status"_s, 201}, {u"body"_s, u"{}"_s}} << u"Account request failed."_s << 201;
    }
    void failWithTheServiceError()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, message);
        QFETCH(int, status);
        m_service->scenario(endpoint(u"me"_s, answer));
        // Caught by hand because the test has to look at the message and the status, not just at
        // the type of the exception.
        try {
            awaitTask(m_client->request(u"/v1/me"_s));
            QFAIL("the request succeeded");
        } catch (const AccountError &error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(error.status(), std::optional(status));
        }
    }

    // The body is decoded before the status is looked at, for every answer.
    void rejectBodiesThatAreNotObjects_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("typeError");
        // The flag separates two kinds of failure: valid JSON that is not an object is a
        // TypeError, while bytes that cannot be decoded as UTF-8 or JSON are a FormatError.
        QTest::newRow("200 array") << QJsonObject{{u"body"_s, u"[1,2]"_s}} << true;
        QTest::newRow("200 not JSON") << QJsonObject{{u"body"_s, u"<html>"_s}} << false;
        QTest::newRow("200 empty") << QJsonObject{{u"body"_s, u""_s}} << false;
        // The byte 0xFF does not occur in UTF-8. It travels to the fixture as base64 because a
        // JSON scenario cannot hold it as text.
        QTest::newRow("200 malformed UTF-8")
            << QJsonObject{{u"body_base64"_s, QString::fromLatin1(QByteArray("{\"a\":\"\xff\"}").toBase64())}} << false;
        // With status 500 the decoding error still wins; compare “error null” above, where the
        // same status with an object body gives an AccountError.
        QTest::newRow("500 not JSON") << QJsonObject{{u"status"_s, 500}, {u"body"_s, u"oops"_s}} << false;
    }
    void rejectBodiesThatAreNotObjects()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, typeError);
        m_service->scenario(endpoint(u"me"_s, answer));
        if (typeError)
            QVERIFY_THROWS_EXCEPTION(kavri::TypeError, awaitTask(m_client->request(u"/v1/me"_s)));
        else
            QVERIFY_THROWS_EXCEPTION(kavri::FormatError, awaitTask(m_client->request(u"/v1/me"_s)));
    }

    void ignoreAnEmptySessionCookie()
    {
        const QString token = signIn(*m_client);
        // An empty value with Max-Age=0 is how a server deletes a cookie. The client must take it
        // neither as a new token nor as a sign-out, in memory and in storage alike.
        m_service->scenario(
            endpoint(u"me"_s, {{u"set_cookies"_s, QJsonArray{u"corvane_session=; Path=/; Max-Age=0"_s}}}));
        awaitTask(m_client->request(u"/v1/me"_s));
        QCOMPARE(m_client->token(), token);
        QCOMPARE(savedToken(*m_client), token);
    }

    void saveARenewedSessionBeforeCompleting()
    {
        const QString first = signIn(*m_client);
        m_service->scenario({{u"renew_sessions"_s, true}});
        awaitTask(m_client->request(u"/v1/gateways"_s));
        QVERIFY(m_client->token() != first);
        // Read as soon as the request has ended, so the new token has to be in storage by then.
        // The request after it shows that the service accepts the renewed token.
        QCOMPARE(savedToken(*m_client), m_client->token());
        awaitTask(m_client->request(u"/v1/me"_s));
    }

    void saveCookiesInTheOrderReceived()
    {
        signIn(*m_client);
        // Two session cookies with a foreign one between them: the later one must win both in
        // memory and in storage. Saving them out of order would leave “first” in storage while the
        // client holds “second”.
        m_service->scenario(endpoint(u"me"_s,
                                     {{u"set_cookies"_s,
                                       QJsonArray{u"corvane_session=first; Path=/"_s, u"other=x; Path=/"_s,
                                                  u"corvane_session=second; Path=/"_s}}}));
        awaitTask(m_client->request(u"/v1/me"_s));
        QCOMPARE(m_client->token(), u"second"_s);
        QCOMPARE(savedToken(*m_client), u"second"_s);
    }

    void logOutWhenTheSessionCannotBeSaved()
    {
        // A data folder below a plain file: the helper cannot create its store.
        QFile blocker(m_data->filePath(u"file"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AccountClient client(platformWithData(m_data->filePath(u"file/data"_s)), m_service->origin());
        try {
            signIn(client);
            QFAIL("signing in succeeded without a saved session");
        } catch (const AccountError &error) {
            QCOMPARE(error.message(), u"Protected storage is unavailable. Retry this action."_s);
            // No status, because the failure arose on this machine and not in an answer of the
            // service.
            QCOMPARE(error.status(), std::nullopt);
        }
        // When the error reaches the caller, the client has already asked the service to end the
        // new session and has dropped the token. The logout needs the token for its cookie, so the
        // token may be forgotten only once that request is made.
        QCOMPARE(client.token(), QString());
        const QJsonObject logout = lastRequest(*m_service);
        QCOMPARE(logout.value(u"operation"_s).toString(), u"logout"_s);
        QCOMPARE(logout.value(u"body"_s).toObject(), QJsonObject{});
        QVERIFY(logout.value(u"session_id"_s).isString()); // sent with the new session's cookie
    }

    void timeOutAndDropASilentService_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<AccountClient::Limits>("limits");
        // The phase that hangs has the short limit; the other one would outlast the watchdog.
        QTest::newRow("no answer") << QJsonObject{{u"silent"_s, true}} << AccountClient::Limits{5s, 300ms, 30s};
        QTest::newRow("body stops half way") << QJsonObject{{u"stall_body"_s, true}, {u"body"_s, u"{\"account\":{}}"_s}}
                                             << AccountClient::Limits{5s, 30s, 300ms};
    }
    void timeOutAndDropASilentService()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(AccountClient::Limits, limits);
        m_service->scenario(endpoint(u"me"_s, answer));
        AccountClient client(platformWithData(m_data->path()), m_service->origin(), limits);
        // The 5 s given to awaitTask() is the watchdog: a client that applied the 30 s limit to
        // the hanging phase would fail here instead of holding up the run.
        QVERIFY_THROWS_EXCEPTION(kavri::TimeoutError, awaitTask(client.request(u"/v1/me"_s), "the request", 5s));
        // A time-out must also close the connection, not just end the wait; the service sees the
        // closing a little later, hence the polling.
        kavri::test::waitUntil([&] { return m_service->heldConnections() == 0; }, "the silent connection to close");
    }

    // The model may go away while a request runs; the request then ends without touching it.
    void outliveAClientThatIsGone()
    {
        m_client->setToken(m_service->signIn(email));
        // The delay keeps the request under way while the client is destroyed, and the renewal
        // gives the answer a new token that a careless ending would save.
        m_service->scenario(
            {{u"renew_sessions"_s, true}, {u"endpoints"_s, QJsonObject{{u"me"_s, QJsonObject{{u"delay_ms"_s, 200}}}}}});
        auto client = std::make_unique<AccountClient>(platformWithData(m_data->path()), m_service->origin());
        client->setToken(m_client->token());
        QCoro::Task<QJsonObject> running = client->request(u"/v1/me"_s);
        // The order matters: the task is started, its client destroyed, and only then is the task
        // awaited. It is moved into awaitTask() because a QCoro task cannot be copied.
        client.reset();
        QVERIFY_THROWS_EXCEPTION(AccountError, awaitTask(std::move(running)));
        // Read through the other client, which shares the data folder. It counts on setToken() not
        // writing to storage.
        QCOMPARE(savedToken(*m_client), QString()); // nothing was saved for the client that is gone
    }

    void notFollowARedirect()
    {
        // The target is a real path on the same origin, so following it would show up as a second
        // operation in the log. The check after the catch proves that “me” was the last one asked.
        m_service->scenario(endpoint(u"me"_s, {{u"redirect"_s, m_service->origin() + u"/v1/gateways"_s}}));
        try {
            awaitTask(m_client->request(u"/v1/me"_s));
            QFAIL("the redirect was followed");
        } catch (const AccountError &error) {
            QCOMPARE(error.status(), std::optional(302));
        }
        QCOMPARE(lastRequest(*m_service).value(u"operation"_s).toString(), u"me"_s);
    }

    void ignoreProxiesOfTheEnvironment()
    {
        const QByteArray deadProxy = "http://127.0.0.1:9";
        const QList<QByteArray> variables{"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"};
        for (const QByteArray &variable : variables)
            qputenv(variable.constData(), deadProxy);
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, 9));
        // A guard, because a failing check returns from the test early; the dead proxy would
        // otherwise stay in force for the tests that follow.
        const auto restore = qScopeGuard([&] {
            for (const QByteArray &variable : variables)
                qunsetenv(variable.constData());
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
            QNetworkProxyFactory::setUseSystemConfiguration(false);
        });
        m_client->setToken(m_service->signIn(email));
        // Success is the proof here: a request sent through the dead proxy could not reach the
        // service.
        const QJsonObject me = awaitTask(m_client->request(u"/v1/me"_s));
        QCOMPARE(me.value(u"account"_s).toObject().value(u"email"_s).toString(), email);
    }

    void reportAnUnreachableService_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("connection refused") << false;
        QTest::newRow("no TLS handshake in time") << true;
    }
    void reportAnUnreachableService()
    {
        QFETCH(bool, listening);
        QTcpServer mute; // accepts and then says nothing
        // Port 0 lets the system pick a free port. Closing the server after the number is read
        // leaves an address that refuses connections.
        QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
        const quint16 port = mute.serverPort();
        if (!listening)
            mute.close();
        // The first limit, 300 ms, also covers the TLS handshake. In the listening row TCP
        // connects but no handshake answer comes, and the client must report this as an
        // unreachable service, not as the TimeoutError that the later phases give.
        AccountClient client(platformWithData(m_data->path()), u"https://127.0.0.1:%1"_s.arg(port), {300ms, 10s, 5s});
        try {
            awaitTask(client.request(u"/v1/me"_s));
            QFAIL("the request succeeded");
        } catch (const AccountError &error) {
            QCOMPARE(error.message(), u"The account service is unavailable. Check your connection and try again."_s);
            QCOMPARE(error.status(), std::nullopt);
        }
    }

    void passATlsFailureOnUnchanged()
    {
        // The authority's own certificate names neither localhost nor 127.0.0.1.
        const QString devtrust = QFileInfo(kavri::test::developmentCaFile()).absolutePath();
        // The service presents the authority's certificate as its own, so the connection gets as
        // far as the handshake and fails on the name.
        AccountServiceFixture misnamed({u"--cert"_s, devtrust + u"/ca.pem"_s, u"--key"_s, devtrust + u"/ca.key"_s});
        AccountClient client(platformWithData(m_data->path()), misnamed.origin());
        // Handlers are tried from top to bottom, so the three wrong kinds stand ahead of the
        // general kavri::Error, where the expected failure arrives.
        try {
            awaitTask(client.request(u"/v1/me"_s));
            QFAIL("the request succeeded");
        } catch (const kavri::AccountError &) {
            QFAIL("a TLS failure was reported as the service being unavailable");
        } catch (const kavri::SocketError &) {
            QFAIL("a TLS failure was reported as a connection failure");
        } catch (const kavri::TimeoutError &) {
            QFAIL("a TLS failure was reported as a time-out");
        } catch (const kavri::Error &error) {
            QVERIFY2(error.message().contains(u"secure connection"_s), qPrintable(error.message()));
        }
    }

    // A body without end is given up at the 1 MiB bound, long before any time limit, and its
    // connection is closed at once.
    void abortAnEndlessBodyAtItsBound()
    {
        m_service->scenario(endpoint(u"me"_s, {{u"endless_body"_s, true}}));
        // The 20 s watchdog below is shorter than the 60 s allowed for the body, so only the size
        // bound can end this request in time.
        AccountClient client(platformWithData(m_data->path()), m_service->origin(), {5s, 30s, 60s});
        try {
            awaitTask(client.request(u"/v1/me"_s), "the endless request", 20s);
            QFAIL("the request succeeded");
        } catch (const kavri::TimeoutError &) {
            QFAIL("the body was read until the time limit");
        } catch (const kavri::Error &error) {
            QCOMPARE(error.message(), u"The account service’s answer is unusable: the response body is too long."_s);
        }
        kavri::test::waitUntil([&] { return m_service->heldConnections() == 0; }, "the endless connection to close");
    }

    // A request the service reads and drops unanswered fails at once and is never sent again.
    void sendADroppedRequestOnce_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withBody");
        // The GET row matters because HTTP allows a client library to repeat such a request by
        // itself when the connection closes without an answer. The operation is the service's name
        // for the path beside it.
        QTest::newRow("GET") << u"me"_s << u"/v1/me"_s << false;
        QTest::newRow("POST") << u"otp_request"_s << u"/v1/auth/otp/request"_s << true;
    }
    void sendADroppedRequestOnce()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(bool, withBody);
        m_service->scenario(endpoint(operation, {{u"drop"_s, true}}));
        // Empties the log so that the count at the end is that of this request alone.
        m_service->clearRequests();
        const auto body = withBody ? std::optional(QJsonObject{{u"email"_s, email}}) : std::nullopt;
        try {
            awaitTask(m_client->request(path, body));
            QFAIL("the request succeeded");
        } catch (const AccountError &error) {
            QCOMPARE(error.message(), u"The account service is unavailable. Check your connection and try again."_s);
        }
        QTest::qWait(200); // time for any resend to arrive
        QCOMPARE(m_service->requests().size(), 1);
    }

    void runEveryStorageAction()
    {
        AccountClient &client = *m_client;
        // The steps build on each other in one data folder, so their order counts. An empty store
        // answers Load with an empty token, while LoadBypass and LoadApplications further down
        // answer with an empty object.
        QCOMPARE(awaitTask(client.store(u"Load"_s)), QJsonObject({{u"token"_s, u""_s}}));
        QCOMPARE(awaitTask(client.store(u"Save"_s, u"session-1"_s)), QJsonObject{});
        QCOMPARE(savedToken(client), u"session-1"_s);
        QCOMPARE(awaitTask(client.store(u"Clear"_s)), QJsonObject{});
        QCOMPARE(savedToken(client), QString());

        // The first PublicKey for an account has no earlier key to return, yet gives one of 32
        // bytes; asking again must give the same key. NewKey replaces it, and PublicKey then
        // returns the replacement.
        const QString key = awaitTask(client.store(u"PublicKey"_s, u"acc_1"_s)).value(u"public_key"_s).toString();
        QCOMPARE(QByteArray::fromBase64(key.toLatin1()).size(), 32);
        QCOMPARE(awaitTask(client.store(u"PublicKey"_s, u"acc_1"_s)).value(u"public_key"_s).toString(), key);
        const QString renewed = awaitTask(client.store(u"NewKey"_s, u"acc_1"_s)).value(u"public_key"_s).toString();
        QVERIFY(renewed != key);
        QCOMPARE(awaitTask(client.store(u"PublicKey"_s, u"acc_1"_s)).value(u"public_key"_s).toString(), renewed);

        // The account's earlier public key fills the gateway field because it is at hand and well
        // formed; it need not belong to a gateway.
        const QJsonObject assignment{{u"status"_s, u"authorized"_s},           {u"account_id"_s, u"acc_1"_s},
                                     {u"address"_s, u"127.77.0.2/32"_s},       {u"endpoint"_s, u"203.0.113.10:51820"_s},
                                     {u"gateway_public_key"_s, key},           {u"allowed_ips"_s, u"0.0.0.0/0"_s},
                                     {u"bypass_networks"_s, u"192.0.2.0/24"_s}};
        const QString path =
            awaitTask(client.store(u"Prepare"_s, QString::fromUtf8(QJsonDocument(assignment).toJson())))
                .value(u"path"_s)
                .toString();
        QFile profile(path);
        QVERIFY(profile.open(QIODevice::ReadOnly));
        QVERIFY(profile.readAll().contains("Endpoint = 203.0.113.10:51820\n"));
        struct stat status
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        // The mask keeps the permission bits and drops the file type. They must be exactly 0600,
        // since the profile holds a private key and other users may not read it.
        QCOMPARE(status.st_mode & 07777, 0600u);

        QCOMPARE(awaitTask(client.store(u"LoadBypass"_s)), QJsonObject{});
        awaitTask(client.store(u"SaveBypass"_s, u"192.0.2.0/24,198.51.100.0/24"_s));
        QCOMPARE(awaitTask(client.store(u"LoadBypass"_s)),
                 QJsonObject({{u"networks"_s, u"192.0.2.0/24,198.51.100.0/24"_s}}));
        QCOMPARE(awaitTask(client.store(u"LoadApplications"_s)), QJsonObject{});
        // The selection is passed as opaque text, and the test asks only that it come back
        // unchanged.
        awaitTask(client.store(u"SaveApplications"_s, u"eyJlbmFibGVkIjp0cnVlLCJwYXRocyI6W119"_s));
        QCOMPARE(awaitTask(client.store(u"LoadApplications"_s)),
                 QJsonObject({{u"selection"_s, u"eyJlbmFibGVkIjp0cnVlLCJwYXRocyI6W119"_s}}));
        // The list depends on the machine the test runs on, so just its shape is checked.
        QVERIFY(awaitTask(client.store(u"ListInstalledApps"_s)).value(u"apps"_s).isArray());
    }

    void reportHelperFailures_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("failure");
        // The output is a valid object, so the exit code alone has to make the action fail. The
        // second column names the exception expected: AccountError, TypeError or FormatError.
        QTest::newRow("exit code") << QByteArray("echo '{}'; exit 3\n") << u"account"_s;
        QTest::newRow("killed") << QByteArray("kill -9 $$\n") << u"account"_s;
        QTest::newRow("not an object") << QByteArray("echo '[]'\n") << u"type"_s;
        QTest::newRow("not JSON") << QByteArray("echo 'token'\n") << u"format"_s;
        // The doubled backslash leaves \377 for the shell's printf, which writes it as the single
        // byte 0xFF.
        QTest::newRow("malformed UTF-8") << QByteArray("printf '{\"token\":\"\\377\"}'\n") << u"format"_s;
    }
    void reportHelperFailures()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, failure);
        TempFolder folder;
        writeFakeHelper(folder, script);
        AccountClient client(platformWithData(m_data->path(), folder.path()), m_service->origin());
        try {
            awaitTask(client.store(u"Load"_s));
            QFAIL("the action succeeded");
        } catch (const AccountError &error) {
            // Each handler compares its own kind with the expected one, so a wrong exception type
            // fails with both names in the report.
            QCOMPARE(failure, u"account"_s);
            QCOMPARE(error.message(), u"Protected storage is unavailable. Retry this action."_s);
        } catch (const kavri::TypeError &) {
            QCOMPARE(failure, u"type"_s);
        } catch (const kavri::FormatError &) {
            QCOMPARE(failure, u"format"_s);
        }
    }

    void stopAHelperThatFloodsItsOutput()
    {
        TempFolder folder;
        // The script notes its process id beside itself and then uses exec, so that yes keeps this
        // id. Without exec the id would be that of the shell, and the check at the end would say
        // nothing about yes.
        writeFakeHelper(folder, "echo $$ > \"$(dirname \"$0\")/pid\"\nexec yes '{}'\n");
        AccountClient client(platformWithData(m_data->path(), folder.path()), m_service->origin());
        try {
            // The output has no end, so an action that waited for the helper to finish would run
            // into the 10 s watchdog.
            awaitTask(client.store(u"Load"_s), "the flooded action", 10s);
            QFAIL("the action succeeded");
        } catch (const kavri::FormatError &error) {
            QCOMPARE(error.message(), u"The storage helper’s answer is larger than 1 MiB."_s);
        }
        QFile pidFile(folder.filePath(u"pid"_s));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        // Signal 0 sends nothing and just asks whether the process exists. A killed process that
        // has not been reaped still exists, so -1 needs both steps done.
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), -1); // killed at the bound and reaped, not left writing
    }

    void reportAMissingHelper()
    {
        TempFolder empty;
        // The helper folder exists but is empty. The message differs from that of a helper that
        // ran and failed, because trying again would not help here.
        AccountClient client(platformWithData(m_data->path(), empty.path()), m_service->origin());
        try {
            awaitTask(client.store(u"Load"_s));
            QFAIL("the action succeeded");
        } catch (const AccountError &error) {
            QCOMPARE(error.message(), u"Install the latest Kavri VPN build to use protected account storage."_s);
        }
    }
};

// Runs with a QCoreApplication: the network and process work needs an event loop, but no display.
QTEST_GUILESS_MAIN(AccountClientTest)
#include "account_client_test.moc"
