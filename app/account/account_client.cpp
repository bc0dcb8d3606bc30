#include "account/account_client.h"

#include "account/reply_deadlines.h"
#include "account/strict_json.h"
#include "core/tls.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

const QString unavailableText = u"The account service is unavailable. Check your connection and try again."_s;
const QString requestFailedText = u"Account request failed."_s;

// Failures below HTTP: the service could not be reached or dropped the connection before answering.
bool isUnreachable(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

bool isTransportError(QNetworkReply::NetworkError error)
{
    return error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

class ClientClosed : public AccountError
{
public:
    ClientClosed() : AccountError(u"The account client was closed."_s) {}
};

} // namespace

AccountClient::AccountClient(PlatformContext platform, QString origin, Limits limits)
    : m_platform(std::move(platform)), m_origin(std::move(origin)), m_limits(limits)
{
}

QCoro::Task<QJsonObject> AccountClient::request(QString path, std::optional<QJsonObject> body,
                                                std::optional<QString> method)
{
    const std::weak_ptr<int> alive = m_alive;
    const QString origin = m_origin;
    const Limits limits = m_limits;
    const QString verb = method.value_or(body ? u"POST"_s : u"GET"_s);
    const Answer answer = co_await exchange(origin + path, origin, limits, m_token, body, verb);
    for (const QString &session : answer.sessionCookies) {
        if (alive.expired())
            throw ClientClosed();
        m_token = session;
        std::exception_ptr saveFailure;
        try {
            co_await store(u"Save"_s, session);
        } catch (...) {
            saveFailure = std::current_exception();
        }
        if (!saveFailure)
            continue;
        // A session we cannot keep must not stay open on the service. Whether that logout works
        // or not, the user is signed out here and learns why the save failed.
        try {
            co_await exchange(origin + u"/v1/auth/logout"_s, origin, limits, session, QJsonObject{}, u"POST"_s);
        } catch (...) {
        }
        if (!alive.expired())
            m_token.clear();
        std::rethrow_exception(saveFailure);
    }
    co_return answer.body;
}

QCoro::Task<AccountClient::Answer> AccountClient::exchange(QString url, QString origin, Limits limits, QString token,
                                                           std::optional<QJsonObject> body, QString method)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest request{QUrl(url)};
    request.setSslConfiguration(clientTlsConfiguration());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Origin", origin.toUtf8());
    request.setRawHeader("X-Corvane-Request", "web");
    request.setRawHeader("X-Corvane-Client", "windows");
    if (!token.isEmpty()) {
        const QList<QNetworkCookie> cookies{QNetworkCookie(sessionCookieName.toUtf8(), token.toUtf8())};
        request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    }
    QByteArray payload;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json; charset=utf-8"_s);
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }

    // Declared after the manager, so the reply goes first; deleting it abandons whatever is still open.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method.toUtf8(), payload));
    ReplyDeadlines deadlines(reply.get(), limits.connect, limits.head, limits.body);
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);

    if (const auto phase = deadlines.expired()) {
        if (*phase == ReplyDeadlines::Phase::Connect)
            throw AccountError(unavailableText);
        throw TimeoutError(u"The account service did not answer in time."_s);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (isUnreachable(reply->error()))
            throw AccountError(unavailableText);
        throw SocketError(reply->errorString());
    }
    if (isTransportError(reply->error()))
        throw SocketError(reply->errorString());

    Answer answer;
    answer.body = decodeJsonObject(reply->readAll(), u"The account service’s answer"_s);
    if (status.toInt() != 200) {
        const QJsonValue error = answer.body.value(u"error"_s);
        const bool hasText = !error.isUndefined() && !error.isNull();
        throw AccountError(hasText ? jsonValueText(error) : requestFailedText, status.toInt());
    }
    const auto cookies = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
    for (const QNetworkCookie &cookie : cookies) {
        if (cookie.name() == sessionCookieName.toUtf8() && !cookie.value().isEmpty())
            answer.sessionCookies.append(QString::fromUtf8(cookie.value()));
    }
    co_return answer;
}

QCoro::Task<QJsonObject> AccountClient::store(QString action, QString input)
{
    const PlatformContext platform = m_platform;
    if (!QFileInfo::exists(storageHelperPath(platform)))
        throw AccountError(platformText(platform.os, PlatformText::StorageHelperMissing));
    const CommandLine command = storageHelperCommand(platform, action);
    const QString storageFailedText = platformText(platform.os, PlatformText::StorageUnavailable);

    QProcess helper;
    helper.setProcessEnvironment(platform.environment);
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.setProgram(command.program);
    helper.setArguments(command.arguments);
    if (!co_await qCoro(helper).start(QIODevice::ReadWrite, std::chrono::milliseconds(-1)))
        throw AccountError(storageFailedText);
    helper.write(input.toUtf8());
    helper.closeWriteChannel();
    if (helper.state() != QProcess::NotRunning)
        co_await qCoro(&helper, &QProcess::finished);
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        throw AccountError(storageFailedText);
    co_return decodeJsonObject(helper.readAllStandardOutput(), u"The storage helper’s answer"_s);
}

} // namespace kavri
