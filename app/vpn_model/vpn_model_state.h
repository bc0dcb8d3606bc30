#pragma once

#include "tunnel/traffic_sample.h"
#include "tunnel/tunnel_runtime.h"
#include "vpn_model/app_split_settings.h"
#include "vpn_model/leak_check.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavri {

// The assignment's tunnel address ("a.b.c.d/n" → "a.b.c.d") and gateway address ("a.b.c.d:port"
// → "a.b.c.d"); a TypeError when the assignment lacks them.
QString tunnelAddressOf(const QJsonObject &connection);
QString endpointAddressOf(const QJsonObject &connection);

// The session model's enumerations, in a gadget so that QML can read their names.
struct VpnEnums
{
    Q_GADGET
public:
    // Only equality is ever tested on a phase.
    enum class VpnPhase { disconnected, authorizing, connecting, verifying, connected, reconnecting, blocked };
    Q_ENUM(VpnPhase)
    // Why access ended; screens choose their texts by position, so the order matters.
    enum class VpnAccessIssue { expired, exhausted, removed, unavailable };
    Q_ENUM(VpnAccessIssue)
};
using VpnPhase = VpnEnums::VpnPhase;
using VpnAccessIssue = VpnEnums::VpnAccessIssue;

// One location the user can pick.
struct VpnGateway
{
    QString id;
    QString name;
    bool available = false;
    std::optional<QString> state; // the service's word for a gateway that is not available

    bool selectable() const;
    bool operator==(const VpnGateway &) const = default;
};

inline const QString defaultRegion = QString::fromLatin1("ap-southeast-1");
QList<VpnGateway> defaultGateways();

// Every field of the session model, and the rules derived from them. The model owns one and
// computes each getter on every read; `now` is the current time in milliseconds since the epoch,
// so a rule converts the clock's reading once. The model keeps its own instants in UTC, which
// compares without time zone look-ups; they are the same instants as local times.
struct VpnModelState
{
    QList<VpnGateway> gateways = defaultGateways();
    std::optional<QString> region;
    bool switchSupported = false;
    std::optional<QJsonObject> account;
    std::optional<QJsonObject> connection;
    std::optional<QJsonObject> usage;
    QJsonArray devices;
    VpnPhase phase = VpnPhase::disconnected;
    QString challengeId;
    QString email;
    QString message;
    QDateTime resendAt; // invalid: none
    bool loading = true;
    bool busy = false;
    bool verifying = false;
    bool disposed = false;
    bool tunnelUp = false;
    bool telemetryAvailable = false;
    QDateTime verifiedAt; // invalid: none
    std::optional<bool> killSwitch;
    std::optional<bool> splitProtection;
    QStringList bypassNetworks;
    AppSplitSettings appSplit;
    AppRoutingState appRouting = AppRoutingState::disabled;
    std::optional<QString> deviceId;
    std::optional<QString> publicKey;
    QDateTime lastSampleAt; // invalid: none
    // Telemetry stops while the system sleeps: its freshness counts from the wake-up too.
    QDateTime resumedAt; // invalid: none since start
    bool suspended = false;
    qint64 verifyGeneration = 0;
    qint64 reconnectAttempts = 0;
    bool endingSession = false;
    bool tunnelWanted = false;
    bool maintaining = false;
    TrafficTracker traffic;
    // The latest leak check of the verified tunnel, row by row as they come; cleared when the
    // verification it checked is voided.
    QList<LeakRow> leakRows;
    bool leakChecking = false;

    std::optional<QJsonObject> deviceUsage() const;
    bool usageStale() const;
    QDateTime sessionExpiresAt() const;
    std::optional<qint64> sessionExpiresAtMs() const;
    bool _deviceRevoked() const;
    std::optional<VpnAccessIssue> accessIssue(qint64 now) const;
    bool accessEnded(qint64 now) const { return accessIssue(now).has_value(); }
    bool _telemetryFresh(qint64 now) const;
    bool isProtected(qint64 now) const;
    // While protected, the address the exit was verified as, without its port: "203.0.113.7:51820"
    // gives "203.0.113.7".
    std::optional<QString> verifiedExit(qint64 now) const;
    bool canCheckLeaks(qint64 now) const { return isProtected(now) && !leakChecking; }
    bool canDisconnect() const;
    bool canRetryWithKillSwitch(qint64 now) const;
    std::optional<QString> activeRegion() const;
    bool canSwitchLocation(qint64 now) const;
    bool switchSelected(qint64 now) const;
    // The gateway with this id, or none.
    const VpnGateway *gateway(const QString &id) const;
    QString locationName(const QString &id) const;
    QString regionName() const;
    bool useAppBypass() const;
    bool canEditBypass() const;
    int resendSeconds(qint64 now) const;

    // A record in `devices` with this public key and a "revoked_at" that is set.
    bool keyRevoked(const QString &key) const;
    // `region`, or the default location when none is chosen.
    QString targetRegion() const { return region.value_or(defaultRegion); }
    // The location the window, the tray and `kavri status` show: the running assignment's, else
    // the one a connect goes to.
    QString shownRegion() const { return activeRegion().value_or(targetRegion()); }
};

} // namespace kavri
