/*
 * Answers the public account requests on top of AccountWorld, which holds the data. operationOf
 * turns method, path and body into an operation name; handle takes that name, checks the request
 * header, the body and the session in that order, and passes the work on with the caller it
 * resolved. Requesting and verifying a code come before the session check because they are how a
 * session starts. Devices are looked up under the caller's account id, so an id of another account
 * is answered like an unknown one.
 */
#include "account_api.h"

#include "protocol/wireguard_key.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kavri::service {

namespace {

const QString sessionEndedText = u"Your session has ended. Sign in again."_s;
const QString notRegisteredText = u"This device is not registered."_s;

// Returns the part of the path between prefix and suffix, or an empty string when the path does
// not fit or that part holds another slash. "/v1/connections/con_1/end" gives "con_1".
QString pathArgument(const QString &path, const QString &prefix, const QString &suffix = {})
{
    // The size check catches prefix and suffix sharing a slash: "/v1/connections/end" matches
    // both, but its 19 characters are fewer than the 16 + 4 needed, and without the check the
    // length passed to mid would be negative.
    if (!path.startsWith(prefix) || !path.endsWith(suffix) || path.size() <= prefix.size() + suffix.size())
        return {};
    const QString argument = path.mid(prefix.size(), path.size() - prefix.size() - suffix.size());
    return argument.contains(u'/') ? QString() : argument;
}

} // namespace

QString AccountApi::operationOf(const HttpRequest &request)
{
    const QString &path = request.path;
    const QString &method = request.method;
    if (method == u"POST"_s && path == u"/v1/auth/otp/request"_s)
        return u"otp_request"_s;
    if (method == u"POST"_s && path == u"/v1/auth/otp/verify"_s)
        return u"otp_verify"_s;
    if (method == u"POST"_s && path == u"/v1/auth/logout"_s)
        return u"logout"_s;
    if (method == u"GET"_s && path == u"/v1/me"_s)
        return u"me"_s;
    // Other methods on this path give an empty name, which handle answers with 404 rather than
    // 405.
    if (path == u"/v1/devices"_s)
        return method == u"GET"_s ? u"devices"_s : method == u"POST"_s ? u"register_device"_s : QString();
    if (method == u"DELETE"_s && !pathArgument(path, u"/v1/devices/"_s).isEmpty())
        return u"revoke_device"_s;
    if (method == u"GET"_s && path == u"/v1/usage"_s)
        return u"usage"_s;
    if (method == u"GET"_s && path == u"/v1/gateways"_s)
        return u"gateways"_s;
    if (method == u"POST"_s && path == u"/v1/connections"_s) {
        // A body that is not a JSON object counts as empty here and yields "current_connection";
        // handle then refuses it with 400, because that operation needs a body.
        const QJsonObject body = request.jsonBody().value_or(QJsonObject{});
        // "switch" is looked at before "region" because both switch steps also carry a region and
        // would otherwise be taken for "connect".
        const QString switching = body.value(u"switch"_s).toString();
        if (switching == u"preview"_s)
            return u"switch_preview"_s;
        if (switching == u"commit"_s)
            return u"switch_commit"_s;
        return body.contains(u"region"_s) ? u"connect"_s : u"current_connection"_s;
    }
    if (method == u"POST"_s && !pathArgument(path, u"/v1/connections/"_s, u"/end"_s).isEmpty())
        return u"end_connection"_s;
    return {};
}

// An empty token makes the header that deletes the cookie, since Max-Age=0 expires it at once.
// Otherwise the cookie lasts 2592000 seconds, which is 30 days. Path and name must be the same in
// both cases, or the browser would keep the old cookie beside the new one.
QByteArray AccountApi::sessionCookieHeader(const QString &token)
{
    const QByteArray lifetime = token.isEmpty() ? "0" : "2592000";
    return sessionCookie + '=' + token.toLatin1() + "; Path=/; Max-Age=" + lifetime +
        "; Secure; HttpOnly; SameSite=Strict";
}

std::optional<QJsonObject> AccountApi::sessionOf(const HttpRequest &request)
{
    const auto token = request.cookie(QString::fromLatin1(sessionCookie));
    if (!token || token->isEmpty())
        return std::nullopt;
    // The null second argument asks for a lookup without renewal. A renewal here would retire the
    // token while the new one had no response to travel in.
    return m_world.resolveSession(*token, nullptr);
}

HttpResponse AccountApi::handle(const QString &operation, const HttpRequest &request)
{
    if (operation.isEmpty())
        return HttpResponse::error(404, u"There is no such endpoint."_s);
    // Browsers cannot add this header across sites, so state changes require it.
    if (request.method != u"GET"_s && request.header("x-corvane-request") != "web")
        return HttpResponse::error(403, u"This request is not allowed."_s);
    const auto body = request.jsonBody();
    // The three excluded operations take their argument from the path or the cookie. The remaining
    // POST operations dereference `body` further down, so a new one that does so must not be added
    // to the exclusions.
    const bool needsBody = operation != u"logout"_s && operation != u"revoke_device"_s &&
        operation != u"end_connection"_s && request.method == u"POST"_s;
    if (needsBody && !body)
        return HttpResponse::error(400, u"The request body must be a JSON object."_s);

    // These two run without a session, so they must stay above the 401 below; otherwise nobody
    // could sign in.
    if (operation == u"otp_request"_s)
        return requestCode(*body);
    if (operation == u"otp_verify"_s)
        return verifyCode(*body);

    const auto token = request.cookie(QString::fromLatin1(sessionCookie));
    std::optional<QString> renewed;
    // This call may retire the presented token and put its successor into `renewed`. From then on
    // the old token has a limited life, so the successor has to reach the client with this
    // response.
    const auto session = token && !token->isEmpty() ? m_world.resolveSession(*token, &renewed) : std::nullopt;
    if (!session)
        return HttpResponse::error(401, sessionEndedText);
    const Caller caller{*session, m_world.account(session->value(u"account_id"_s).toString())};

    // The lambda lets each branch return its own response while the renewed cookie is still added
    // in one place, to error answers as well.
    HttpResponse response = [&] {
        if (operation == u"logout"_s)
            return logout(caller);
        if (operation == u"me"_s)
            return me(caller);
        if (operation == u"devices"_s)
            return devices(caller);
        if (operation == u"register_device"_s)
            return registerDevice(caller, *body);
        if (operation == u"revoke_device"_s)
            return revokeDevice(caller, pathArgument(request.path, u"/v1/devices/"_s));
        if (operation == u"usage"_s)
            return usage(caller, request);
        if (operation == u"gateways"_s)
            return gateways();
        if (operation == u"end_connection"_s)
            return endConnection(caller, pathArgument(request.path, u"/v1/connections/"_s, u"/end"_s));
        // What is left are the four operations on /v1/connections: "current_connection",
        // "connect", "switch_preview" and "switch_commit". A new operation name needs its own
        // branch above, or it lands here.
        return connection(operation, caller, *body);
    }();
    // Logout already sends the deleting cookie; a renewed one added after it would put a token of
    // the ended session back into the browser.
    if (renewed && operation != u"logout"_s)
        response.addHeader("Set-Cookie", sessionCookieHeader(*renewed));
    return response;
}

HttpResponse AccountApi::requestCode(const QJsonObject &body)
{
    static const QRegularExpression address(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    const QString email = body.value(u"email"_s).toString().trimmed();
    if (email.size() > 254 || !address.match(email).hasMatch())
        return HttpResponse::error(400, u"Enter a valid e-mail address."_s);
    // The answer is the same whether or not an account exists for the address; accounts are
    // created in verifyCode, after the code was accepted.
    return HttpResponse::json({{u"challenge_id"_s, m_world.requestCode(email)}, {u"sent_to"_s, email}});
}

HttpResponse AccountApi::verifyCode(const QJsonObject &body)
{
    QString email;
    // checkCode uses up the challenge when it accepts, so the same code cannot be verified twice.
    // It fills `email` in that case alone, which is why the address is used only after the switch.
    switch (m_world.checkCode(body.value(u"challenge_id"_s).toString(), body.value(u"code"_s).toString().trimmed(),
                              email)) {
    case AccountWorld::CodeCheck::Invalid:
        return HttpResponse::error(400, u"This code is no longer valid. Request a new one."_s);
    case AccountWorld::CodeCheck::Wrong:
        return HttpResponse::error(400, u"That code is not right. Check the e-mail and try again."_s);
    case AccountWorld::CodeCheck::Accepted:
        break;
    }
    // The first sign-in with an address creates its account here.
    const QJsonObject account = m_world.accountForEmail(email);
    const QString token = m_world.startSession(account.value(u"id"_s).toString());
    HttpResponse response = HttpResponse::json(
        {{u"account"_s, QJsonObject{{u"id"_s, account.value(u"id"_s)}, {u"email"_s, account.value(u"email"_s)}}}});
    response.addHeader("Set-Cookie", sessionCookieHeader(token));
    return response;
}

HttpResponse AccountApi::logout(const Caller &caller)
{
    // Ending the session rather than one token also stops a retired token that is still in its
    // grace time, because resolveSession checks the session behind the token.
    m_world.endSession(caller.session.value(u"id"_s).toString());
    HttpResponse response = HttpResponse::json({});
    response.addHeader("Set-Cookie", sessionCookieHeader({}));
    return response;
}

HttpResponse AccountApi::me(const Caller &caller)
{
    return HttpResponse::json({{u"account"_s,
                                QJsonObject{{u"id"_s, caller.account.value(u"id"_s)},
                                            {u"email"_s, caller.account.value(u"email"_s)},
                                            {u"plan"_s, caller.account.value(u"plan"_s)}}}});
}

HttpResponse AccountApi::devices(const Caller &caller)
{
    return HttpResponse::json({{u"devices"_s, m_world.devicesOf(caller.account.value(u"id"_s).toString())}});
}

// Registers a key for the caller, or renames the device that already has it. The key identifies
// the device: a known active key gives back its existing entry, a removed one is refused, and only
// a new one counts against the limit.
HttpResponse AccountApi::registerDevice(const Caller &caller, const QJsonObject &body)
{
    const QString accountId = caller.account.value(u"id"_s).toString();
    const QString publicKey = body.value(u"public_key"_s).toString();
    if (!isWireGuardKey(publicKey))
        return HttpResponse::error(400, u"The device key is malformed."_s);
    // Trimmed before it is cut, so leading spaces do not use up the 100 code units; a name of
    // spaces alone becomes the default.
    QString name = body.value(u"name"_s).toString().trimmed().left(100);
    if (name.isEmpty())
        name = u"Unnamed device"_s;

    int registered = 0;
    for (const QJsonValue &value : m_world.devicesOf(accountId)) {
        const QJsonObject listed = value.toObject();
        const bool revoked = !listed.value(u"revoked_at"_s).isNull();
        if (listed.value(u"public_key"_s).toString() == publicKey) {
            // Revoked devices stay in the list, which is what makes a removed key recognisable.
            if (revoked)
                return HttpResponse::error(403, u"This device key was removed. Make a new key to register again."_s);
            // `listed` has five public fields only. Storing it back would drop the owner, region
            // and usage counters, so the full record is fetched and changed. The lookup finds it
            // because the id was just listed for the same account.
            QJsonObject device = *m_world.device(accountId, listed.value(u"id"_s).toString());
            device.insert(u"name"_s, name);
            m_world.putDevice(device);
            return HttpResponse::json({{u"device"_s, listed}});
        }
        registered += revoked ? 0 : 1;
    }
    // Revoked devices were not counted: with a limit of 3, two active devices and one revoked give
    // 2, and the new one is accepted. Known keys returned from the loop already, so they work at
    // the limit too.
    if (registered >= m_world.options().deviceLimit)
        return HttpResponse::error(403, u"Device limit reached for this plan."_s);
    const QJsonObject device = m_world.newDevice(accountId, name, publicKey);
    m_world.putDevice(device);
    // Built field by field to match the entries of devicesOf, which keeps the account id and the
    // counters out of the answer.
    return HttpResponse::json({{u"device"_s,
                                QJsonObject{{u"id"_s, device.value(u"id"_s)},
                                            {u"name"_s, name},
                                            {u"public_key"_s, publicKey},
                                            {u"created_at"_s, device.value(u"created_at"_s)},
                                            {u"revoked_at"_s, QJsonValue::Null}}}});
}

HttpResponse AccountApi::revokeDevice(const Caller &caller, const QString &deviceId)
{
    // This lookup is the ownership check: AccountWorld::revokeDevice takes a device id alone and
    // would revoke a device of another account.
    if (!m_world.device(caller.account.value(u"id"_s).toString(), deviceId))
        return HttpResponse::error(404, notRegisteredText);
    m_world.revokeDevice(deviceId);
    return HttpResponse::json({});
}

HttpResponse AccountApi::usage(const Caller &caller, const HttpRequest &request)
{
    const QJsonObject &account = caller.account;
    QJsonObject answer{
        {u"account"_s,
         QJsonObject{{u"plan"_s, account.value(u"plan"_s)},
                     {u"used"_s, account.value(u"used"_s)},
                     {u"allowance"_s, account.value(u"allowance"_s)},
                     {u"expires"_s, account.value(u"expires"_s)}}},
        {u"reported_at"_s, double(m_world.now())},
        {u"stale"_s, false},
    };
    // The device part is added on request. Its "expires" is the account's, since devices have no
    // expiry of their own, while "used" and "allowance" are the device's.
    if (request.query.hasQueryItem(u"device_id"_s)) {
        const auto device =
            m_world.device(account.value(u"id"_s).toString(), request.query.queryItemValue(u"device_id"_s));
        if (!device)
            return HttpResponse::error(404, notRegisteredText);
        answer.insert(u"device"_s,
                      QJsonObject{{u"id"_s, device->value(u"id"_s)},
                                  {u"status"_s, m_world.deviceStatus(*device)},
                                  {u"region"_s, device->value(u"region"_s)},
                                  {u"expires"_s, account.value(u"expires"_s)},
                                  {u"used"_s, device->value(u"used"_s)},
                                  {u"allowance"_s, device->value(u"allowance"_s)}});
    }
    return HttpResponse::json(answer);
}

// Unavailable gateways are listed too, with their state, so a client can show them; connection
// refuses them with 409.
HttpResponse AccountApi::gateways()
{
    QJsonArray list;
    for (const Gateway &gateway : m_world.gateways())
        list.append(QJsonObject{{u"id"_s, gateway.id},
                                {u"name"_s, gateway.name},
                                {u"available"_s, gateway.available},
                                {u"state"_s, gateway.state}});
    return HttpResponse::json({{u"switch_supported"_s, m_world.options().switchSupported}, {u"gateways"_s, list}});
}

// Serves the four connection operations in stages: the device must be the caller's and active,
// then the running assignment can be reported, then the region must name an available gateway.
// Connect and preview end by making an assignment once enough polls came in; commit takes the one
// the preview left.
HttpResponse AccountApi::connection(const QString &operation, const Caller &caller, const QJsonObject &body)
{
    const auto device = m_world.device(caller.account.value(u"id"_s).toString(), body.value(u"device_id"_s).toString());
    if (!device)
        return HttpResponse::error(404, notRegisteredText);
    const QString deviceId = device->value(u"id"_s).toString();
    const QString status = m_world.deviceStatus(*device);
    // The status applies to "current_connection" as well, so a device that ran out of data gets
    // 403 even while an assignment is recorded for it.
    if (status == u"revoked"_s)
        return HttpResponse::error(403, u"This device has been removed."_s);
    if (status == u"expired"_s)
        return HttpResponse::error(403, u"Your VPN access has expired."_s);
    if (status == u"exhausted"_s)
        return HttpResponse::error(403, u"Your data allowance is exhausted."_s);

    const auto running = m_world.runningAssignment(deviceId);
    // Answered before the region is looked up, because this request carries none and would get
    // 404.
    if (operation == u"current_connection"_s)
        return HttpResponse::json(running.value_or(QJsonObject{{u"status"_s, u"none"_s}}));

    const QString region = body.value(u"region"_s).toString();
    const Gateway *gateway = m_world.gateway(region);
    if (!gateway)
        return HttpResponse::error(404, u"There is no such location."_s);
    if (!gateway->available)
        return HttpResponse::error(409, u"This location is unavailable right now."_s);

    // The suffix gives the prepared assignment a slot of its own in the same map. No device has
    // such an id, so storing it leaves the device's region as it is.
    const QString previewKey = deviceId + u"#preview"_s;
    if (operation == u"switch_commit"_s) {
        const auto preview = m_world.runningAssignment(previewKey);
        // A preview for Frankfurt cannot be committed as Singapore: the region has to be the one
        // prepared.
        if (!preview || preview->value(u"region"_s).toString() != region)
            return HttpResponse::error(409, u"No switch to this location is prepared."_s);
        QJsonObject record = *preview;
        record.insert(u"status"_s, u"authorized"_s);
        m_world.setRunningAssignment(deviceId, record);
        // The stored record says "authorized", so later status requests report a normal
        // connection; only this answer says "switching".
        record.insert(u"status"_s, u"switching"_s);
        return HttpResponse::json(record);
    }
    if (operation == u"switch_preview"_s) {
        if (!m_world.options().switchSupported)
            return HttpResponse::error(409, u"Live switching is not available."_s);
        if (!running)
            return HttpResponse::error(409, u"There is no connection to switch."_s);
    }
    const bool preview = operation == u"switch_preview"_s;
    // Step and region are part of the key, so polls for one region do not bring another closer to
    // ready.
    const QString pollKey = deviceId + (preview ? u"#preview#"_s : u"#connect#"_s) + region;
    if (!m_world.pollReady(pollKey))
        return HttpResponse::json({{u"status"_s, preview ? u"preparing"_s : u"pending"_s},
                                   {u"region"_s, region},
                                   {u"device_id"_s, deviceId}});
    m_world.forgetPolls(pollKey);
    const QJsonObject record =
        m_world.makeAssignment(*device, *gateway, preview ? u"ready_to_switch"_s : u"authorized"_s);
    // A preview waits beside the running assignment until it is committed.
    m_world.setRunningAssignment(preview ? previewKey : deviceId, record);
    return HttpResponse::json(record);
}

HttpResponse AccountApi::endConnection(const Caller &caller, const QString &sessionId)
{
    // The account id keeps a caller from ending another account's connection. The record is
    // removed on success, so a repeated request gets 404.
    if (!m_world.endAssignment(caller.account.value(u"id"_s).toString(), sessionId))
        return HttpResponse::error(404, u"This connection has already ended."_s);
    return HttpResponse::json({});
}

} // namespace kavri::service
