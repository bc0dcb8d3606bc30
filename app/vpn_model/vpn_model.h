#pragma once

#include "core/async/flow_guard.h"
#include "core/async/owned_coroutine.h"
#include "core/clock.h"
#include "core/platform.h"
#include "core/system_events.h"
#include "tunnel/tunnel_runtime.h"
#include "vpn_model/vpn_model_state.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kavri {

class AccountClient;
struct RefreshRun;

// One status command of the tunnel service and what it answered.
struct TunnelStatusAnswer
{
    QString command;
    QString answer; // the answer word, or the text of the command's failure
};

// The one state object of the client and every flow that changes it. Readers use the typed
// getters and connect to changed(); the screens reach it through their views, and QML reads
// only the notice, `message`.
// Everything runs on the UI thread. Every await of a flow goes through a FlowGuard of the model's
// scope: a flow that belongs to the session stops once the session ended (clearAccount) or the
// model was disposed or deleted; the device-wide flows (telemetry, the tunnel service's states)
// stop only with the model. Disposing or deleting the model, or signing out, in the middle of a
// flow is therefore safe.
class VpnModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    struct Options
    {
        // How long a session whose sign-in cannot be re-verified may keep its tunnel.
        std::chrono::milliseconds unverifiedGrace{120'000};
    };

    VpnModel(Clock &clock, std::unique_ptr<AccountClient> accountClient, std::unique_ptr<TunnelRuntime> tunnel,
             QObject *parent = nullptr);
    VpnModel(Clock &clock, std::unique_ptr<AccountClient> accountClient, std::unique_ptr<TunnelRuntime> tunnel,
             Options options, QObject *parent = nullptr);
    ~VpnModel() override;

    // The production model: the real account client and the Windows tunnel runtime.
    static std::unique_ptr<VpnModel> create(Clock &clock, QObject *parent = nullptr);
    // The same on the given platform: its helpers, and the settings a development build takes
    // from its environment.
    static std::unique_ptr<VpnModel> create(Clock &clock, const PlatformContext &platform, QObject *parent = nullptr);

    // Fields.
    VpnPhase phase() const { return m_state.phase; }
    QString message() const { return m_state.message; }
    bool loading() const { return m_state.loading; }
    bool busy() const { return m_state.busy; }
    bool verifying() const { return m_state.verifying; }
    bool disposed() const { return m_state.disposed; }
    bool signedIn() const;
    QString challengeId() const { return m_state.challengeId; }
    QString email() const { return m_state.email; }
    QDateTime resendAt() const { return m_state.resendAt; }
    const QList<VpnGateway> &gateways() const { return m_state.gateways; }
    std::optional<QString> region() const { return m_state.region; }
    bool switchSupported() const { return m_state.switchSupported; }
    std::optional<QJsonObject> account() const { return m_state.account; }
    std::optional<QJsonObject> connection() const { return m_state.connection; }
    std::optional<QJsonObject> usage() const { return m_state.usage; }
    QJsonArray devices() const { return m_state.devices; }
    std::optional<QString> deviceId() const { return m_state.deviceId; }
    std::optional<QString> publicKey() const { return m_state.publicKey; }
    bool tunnelUp() const { return m_state.tunnelUp; }
    bool tunnelWanted() const { return m_state.tunnelWanted; }
    bool telemetryAvailable() const { return m_state.telemetryAvailable; }
    QDateTime lastSampleAt() const { return m_state.lastSampleAt; }
    QDateTime verifiedAt() const { return m_state.verifiedAt; }
    bool endingSession() const { return m_state.endingSession; }
    std::optional<bool> killSwitch() const { return m_state.killSwitch; }
    std::optional<bool> splitProtection() const { return m_state.splitProtection; }
    AppRoutingState appRouting() const { return m_state.appRouting; }
    QStringList bypassNetworks() const { return m_state.bypassNetworks; }
    const AppSplitSettings &appSplit() const { return m_state.appSplit; }
    bool appSplitEnabled() const { return m_state.appSplit.enabled(); }
    QStringList appSplitPaths() const { return m_state.appSplit.paths(); }
    qint64 verifyGeneration() const { return m_state.verifyGeneration; }
    qint64 reconnectAttempts() const { return m_state.reconnectAttempts; }
    bool maintaining() const { return m_state.maintaining; }
    const QList<LeakRow> &leakRows() const { return m_state.leakRows; }
    bool leakChecking() const { return m_state.leakChecking; }
    const TrafficTracker &traffic() const { return m_state.traffic; }
    const VpnModelState &state() const { return m_state; }

    // The model's clock in milliseconds since the epoch: the time its rules are read at.
    qint64 nowMs() const;
    Clock &clock() const { return m_clock; }

    // Derived getters, computed on every read.
    std::optional<QJsonObject> deviceUsage() const { return m_state.deviceUsage(); }
    bool usageStale() const { return m_state.usageStale(); }
    QDateTime sessionExpiresAt() const { return m_state.sessionExpiresAt(); }
    std::optional<VpnAccessIssue> accessIssue() const { return m_state.accessIssue(nowMs()); }
    bool accessEnded() const { return m_state.accessEnded(nowMs()); }
    bool isProtected() const { return m_state.isProtected(nowMs()); }
    bool canCheckLeaks() const { return m_state.canCheckLeaks(nowMs()); }
    bool canDisconnect() const { return m_state.canDisconnect(); }
    bool canRetryWithKillSwitch() const { return m_state.canRetryWithKillSwitch(nowMs()); }
    std::optional<QString> activeRegion() const { return m_state.activeRegion(); }
    bool canSwitchLocation() const { return m_state.canSwitchLocation(nowMs()); }
    bool switchSelected() const { return m_state.switchSelected(nowMs()); }
    QString locationName(const QString &id) const { return m_state.locationName(id); }
    QString regionName() const { return m_state.regionName(); }
    bool useAppBypass() const { return m_state.useAppBypass(); }
    bool canEditBypass() const { return m_state.canEditBypass(); }
    int resendSeconds() const { return m_state.resendSeconds(nowMs()); }

    // Follows the system's sleep and network news from now on: after a resume or a change of the
    // default network the upkeep runs at once, and the telemetry's silence during a suspend does
    // not count as a lost tunnel. `events` must outlive the model.
    void followSystem(SystemEvents &events);

    // Life cycle: the shell calls start() once (without awaiting it) and dispose() at the end.
    QCoro::Task<> start();
    void dispose();
    void notifyListeners();

    // User actions. Each runs through `action`: one at a time, a failure becomes `message`.
    void sendCode(const QString &address);
    void signIn(const QString &code);
    void changeSignInEmail();
    void signOut();
    void connect();
    void disconnect();
    void selectRegion(const QString &id);
    void switchLocation();
    void revoke(const QString &id);
    void changeKillSwitch(bool on);
    void saveBypass(const QString &text);
    void refreshAccess();
    // The connection screen's "Check protection": refresh, then verify the running tunnel.
    void checkProtection();
    // The settings screen's "Retry firewall status".
    void retryFirewallStatus();
    // The connection screen's "Check for leaks": checkLeaks, its refusal or failure as `message`.
    void startLeakCheck();

    // Operations other parts await.
    QCoro::Task<> refresh();
    QCoro::Task<> verifyConnection();
    QCoro::Task<> readKillSwitch();
    // Checks the verified tunnel for leaks, one row after another into `leakRows`, and returns
    // the rows. Refuses while not protected or while a check runs; fails when the tunnel
    // changed meanwhile.
    QCoro::Task<QList<LeakRow>> checkLeaks();
    // Not an action: refuses or fails to its caller (the application picker).
    QCoro::Task<> saveAppSplit(AppSplitSettings settings);
    // The apps the system lists as installed, as objects with "name" and "path"; for the picker.
    QCoro::Task<QJsonArray> installedApps();
    // The tunnel service's answers to the status commands the model asks, each with its answer
    // word or the text of its failure; changes nothing (for the diagnostics).
    QCoro::Task<QList<TunnelStatusAnswer>> tunnelStatusAnswers();

Q_SIGNALS:
    void changed();
    // Flows waiting for a change stop waiting: none comes any more.
    void disposing(QPrivateSignal);

private:
    friend class VpnModelTestAccess;

    class RaisedFlag;

    // The clock's reading as a UTC instant (cheap to compare).
    QDateTime nowUtc() const;
    QCoro::Task<> action(std::function<QCoro::Task<>()> work);

    // Service calls; each keeps its client alive until it ends, even past the model's life.
    template<typename T>
    QCoro::Task<T> onTunnel(QCoro::Task<T> call)
    {
        return holding(m_tunnel, std::move(call));
    }
    QCoro::Task<QJsonObject> request(QString path, std::optional<QJsonObject> body = std::nullopt,
                                     std::optional<QString> method = std::nullopt);
    // Runs one typed storage action (account/account_storage.h) on the model's client:
    // stored(storage::publicKey, accountId()).
    template<typename Action, typename... Inputs>
    auto stored(Action action, Inputs... inputs);

    // Start-up and refresh.
    QCoro::Task<> loadWork();
    QCoro::Task<> runRefresh(std::shared_ptr<RefreshRun> run);
    // A refresh that starts from now: one already in flight may have read before a change the
    // caller just made.
    QCoro::Task<> refreshAnew();
    QCoro::Task<> _refresh();
    QCoro::Task<> readAccount();
    QCoro::Task<> handleRefreshFailure(std::exception_ptr failure);
    QCoro::Task<> refreshGateways();
    QCoro::Task<> refreshAccessWork();
    QCoro::Task<> checkProtectionWork();
    QCoro::Task<> leakCheckAction();
    // The two upkeep timers and, in the production model, the platform's news of sleep and network.
    void startUpkeep();
    OwnedCoroutine followTelemetry(std::shared_ptr<TunnelRuntime> tunnel);
    QString accountId() const;
    // This account's device key: the one held when it was read or made for this account (only
    // the model makes a new one), else the storage helper's.
    QCoro::Task<QString> deviceKey();
    // Holds `key` as the device key of the signed-in account.
    void holdDeviceKey(const QString &key);

    // Sign-in and sign-out.
    QCoro::Task<> sendCodeWork(QString address);
    QCoro::Task<> signInWork(QString code);
    QCoro::Task<> signOutWork();
    void clearAccount();
    QCoro::Task<> handleSessionEnded();
    QCoro::Task<> finishRemoteDisconnect();

    // Protection settings.
    // The tunnel service's three status answers, each read or failed.
    struct TunnelStatusReadings
    {
        Outcome<bool> killSwitch;
        Outcome<bool> splitProtection;
        Outcome<AppRoutingState> routing;
    };
    QCoro::Task<TunnelStatusReadings> readTunnelStatuses();
    QCoro::Task<> readAppRouting();
    // Sets `appRouting` from a reading, or from what it was when the reading failed.
    void takeAppRouting(Outcome<AppRoutingState> routing);
    QCoro::Task<> changeKillSwitchWork(bool on);
    QCoro::Task<> saveBypassWork(QString text);
    // The helper's readings of the saved bypass networks and app selection, not yet taken.
    struct BypassPreferences
    {
        Outcome<std::optional<QString>> networks;
        Outcome<std::optional<QString>> applications;
    };
    QCoro::Task<BypassPreferences> readBypassPreferences();
    void takeBypassPreferences(BypassPreferences preferences);

    // Connect and verify.
    QCoro::Task<> connectWork();
    QCoro::Task<QJsonObject> requestLocation(QString region, bool preview = false);
    QCoro::Task<QString> prepareTunnel(QJsonObject connection);
    QCoro::Task<> startAssignedTunnel(std::optional<QString> profilePath = std::nullopt, bool switching = false);
    // After the service configured the tunnel: the policies it must hold, the tunnel's address, the egress.
    QCoro::Task<> proveConfiguredTunnel(QJsonObject connection, bool appBypass, bool switching, QString replacedTunnel);
    QCoro::Task<> waitForTunnel(QString tunnelAddress, QString replacedTunnel);
    QCoro::Task<> verifyAssignment(QJsonObject connection);
    bool latestSampleLists(const QString &address) const;
    // The tunnel instance the latest sample reports; empty when there is none.
    QString latestTunnelId() const;

    // Upkeep.
    void handleTelemetrySample(const TrafficSample &sample);
    void checkTelemetryFreshness();
    QCoro::Task<> maintainConnection();
    QCoro::Task<> maintainSteps();
    QCoro::Task<> reconnectWork();
    QCoro::Task<bool> endUnverifiedConnection();
    void voidVerification();
    void handleSuspend();
    void handleResume();
    // The upkeep now rather than at its next turn; once start-up is over.
    void upkeepNow();

    // Location, disconnect and device removal.
    QCoro::Task<> switchLocationWork();
    QCoro::Task<> commitSwitch(QString target);
    QCoro::Task<> disconnectWork();
    // Takes the tunnel down; a kill switch that is on keeps blocking.
    QCoro::Task<> stopTunnel();
    QCoro::Task<> endConnectionCourtesy(QString sessionId);
    QCoro::Task<> revokeWork(QString id);

    Clock &m_clock;
    // Shared with the flows that use them, so a request or command in flight keeps its client
    // even when the model is deleted before it ends.
    std::shared_ptr<AccountClient> m_accountClient;
    std::shared_ptr<TunnelRuntime> m_tunnel;
    Options m_options;
    VpnModelState m_state;
    // The sessions: clearAccount begins the next one, dispose ends them all.
    FlowScope m_flows;
    // Time since the sign-in was last confirmed by the service.
    Stopwatch m_accountCheck;
    // The account whose device key `publicKey` holds.
    QString m_keyAccount;
    std::unique_ptr<ClockTimer> m_maintainTimer;
    std::unique_ptr<ClockTimer> m_freshnessTimer;
    // News of the system arrived during an upkeep: it runs again once that one ends.
    bool m_upkeepAgain = false;
    // The latest refresh run; callers of its session join it until it is done.
    std::shared_ptr<RefreshRun> m_pendingRefresh;
    // The platform's events of the production model, made once start-up is over (no news counts
    // before); tests hand their own to followSystem.
    std::function<std::unique_ptr<SystemEvents>()> m_makeSystemEvents;
    std::unique_ptr<SystemEvents> m_ownSystemEvents;
    // Last, so it goes first: its frame holds the telemetry stream and the child behind it.
    std::optional<OwnedCoroutine> m_telemetryFollower;
};

} // namespace kavri
