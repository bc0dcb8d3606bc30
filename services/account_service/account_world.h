#pragma once

#include "gateway_peers.h"
#include "service_options.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavri::service {

struct Gateway
{
    QString id;
    QString name;
    QString address;  // documentation range; nothing is ever sent there
    QString endpoint; // address:port of its WireGuard peer
    bool available;
    QString state;
    QString publicKey;
    QString tunnelAddress; // the device's address in this gateway's tunnel
};

// Everything the service knows: accounts, sessions, devices, gateways and running assignments,
// kept as JSON records so that they can be written to the state folder as they are. Session
// tokens are kept only as hashes. Time is the service's own clock, which the development
// controls can move forward.
class AccountWorld
{
public:
    explicit AccountWorld(ServiceOptions options);

    // The ids of the built-in gateways, which the gateway options may refer to.
    static QStringList gatewayIds();

    ServiceOptions &options() { return m_options; }
    const ServiceOptions &options() const { return m_options; }
    qint64 now() const;
    void advanceClock(qint64 seconds) { m_clockOffset += seconds; }

    // Sign-in codes.
    QString requestCode(const QString &email); // answers the challenge id
    enum class CodeCheck { Accepted, Wrong, Invalid };
    CodeCheck checkCode(const QString &challengeId, const QString &code, QString &email);
    std::optional<QPair<QString, QString>> latestCode(const QString &email) const; // (code, challenge id)

    // Accounts and sessions.
    QJsonObject accountForEmail(const QString &email);
    QJsonObject account(const QString &id) const { return m_accounts.value(id).toObject(); }
    QString startSession(const QString &accountId); // answers the new token
    // The session of a token, or none when it is unknown or ended. `renewedToken` is set when
    // the session was due a new cookie.
    std::optional<QJsonObject> resolveSession(const QString &token, std::optional<QString> *renewedToken);
    QJsonArray sessionsOf(const QString &accountId) const;
    void endSession(const QString &sessionId);
    void endAllSessions();
    void makeSessionsDueForRenewal();

    // Devices.
    QJsonArray devicesOf(const QString &accountId) const;
    std::optional<QJsonObject> device(const QString &accountId, const QString &deviceId) const;
    void putDevice(const QJsonObject &device);
    QString deviceStatus(const QJsonObject &device) const;
    QJsonObject newDevice(const QString &accountId, const QString &name, const QString &publicKey) const;
    void revokeDevice(const QString &deviceId);
    void exhaustAll();
    // Adds bytes to the usage of a device and of its account.
    void addUsage(const QString &deviceId, qint64 bytes);
    void expireAll();

    // Gateways and assignments.
    const QList<Gateway> &gateways() const { return m_gateways; }
    const Gateway *gateway(const QString &id) const;
    QJsonObject makeAssignment(const QJsonObject &device, const Gateway &gateway, const QString &status) const;
    std::optional<QJsonObject> runningAssignment(const QString &deviceId) const;
    // The device whose running assignment has this gateway endpoint ("a.b.c.d:port"), if any.
    std::optional<QString> deviceWithAssignmentTo(const QString &endpoint) const;
    void setRunningAssignment(const QString &deviceId, const QJsonObject &assignment);
    bool endAssignment(const QString &accountId, const QString &sessionId);
    // Counts one more ask for an assignment; true once it has been asked for often enough.
    bool pollReady(const QString &key);
    void forgetPolls(const QString &key) { m_polls.remove(key); }

    // Forgets every account, session and device (the development reset).
    void clear();
    void save() const;

private:
    void load();
    static QString tokenHash(const QString &token);
    void publishPeers();

    ServiceOptions m_options;
    qint64 m_clockOffset = 0;
    QList<Gateway> m_gateways;
    GatewayPeers m_gatewayPeers;
    QJsonObject m_accounts;    // id → account
    QJsonObject m_sessions;    // id → session
    QJsonObject m_tokens;      // hash of a token → {session_id, valid_until}
    QJsonObject m_devices;     // id → device
    QJsonObject m_assignments; // device id → running assignment
    struct Challenge
    {
        QString email;
        QString code;
        qint64 expires;
        int attempts = 0;
    };
    QHash<QString, Challenge> m_challenges;
    QHash<QString, QString> m_latestChallenge; // email → challenge id
    QHash<QString, int> m_polls;
};

} // namespace kavri::service
