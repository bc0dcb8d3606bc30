/*
 * Starts the account service as a child process and speaks HTTPS with it for the tests. The
 * constructor launches the process and takes the origin from the line it prints; all later calls
 * build their addresses on that origin. Requests go through send, which turns the reply into a
 * RawAnswer whatever its status; control adds the demand for status 200 and unpacks the JSON, and
 * the small helpers pick one field from that. Signing in chains an ordinary request, a control
 * that reads the code, and a second ordinary request.
 */
#include "account_service_fixture.h"

#include "test_paths.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kavri::test {

QJsonObject RawAnswer::json() const
{
    return QJsonDocument::fromJson(body).object();
}

std::optional<QString> RawAnswer::sessionCookie() const
{
    // The lookup relies on send storing header names in lower case; an answer without the header
    // gives an empty list.
    for (const QByteArray &cookie : headers.value("set-cookie")) {
        // The name and its equals sign take 16 bytes, so "corvane_session=abc; Path=/" has its
        // semicolon at 19 and yields the 3 bytes "abc".
        if (cookie.startsWith("corvane_session="))
            return QString::fromLatin1(cookie.mid(16, cookie.indexOf(';') - 16));
    }
    return std::nullopt;
}

AccountServiceFixture::AccountServiceFixture(const QStringList &extraArguments, bool devControls,
                                             const QString &stateDir)
{
    // Port 0 lets the system pick a free port, so the real one is known only from the service's
    // output.
    QStringList arguments{u"--port"_s, u"0"_s, u"--state"_s, stateDir.isEmpty() ? m_state.path() : stateDir};
    if (devControls)
        arguments.append(u"--dev-controls"_s);
    m_process =
        std::make_unique<ServiceProcess>(runtimeDir() + u"/kavri-account-service"_s, arguments + extraArguments);
    // The captured origin has no trailing slash, so paths passed to send must begin with one.
    const auto match = m_process->waitForLine(QRegularExpression(u"^listening on (https://127\\.0\\.0\\.1:\\d+)$"_s));
    m_origin = match.captured(1);
}

RawAnswer AccountServiceFixture::send(const QString &method, const QString &path,
                                      const std::optional<QJsonObject> &body, const QString &token) const
{
    // A manager for each call keeps cookies and connections from carrying over; a session travels
    // only through the token.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request{QUrl(m_origin + path)};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The development authority joins the default ones, so the certificate is still verified.
    tls.addCaCertificates(QSslCertificate::fromPath(developmentCaFile()));
    request.setSslConfiguration(tls);
    // A redirect comes back as the answer itself, so a test can check its status and headers.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("X-Corvane-Request", "web");
    if (!token.isEmpty())
        request.setRawHeader("Cookie", "corvane_session=" + token.toLatin1());
    QByteArray payload;
    // No body means no content type and an empty payload, while an empty object is sent as "{}".
    if (body) {
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method.toLatin1(), payload));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    // Waiting on a reply that has already finished would miss its signal and last the full ten
    // seconds.
    if (!reply->isFinished())
        loop.exec();
    // Only a timeout throws here. An HTTP error counts as an answer, and a failed connection gives
    // status 0.
    if (!reply->isFinished())
        throw std::runtime_error("the account service did not answer " + path.toStdString());
    RawAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto &[name, value] : reply->rawHeaderPairs()) {
        // Qt joins repeated headers with newlines.
        for (const QByteArray &line : value.split('\n'))
            answer.headers[name.toLower()].append(line);
    }
    answer.body = reply->readAll();
    return answer;
}

QJsonObject AccountServiceFixture::control(const QString &method, const QString &path,
                                           const std::optional<QJsonObject> &body) const
{
    const RawAnswer answer = send(method, path, body);
    if (answer.status != 200)
        throw std::runtime_error(("development control " + path + " answered ").toStdString() +
                                 std::to_string(answer.status) + ": " + answer.body.toStdString());
    return answer.json();
}

void AccountServiceFixture::reset() const
{
    control(u"POST"_s, u"/dev/reset"_s, QJsonObject{});
}

void AccountServiceFixture::scenario(const QJsonObject &scenario) const
{
    control(u"POST"_s, u"/dev/scenario"_s, scenario);
}

QString AccountServiceFixture::codeFor(const QString &email) const
{
    // Encoding keeps a plus sign in the address from being read as a space: "a+b@c" becomes
    // "a%2Bb%40c".
    return control(u"GET"_s, u"/dev/codes?email="_s + QString::fromLatin1(QUrl::toPercentEncoding(email)))
        .value(u"code"_s)
        .toString();
}

QJsonArray AccountServiceFixture::requests() const
{
    return control(u"GET"_s, u"/dev/requests"_s).value(u"requests"_s).toArray();
}

void AccountServiceFixture::clearRequests() const
{
    control(u"DELETE"_s, u"/dev/requests"_s);
}

int AccountServiceFixture::heldConnections() const
{
    return control(u"GET"_s, u"/dev/stats"_s).value(u"held_connections"_s).toInt();
}

QString AccountServiceFixture::signIn(const QString &email) const
{
    const RawAnswer challenge = send(u"POST"_s, u"/v1/auth/otp/request"_s, QJsonObject{{u"email"_s, email}});
    const QString challengeId = challenge.json().value(u"challenge_id"_s).toString();
    // The code exists only after the first request, so the order matters. A refused first request
    // is not checked there and shows up here.
    const RawAnswer verified = send(u"POST"_s, u"/v1/auth/otp/verify"_s,
                                    QJsonObject{{u"challenge_id"_s, challengeId}, {u"code"_s, codeFor(email)}});
    const auto token = verified.sessionCookie();
    if (verified.status != 200 || !token)
        throw std::runtime_error("signing in failed: " + verified.body.toStdString());
    return *token;
}

} // namespace kavri::test
