/*
 * Sends JSON requests to the account service and keeps the session token in step with the storage
 * helper. `request` runs one exchange, puts each session cookie of the answer into `m_token` and
 * has `store` save it before the answer is returned; if the save fails, it attempts a logout and
 * drops the token. `store` runs one helper process per action, feeds it through standard input and
 * decodes what it prints. These coroutines copy what they need from the client before they first
 * wait.
 */
#include "account/account_client.h"

#include "account/single_https_exchange.h"
#include "account/strict_json.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QProcess>

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

const QString requestFailedText = u"Account request failed."_s;
const QString helperFloodText = u"The storage helper’s answer is larger than 1 MiB."_s;

// No answer of the storage helper comes near this; one past it is not an answer.
constexpr qsizetype maxHelperOutput = 1024 * 1024;

class ClientClosed : public AccountError
{
public:
    ClientClosed() : AccountError(u"The account client was closed."_s) {}
};

} // namespace

AccountClient::AccountClient(PlatformContext platform, QString origin, Limits limits)
    : m_platform(std::move(platform)), m_origin(std::move(origin)), m_limits(limits)
{}

QCoro::Task<QJsonObject> AccountClient::request(QString path, std::optional<QJsonObject> body,
                                                std::optional<QString> method)
{
    // `m_alive` holds the only strong reference, so this one expires with the client. After a
    // wait, members may be touched only once it has been checked.
    const std::weak_ptr<int> alive = m_alive;
    const QString origin = m_origin;
    const Limits limits = m_limits;
    // A path alone gives GET, a path with a body gives POST, and an explicit method wins over
    // both.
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
            // `co_await` is not allowed inside a catch block, so the failure is carried out of it
            // and the logout is awaited below.
            saveFailure = std::current_exception();
        }
        if (!saveFailure)
            continue;
        // A session we cannot keep must not stay open on the service. Whether that logout works
        // or not, the user is signed out here and learns why the save failed.
        try {
            // Goes through `exchange`, not `request`, so cookies in the logout answer are not
            // saved in turn.
            co_await exchange(origin + u"/v1/auth/logout"_s, origin, limits, session, QJsonObject{}, u"POST"_s);
        } catch (...) {}
        if (!alive.expired())
            m_token.clear();
        std::rethrow_exception(saveFailure);
    }
    co_return answer.body;
}

QCoro::Task<AccountClient::Answer> AccountClient::exchange(QString url, QString origin, Limits limits, QString token,
                                                           std::optional<QJsonObject> body, QString method)
{
    HttpsRequest request{QUrl(url), method.toUtf8(), {}, {}};
    request.headers = {{"Origin", origin.toUtf8()}, {"X-Corvane-Request", "web"}, {"X-Corvane-Client", "windows"}};
    if (!token.isEmpty())
        request.headers.append({QByteArray("Cookie"), sessionCookieName.toUtf8() + "=" + token.toUtf8()});
    if (body) {
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    const HttpsAnswer reply = co_await sendOnce(std::move(request), {limits.connect, limits.head, limits.body});

    Answer answer;
    // Decoded before the status is looked at: a body that is not a JSON object fails here even
    // when the status is an error.
    answer.body = decodeJsonObject(reply.body, u"The account service’s answer"_s);
    if (reply.status != 200) {
        const QJsonValue error = answer.body.value(u"error"_s);
        const bool hasText = !error.isUndefined() && !error.isNull();
        throw AccountError(hasText ? jsonValueText(error) : requestFailedText, reply.status);
    }
    for (const QByteArray &line : reply.setCookies) {
        for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(line)) {
            // A cookie with an empty value is skipped, so it neither replaces nor clears the
            // token.
            if (cookie.name() == sessionCookieName.toUtf8() && !cookie.value().isEmpty())
                answer.sessionCookies.append(QString::fromUtf8(cookie.value()));
        }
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

    // Declared before the helper, whose last signals may still add to it.
    QByteArray output;
    bool overflowed = false;
    QProcess helper;
    helper.setProcessEnvironment(platform.environment);
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.setProgram(command.program);
    helper.setArguments(command.arguments);
    // Read as it comes, so that a helper that writes without end is stopped at the bound.
    QObject::connect(&helper, &QProcess::readyReadStandardOutput, [&] {
        output += helper.readAllStandardOutput();
        // Exactly 1048576 bytes still pass; one more kills the helper. The flag keeps later
        // signals from killing it again.
        if (output.size() > maxHelperOutput && !overflowed) {
            overflowed = true;
            helper.kill();
        }
    });
    if (!co_await qCoro(helper).start(QIODevice::ReadWrite, std::chrono::milliseconds(-1)))
        throw AccountError(storageFailedText);
    helper.write(input.toUtf8());
    // Closes the helper's input once the pending bytes are written, so a helper that reads to the
    // end of its input can go on.
    helper.closeWriteChannel();
    // A helper that has already exited will not emit `finished` again, and waiting for it would
    // hang.
    if (helper.state() != QProcess::NotRunning)
        co_await qCoro(&helper, &QProcess::finished);
    output += helper.readAllStandardOutput();
    // Tested before the exit status, because a killed helper also counts as crashed and would be
    // reported as unavailable storage.
    if (overflowed)
        throw FormatError(helperFloodText);
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        throw AccountError(storageFailedText);
    co_return decodeJsonObject(output, u"The storage helper’s answer"_s);
}

} // namespace kavri
