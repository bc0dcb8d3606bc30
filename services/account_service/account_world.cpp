/*
 * Holds the service's state and the rules on it: accounts, sessions, tokens, devices and
 * assignments as JSON objects keyed by id, plus sign-in challenges and poll counts that live in
 * memory only. Records are changed by copying them out, editing the copy and inserting it again,
 * and most changes end in save, which writes the whole state. Changes to the set of devices also
 * end in publishPeers, so the tunnel side follows. Times are Unix seconds taken from now.
 */
#include "account_world.h"

#include "peers_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace kavri::service {

namespace {

constexpr qint64 codeLifetime = 600;
constexpr int codeAttempts = 5;
// Requests already sent with the old cookie when a token is renewed still resolve during this
// time.
constexpr qint64 renewedTokenGrace = 60;
constexpr qint64 assignmentLifetime = 24 * 3600;
constexpr qint64 accountLifetime = 30 * 24 * 3600;
constexpr double gibibyte = 1024.0 * 1024.0 * 1024.0;

// Gives two hex digits per byte, so randomHex(8) makes 16 characters. The system generator draws
// from the operating system's secure random source.
QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toHex());
}

// The 32 random bytes become 43 characters. The URL alphabet without padding contains no character
// that is special in a cookie, so the token is used there unquoted.
QString randomToken()
{
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A stable X25519-sized public key per gateway, so profiles stay the same between runs.
QString gatewayKey(const QString &id)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(("kavri gateway " + id).toUtf8(), QCryptographicHash::Sha256).toBase64());
}

QList<Gateway> configuredGateways(const ServiceOptions &options)
{
    const auto make = [&options](QString id, QString name, QString address, bool available, QString state) {
        const QString endpoint = options.gatewayEndpoints.value(id, address + u":51820"_s);
        const QString key = options.gatewayPublicKeys.value(id, gatewayKey(id));
        const QString tunnelAddress = options.gatewayTunnelAddresses.value(id, options.tunnelAddress);
        return Gateway{id,  std::move(name), std::move(address), endpoint, available, std::move(state),
                       key, tunnelAddress};
    };
    return {
        make(u"ap-southeast-1"_s, u"Singapore"_s, u"203.0.113.10"_s, true, u"online"_s),
        make(u"eu-central-1"_s, u"Frankfurt"_s, u"203.0.113.20"_s, true, u"online"_s),
        make(u"us-east-1"_s, u"Virginia"_s, u"203.0.113.30"_s, true, u"online"_s),
        make(u"sa-east-1"_s, u"São Paulo"_s, u"203.0.113.40"_s, false, u"maintenance"_s),
    };
}

QList<GatewayInterface> gatewayInterfaces(const ServiceOptions &options, const QList<Gateway> &gateways)
{
    QList<GatewayInterface> interfaces;
    for (const Gateway &gateway : gateways) {
        const QString named = options.gatewayInterfaces.value(gateway.id);
        // The setting is split at its first slash: "a/b/c" gives "a" and "b/c", and without a
        // slash the second part is empty. Gateways without a setting get no interface.
        if (!named.isEmpty())
            interfaces.append({gateway.id, named.section(u'/', 0, 0), named.section(u'/', 1), gateway.tunnelAddress});
    }
    return interfaces;
}

} // namespace

QStringList AccountWorld::gatewayIds()
{
    QStringList ids;
    // Ids do not depend on the options, so default ones are enough and no world is needed.
    for (const Gateway &gateway : configuredGateways({}))
        ids.append(gateway.id);
    return ids;
}

// Each initialiser reads the members before it, so the declaration order in the class has to match
// this one.
AccountWorld::AccountWorld(ServiceOptions options)
    : m_options(std::move(options)),
      m_gateways(configuredGateways(m_options)),
      m_gatewayPeers(gatewayInterfaces(m_options, m_gateways))
{
    // Loading comes first; publishing before it would hand out an empty peer list and cut off the
    // devices already registered.
    load();
    publishPeers();
}

// Expiry checks and timestamps here use this clock, so changing the offset moves them together.
qint64 AccountWorld::now() const
{
    return QDateTime::currentSecsSinceEpoch() + m_clockOffset;
}

QString AccountWorld::requestCode(const QString &email)
{
    const QString challengeId = u"chl_"_s + randomHex(12);
    // Drawn from 0 to 999999 and padded to six digits: 42 becomes "000042".
    const QString code = u"%1"_s.arg(QRandomGenerator::system()->bounded(1'000'000), 6, 10, QChar(u'0'));
    m_challenges.insert(challengeId, {email, code, now() + codeLifetime});
    // Only the pointer to the latest challenge is replaced; an earlier one for the same address
    // can still be used until it expires.
    m_latestChallenge.insert(email, challengeId);
    // The development stand-in for the e-mail.
    std::printf("code for %s: %s\n", email.toUtf8().constData(), code.toUtf8().constData());
    std::fflush(stdout);
    return challengeId;
}

AccountWorld::CodeCheck AccountWorld::checkCode(const QString &challengeId, const QString &code, QString &email)
{
    auto found = m_challenges.find(challengeId);
    if (found == m_challenges.end() || found->expires < now())
        return CodeCheck::Invalid;
    if (found->code != code) {
        // Four wrong codes leave the challenge in place. The fifth is still answered with Wrong
        // but removes it, so a sixth try gets Invalid even with the right code.
        if (++found->attempts >= codeAttempts)
            m_challenges.erase(found);
        return CodeCheck::Wrong;
    }
    // Copied before the erase, which invalidates `found`.
    email = found->email;
    m_challenges.erase(found);
    return CodeCheck::Accepted;
}

std::optional<QPair<QString, QString>> AccountWorld::latestCode(const QString &email) const
{
    const QString challengeId = m_latestChallenge.value(email);
    const auto found = m_challenges.constFind(challengeId);
    // The latest id outlives its challenge, so after a used or removed code the lookup ends here.
    if (found == m_challenges.constEnd())
        return std::nullopt;
    return QPair<QString, QString>{found->code, challengeId};
}

QJsonObject AccountWorld::accountForEmail(const QString &email)
{
    for (const QJsonValue &value : std::as_const(m_accounts)) {
        if (value.toObject().value(u"email"_s).toString().compare(email, Qt::CaseInsensitive) == 0)
            return value.toObject();
    }
    const QJsonObject account{
        {u"id"_s, u"acc_"_s + randomHex(8)},
        {u"email"_s, email},
        {u"plan"_s, u"Plus"_s},
        {u"used"_s, 0},
        {u"allowance"_s, 50 * gibibyte},
        {u"expires"_s, double(now() + accountLifetime)},
    };
    m_accounts.insert(account.value(u"id"_s).toString(), account);
    save();
    return account;
}

QString AccountWorld::startSession(const QString &accountId)
{
    const QString sessionId = u"ses_"_s + randomHex(8);
    m_sessions.insert(
        sessionId,
        QJsonObject{
            {u"id"_s, sessionId}, {u"account_id"_s, accountId}, {u"issued_at"_s, double(now())}, {u"ended"_s, false}});
    const QString token = randomToken();
    // Only the hash is stored, so the plain token exists nowhere but in the returned value. A null
    // "valid_until" marks the current token of the session; a number marks a retired one.
    m_tokens.insert(tokenHash(token), QJsonObject{{u"session_id"_s, sessionId}, {u"valid_until"_s, QJsonValue::Null}});
    save();
    return token;
}

// Looks a token up by its hash and returns its session, or none when the token is unknown, past
// its grace or belongs to an ended session. With `renewedToken` given, a session old enough also
// gets a new token, which the caller must deliver; with null nothing changes.
std::optional<QJsonObject> AccountWorld::resolveSession(const QString &token, std::optional<QString> *renewedToken)
{
    const QJsonObject entry = m_tokens.value(tokenHash(token)).toObject();
    const QJsonValue validUntil = entry.value(u"valid_until"_s);
    if (entry.isEmpty() || (validUntil.isDouble() && qint64(validUntil.toDouble()) < now()))
        return std::nullopt;
    QJsonObject session = m_sessions.value(entry.value(u"session_id"_s).toString()).toObject();
    if (session.isEmpty() || session.value(u"ended"_s).toBool())
        return std::nullopt;
    // Only the current token of a session is renewed; a retired one lives out its grace.
    if (renewedToken && validUntil.isNull() &&
        now() - qint64(session.value(u"issued_at"_s).toDouble()) >= m_options.renewAfterSeconds) {
        QJsonObject retired = entry;
        retired.insert(u"valid_until"_s, double(now() + renewedTokenGrace));
        m_tokens.insert(tokenHash(token), retired);
        const QString fresh = randomToken();
        m_tokens.insert(tokenHash(fresh),
                        QJsonObject{{u"session_id"_s, session.value(u"id"_s)}, {u"valid_until"_s, QJsonValue::Null}});
        // Restarts the age of the session; otherwise the fresh token would be replaced again by
        // the next request.
        session.insert(u"issued_at"_s, double(now()));
        m_sessions.insert(session.value(u"id"_s).toString(), session);
        *renewedToken = fresh;
        save();
    }
    return session;
}

void AccountWorld::endSession(const QString &sessionId)
{
    QJsonObject session = m_sessions.value(sessionId).toObject();
    if (session.isEmpty())
        return;
    // The session is kept and marked, not removed; its tokens stay stored but stop resolving.
    session.insert(u"ended"_s, true);
    m_sessions.insert(sessionId, session);
    save();
}

void AccountWorld::endAllSessions()
{
    // keys() returns a separate list, so endSession can modify the map during the loop.
    for (const QString &id : m_sessions.keys())
        endSession(id);
}

void AccountWorld::makeSessionsDueForRenewal()
{
    for (const QString &id : m_sessions.keys()) {
        QJsonObject session = m_sessions.value(id).toObject();
        // Exactly the renewal age ago, which meets the ">=" in resolveSession on the next request.
        session.insert(u"issued_at"_s, double(now() - m_options.renewAfterSeconds));
        m_sessions.insert(id, session);
    }
}

QJsonArray AccountWorld::sessionsOf(const QString &accountId) const
{
    QJsonArray list;
    for (const QJsonValue &value : m_sessions) {
        if (value.toObject().value(u"account_id"_s).toString() == accountId)
            list.append(value);
    }
    return list;
}

QJsonArray AccountWorld::devicesOf(const QString &accountId) const
{
    QJsonArray list;
    for (const QJsonValue &value : m_devices) {
        const QJsonObject device = value.toObject();
        if (device.value(u"account_id"_s).toString() != accountId)
            continue;
        // A public excerpt without owner, region and counters. Revoked devices are included, which
        // registerDevice relies on to refuse their keys.
        list.append(QJsonObject{{u"id"_s, device.value(u"id"_s)},
                                {u"name"_s, device.value(u"name"_s)},
                                {u"public_key"_s, device.value(u"public_key"_s)},
                                {u"created_at"_s, device.value(u"created_at"_s)},
                                {u"revoked_at"_s, device.value(u"revoked_at"_s)}});
    }
    return list;
}

// Gives the same empty result for an unknown device and for one of another account, so callers use
// it as their ownership check.
std::optional<QJsonObject> AccountWorld::device(const QString &accountId, const QString &deviceId) const
{
    const QJsonObject device = m_devices.value(deviceId).toObject();
    if (device.isEmpty() || device.value(u"account_id"_s).toString() != accountId)
        return std::nullopt;
    return device;
}

void AccountWorld::putDevice(const QJsonObject &device)
{
    m_devices.insert(device.value(u"id"_s).toString(), device);
    save();
    // A new device's key has to reach the peer list, or the tunnel would not know it.
    publishPeers();
}

QString AccountWorld::deviceStatus(const QJsonObject &device) const
{
    const QJsonObject owner = account(device.value(u"account_id"_s).toString());
    // The order decides what is reported when several apply: revoked before expired before
    // exhausted.
    if (!device.value(u"revoked_at"_s).isNull())
        return u"revoked"_s;
    if (qint64(owner.value(u"expires"_s).toDouble()) <= now())
        return u"expired"_s;
    // Either limit is enough: a device that used its 10 GiB is exhausted although its account may
    // have 40 GiB left.
    if (device.value(u"used"_s).toDouble() >= device.value(u"allowance"_s).toDouble() ||
        owner.value(u"used"_s).toDouble() >= owner.value(u"allowance"_s).toDouble())
        return u"exhausted"_s;
    return u"active"_s;
}

// Only builds the record; it exists for the world once the caller passes it to putDevice.
QJsonObject AccountWorld::newDevice(const QString &accountId, const QString &name, const QString &publicKey) const
{
    return {
        {u"id"_s, u"dev_"_s + randomHex(8)},
        {u"account_id"_s, accountId},
        {u"name"_s, name},
        {u"public_key"_s, publicKey},
        {u"created_at"_s, double(now())},
        {u"revoked_at"_s, QJsonValue::Null},
        {u"region"_s, QJsonValue::Null},
        {u"used"_s, 0},
        {u"allowance"_s, 10 * gibibyte},
    };
}

void AccountWorld::revokeDevice(const QString &deviceId)
{
    QJsonObject device = m_devices.value(deviceId).toObject();
    if (device.isEmpty())
        return;
    // A second revocation keeps the first time. The record itself stays, so that its key remains
    // known as removed.
    if (device.value(u"revoked_at"_s).isNull())
        device.insert(u"revoked_at"_s, double(now()));
    m_devices.insert(deviceId, device);
    m_assignments.remove(deviceId);
    save();
    publishPeers();
}

void AccountWorld::exhaustAll()
{
    for (const QString &id : m_accounts.keys()) {
        QJsonObject account = m_accounts.value(id).toObject();
        // "used" equal to the allowance is enough, since deviceStatus compares with ">=".
        account.insert(u"used"_s, account.value(u"allowance"_s));
        m_accounts.insert(id, account);
    }
    for (const QString &id : m_devices.keys()) {
        QJsonObject device = m_devices.value(id).toObject();
        device.insert(u"used"_s, device.value(u"allowance"_s));
        m_devices.insert(id, device);
    }
    save();
}

void AccountWorld::expireAll()
{
    for (const QString &id : m_accounts.keys()) {
        QJsonObject account = m_accounts.value(id).toObject();
        account.insert(u"expires"_s, double(now() - 1));
        m_accounts.insert(id, account);
    }
    save();
}

// The pointer refers into m_gateways, so it must not be kept beyond a change of that list; null
// means an unknown id.
const Gateway *AccountWorld::gateway(const QString &id) const
{
    for (const Gateway &gateway : m_gateways) {
        if (gateway.id == id)
            return &gateway;
    }
    return nullptr;
}

// Builds an assignment under a new session id without storing it; setRunningAssignment does that.
QJsonObject AccountWorld::makeAssignment(const QJsonObject &device, const Gateway &gateway, const QString &status) const
{
    const QJsonObject owner = account(device.value(u"account_id"_s).toString());
    // An assignment does not outlast its account: with three hours left on the account it gets
    // three hours, not 24.
    const qint64 expires = std::min(now() + assignmentLifetime, qint64(owner.value(u"expires"_s).toDouble()));
    QJsonObject record{
        {u"status"_s, status},
        {u"region"_s, gateway.id},
        {u"device_id"_s, device.value(u"id"_s)},
        {u"session_id"_s, u"con_"_s + randomHex(8)},
        {u"address"_s, gateway.tunnelAddress + u"/32"_s},
        {u"endpoint"_s, gateway.endpoint},
        {u"expires"_s, double(expires)},
        {u"gateway_public_key"_s, gateway.publicKey},
        {u"allowed_ips"_s, u"0.0.0.0/0"_s},
    };
    if (!m_options.dns.isEmpty())
        record.insert(u"dns"_s, m_options.dns);
    return record;
}

std::optional<QJsonObject> AccountWorld::runningAssignment(const QString &deviceId) const
{
    const QJsonObject record = m_assignments.value(deviceId).toObject();
    if (record.isEmpty())
        return std::nullopt;
    return record;
}

std::optional<QString> AccountWorld::deviceWithAssignmentTo(const QString &endpoint) const
{
    for (auto it = m_assignments.constBegin(); it != m_assignments.constEnd(); ++it) {
        // With several assignments to one endpoint, the first in key order is returned.
        if (it.value().toObject().value(u"endpoint"_s).toString() == endpoint)
            return it.key();
    }
    return std::nullopt;
}

void AccountWorld::addUsage(const QString &deviceId, qint64 bytes)
{
    // Ids that name no device, a preview key for instance, are ignored.
    if (!m_devices.contains(deviceId))
        return;
    QJsonObject device = m_devices.value(deviceId).toObject();
    // `bytes` is an increment, not a total, and goes to the device and its account alike, because
    // deviceStatus checks both.
    device.insert(u"used"_s, device.value(u"used"_s).toDouble() + double(bytes));
    m_devices.insert(deviceId, device);
    const QString accountId = device.value(u"account_id"_s).toString();
    QJsonObject account = m_accounts.value(accountId).toObject();
    account.insert(u"used"_s, account.value(u"used"_s).toDouble() + double(bytes));
    m_accounts.insert(accountId, account);
    save();
}

void AccountWorld::setRunningAssignment(const QString &deviceId, const QJsonObject &assignment)
{
    m_assignments.insert(deviceId, assignment);
    // A preview key is not a device id, so a preparing switch leaves the recorded region alone
    // until the commit.
    if (m_devices.contains(deviceId)) {
        QJsonObject device = m_devices.value(deviceId).toObject();
        device.insert(u"region"_s, assignment.value(u"region"_s));
        m_devices.insert(deviceId, device);
    }
    save();
}

bool AccountWorld::endAssignment(const QString &accountId, const QString &sessionId)
{
    for (const QString &deviceId : m_assignments.keys()) {
        const QJsonObject record = m_assignments.value(deviceId).toObject();
        // Session ids are not the map's key, so the records are searched; the device lookup then
        // confirms that the record belongs to this account.
        if (record.value(u"session_id"_s).toString() == sessionId && device(accountId, deviceId)) {
            m_assignments.remove(deviceId);
            save();
            return true;
        }
    }
    return false;
}

bool AccountWorld::pollReady(const QString &key)
{
    // A key seen for the first time starts at zero. With assignmentPolls at 2, the first two calls
    // say no and the third says yes; with 0 the first already does.
    const int asked = ++m_polls[key];
    return asked > m_options.assignmentPolls;
}

void AccountWorld::clear()
{
    m_accounts = {};
    m_sessions = {};
    m_tokens = {};
    m_devices = {};
    m_assignments = {};
    m_challenges.clear();
    m_latestChallenge.clear();
    m_polls.clear();
    save();
    // After the devices are gone this publishes an empty key list, which withdraws the old peers.
    publishPeers();
}

QString AccountWorld::tokenHash(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void AccountWorld::publishPeers()
{
    if (m_options.peersFile.isEmpty() && m_gatewayPeers.isEmpty())
        return;
    QStringList keys;
    for (const QJsonValue &value : m_devices) {
        const QJsonObject device = value.toObject();
        // Leaving a revoked key out of the complete list is how its removal is passed on.
        if (device.value(u"revoked_at"_s).isNull())
            keys.append(device.value(u"public_key"_s).toString());
    }
    if (!m_options.peersFile.isEmpty())
        writePeersFile(m_options.peersFile, keys, m_options.tunnelAddress + u"/32"_s);
    m_gatewayPeers.update(keys);
}

void AccountWorld::load()
{
    if (m_options.stateDir.isEmpty())
        return;
    QFile file(m_options.stateDir + u"/world.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Content that is not a JSON object gives an empty one, and the world then starts without
    // records, as on a first run.
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    m_accounts = state.value(u"accounts"_s).toObject();
    m_sessions = state.value(u"sessions"_s).toObject();
    m_tokens = state.value(u"tokens"_s).toObject();
    m_devices = state.value(u"devices"_s).toObject();
    m_assignments = state.value(u"assignments"_s).toObject();
}

void AccountWorld::save() const
{
    if (m_options.stateDir.isEmpty())
        return;
    QDir().mkpath(m_options.stateDir);
    // QSaveFile writes to a temporary file and replaces the old one in commit, so an interrupted
    // write leaves the previous state readable.
    QSaveFile file(m_options.stateDir + u"/world.json"_s);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QJsonObject state{{u"accounts"_s, m_accounts},
                            {u"sessions"_s, m_sessions},
                            {u"tokens"_s, m_tokens},
                            {u"devices"_s, m_devices},
                            {u"assignments"_s, m_assignments}};
    file.write(QJsonDocument(state).toJson());
    file.commit();
}

} // namespace kavri::service
