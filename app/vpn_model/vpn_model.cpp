/*
 * Runs the session's flows over the account client and the tunnel runtime, and keeps their results
 * in the shared m_state that listeners reread on changed(). User requests mostly pass through
 * action(), which admits one at a time, raises `busy` and turns a failure into a message. Flows
 * that touch the model after a wait take a guard from m_flows first: an epoch guard stops with the
 * session, a life guard with the model. start() loads the saved state and then sets up the timers;
 * dispose() stops it all.
 */
#include "vpn_model/vpn_model.h"

#include "account/account_client.h"
#include "vpn_model/flow_support.h"
#include "vpn_model/friendly.h"

#include <QJsonValue>
#include <QUrl>

namespace kavri {

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace {

QJsonObject objectMember(const QJsonObject &record, QLatin1String key)
{
    // An absent key gives an undefined value, so a missing member, a null and a wrong type all end
    // in the same error.
    const QJsonValue value = record.value(key);
    if (!value.isObject())
        throw TypeError(u"The account service answered without \"%1\"."_s.arg(key));
    return value.toObject();
}

QString stringMember(const QJsonObject &record, QLatin1String key)
{
    const QJsonValue value = record.value(key);
    // An empty text is accepted; an absent, null or numeric member is not.
    if (!value.isString())
        throw TypeError(u"The answer has no text \"%1\"."_s.arg(key));
    return value.toString();
}

} // namespace

VpnModel::VpnModel(Clock &clock, std::unique_ptr<AccountClient> accountClient, std::unique_ptr<TunnelRuntime> tunnel,
                   QObject *parent)
    : VpnModel(clock, std::move(accountClient), std::move(tunnel), Options{}, parent)
{}

VpnModel::VpnModel(Clock &clock, std::unique_ptr<AccountClient> accountClient, std::unique_ptr<TunnelRuntime> tunnel,
                   Options options, QObject *parent)
    : QObject(parent),
      m_clock(clock),
      m_accountClient(std::move(accountClient)),
      m_tunnel(std::move(tunnel)),
      m_options(options),
      m_accountCheck(Stopwatch::stopped(clock))
{}

VpnModel::~VpnModel()
{
    dispose();
}

bool VpnModel::signedIn() const
{
    return !m_accountClient->token().isEmpty();
}

void VpnModel::dispose()
{
    // The destructor calls this too, so a second call has to do nothing.
    if (m_state.disposed)
        return;
    // Set before the teardown, so that a step below which comes back into notifyListeners() or
    // action() has no effect.
    m_state.disposed = true;
    m_flows.close();
    if (m_maintainTimer)
        m_maintainTimer->stop();
    if (m_freshnessTimer)
        m_freshnessTimer->stop();
    m_maintainTimer.reset();
    m_freshnessTimer.reset();
    // Ends the telemetry stream; the subscription loop sees `disposed` and lets go of it.
    m_tunnel->dispose();
    // Qualified because the model's own disconnect() hides QObject's. Listeners of `changed` are
    // cut off here, while those of `disposing` still get the signal below.
    QObject::disconnect(this, &VpnModel::changed, nullptr, nullptr);
    Q_EMIT disposing(QPrivateSignal());
}

void VpnModel::notifyListeners()
{
    if (!m_state.disposed)
        Q_EMIT changed();
}

QCoro::Task<> VpnModel::action(std::function<QCoro::Task<>()> work)
{
    // A request made while another runs is dropped, not queued. `work` is a function rather than a
    // task because a QCoro task starts running when created, and a refused one must not start.
    if (m_state.busy || m_state.disposed)
        co_return;
    // The model's life, not the session's: a work may itself end the session, and its outcome
    // still has to be handled here.
    const FlowGuard guard = m_flows.lifeGuard();
    // Its destructor notifies the listeners on each way out, which is why the message and phase
    // set below need no notification of their own.
    const RaisedFlag busy(*this, &VpnModelState::busy);
    m_state.message.clear();
    notifyListeners();

    const Outcome<void> outcome = co_await guard(outcomeOf(work()));
    const std::exception_ptr failure = outcome.failure();
    // A work stopped by the end of its session leaves the next session's picture alone.
    if (!failure || wasStopped(failure))
        co_return;
    m_state.message = friendly(failure);
    // A 401 while no token is held has no session to end, so it stays a plain message.
    if (isSessionEnd(failure) && !m_accountClient->token().isEmpty()) {
        // A failure of the session-end handling goes on to the caller, `busy` lowered.
        co_await guard(handleSessionEnded());
        co_return;
    }
    if (m_accountClient->token().isEmpty())
        m_state.account.reset();
    const VpnPhase phase = m_state.phase;
    // A phase that was under way cannot go on after the failure. With the tunnel still up it
    // becomes `blocked`, otherwise `disconnected`; settled phases are left as they are.
    if (phase == VpnPhase::authorizing || phase == VpnPhase::connecting || phase == VpnPhase::verifying)
        m_state.phase = m_state.tunnelUp ? VpnPhase::blocked : VpnPhase::disconnected;
}

QCoro::Task<QJsonObject> VpnModel::request(QString path, std::optional<QJsonObject> body, std::optional<QString> method)
{
    return holding(m_accountClient, m_accountClient->request(path, body, method));
}

QCoro::Task<QJsonArray> VpnModel::installedApps()
{
    // Held by the frame: the list may arrive after the model is gone.
    const std::shared_ptr<AccountClient> client = m_accountClient;
    co_return co_await storage::listInstalledApps(client.get());
}

// ---- start-up ----

QCoro::Task<> VpnModel::start()
{
    const FlowGuard guard = m_flows.lifeGuard();
    // Started ahead of the load, so samples that arrive meanwhile are not missed, and held in an
    // optional so that a second start() does not follow the stream twice.
    if (!m_telemetryFollower && !m_state.disposed)
        m_telemetryFollower.emplace(followTelemetry(m_tunnel));
    // action() turns a failed load into a message, so `loading` is lowered and the upkeep starts
    // after a failure as well.
    co_await guard(action([this] { return loadWork(); }));
    m_state.loading = false;
    notifyListeners();
    startUpkeep();
    // The load may have found a tunnel already running. It is verified after action() has
    // returned, with `busy` lowered.
    if (m_state.tunnelUp)
        co_await guard(verifyConnection());
}

void VpnModel::startUpkeep()
{
    // Without a factory no system events are followed from here.
    if (m_makeSystemEvents) {
        m_ownSystemEvents = m_makeSystemEvents();
        followSystem(*m_ownSystemEvents);
    }
    m_maintainTimer = m_clock.startTimer(15s, [this] { maintainConnection(); });
    m_freshnessTimer = m_clock.startTimer(1s, [this] { checkTelemetryFreshness(); });
}

// Takes its own share of the runtime, so the stream's source stays alive while the coroutine is
// suspended, even once the model is gone.
OwnedCoroutine VpnModel::followTelemetry(std::shared_ptr<TunnelRuntime> tunnel)
{
    const FlowGuard guard = m_flows.lifeGuard();
    auto stream = tunnel->telemetry();
    auto sample = co_await stream.begin();
    while (sample != stream.end()) {
        // The stream's steps are no tasks to pass through the guard: it is read here instead.
        if (!guard.holds())
            co_return;
        handleTelemetrySample(*sample);
        co_await ++sample;
    }
}

QCoro::Task<> VpnModel::loadWork()
{
    const FlowGuard guard = m_flows.epochGuard();
    // The saved session, the bypass selections and the tunnel service's states come from
    // separate runs of other programs, so all are asked at once and the load lasts as long as
    // the slowest. The selections count only once the session is read: after a failed "Load"
    // they keep their defaults. Only the account request needs everything.
    QCoro::Task<Outcome<QString>> session = outcomeOf(stored(storage::loadToken));
    QCoro::Task<BypassPreferences> bypass = readBypassPreferences();
    // The three tasks run from their creation; the waits below merely collect them, in an order
    // that does not matter for the speed.
    QCoro::Task<> tunnelStates = readKillSwitch();
    Outcome<QString> token = co_await guard(std::move(session));
    BypassPreferences preferences = co_await guard(std::move(bypass));
    co_await guard(std::move(tunnelStates));
    // take() throws if the session could not be read. By now all three tasks have ended, so none
    // is left running behind the failure.
    m_accountClient->setToken(token.take());
    takeBypassPreferences(std::move(preferences));
    // With the kill switch on and no tunnel up, the account is not asked. A kill switch state that
    // is still unknown does not hold the request back.
    if (!m_accountClient->token().isEmpty() && (m_state.killSwitch != true || m_state.tunnelUp))
        co_await guard(refresh());
}

// ---- refresh ----

QCoro::Task<> VpnModel::refresh()
{
    // A caller of a newer session never joins a run of an older one.
    std::shared_ptr<RefreshRun> run = m_pendingRefresh;
    // Joins the pending run only if it is unfinished and belongs to the current session.
    if (!run || run->done.done() || !run->session.holds()) {
        run = std::make_shared<RefreshRun>(m_flows.epochGuard());
        // Stored before the run starts: the task runs at once up to its first wait, and a
        // refresh() called from within must find this run.
        m_pendingRefresh = run;
        runRefresh(run);
    }
    // The local pointer keeps this run alive even if a newer one replaces m_pendingRefresh during
    // the wait.
    co_await run->done;
    if (run->done.failure())
        std::rethrow_exception(run->done.failure());
}

QCoro::Task<> VpnModel::runRefresh(std::shared_ptr<RefreshRun> run)
{
    // The outcome catches the failure, so `done` is finished either way; an exception escaping
    // here would leave the callers waiting for good.
    const Outcome<void> outcome = co_await outcomeOf(_refresh());
    // A stopped refresh fails none of its callers: each of them goes by its own guard.
    run->done.finish(wasStopped(outcome.failure()) ? std::exception_ptr() : outcome.failure());
}

QCoro::Task<> VpnModel::refreshAnew()
{
    const FlowGuard guard = m_flows.epochGuard();
    // A run already under way may have read the account before the caller's change. Joining it
    // could bring back the old picture, so it is waited for and a second run follows.
    const std::shared_ptr<RefreshRun> earlier = m_pendingRefresh;
    if (earlier && !earlier->done.done() && earlier->session.holds())
        co_await guard(outcomeOf(refresh())); // to its end; it reports its own failure
    co_await guard(refresh());
}

QCoro::Task<> VpnModel::_refresh()
{
    // A failed read does not fail the refresh: it is turned into state and a message. A caller
    // that needs fresh data must look at the state afterwards, as refreshAccessWork() does with
    // usageStale().
    if (m_accountClient->token().isEmpty() || m_state.disposed)
        co_return;
    const FlowGuard guard = m_flows.epochGuard();
    const Outcome<void> read = co_await guard(outcomeOf(readAccount()));
    if (read.succeeded()) {
        notifyListeners();
        co_return;
    }
    // The failure handling may end the session itself (a 401), so only the model's life stops it.
    const FlowGuard life = m_flows.lifeGuard();
    const Outcome<void> handled = co_await life(outcomeOf(handleRefreshFailure(read.failure())));
    notifyListeners();
    // Throws only if the handling itself failed, and after the notification, so listeners see the
    // new state first.
    handled.take();
}

QCoro::Task<> VpnModel::readAccount()
{
    // The order of the requests matters: the account selects the device key, the key finds this
    // device in the list, and the device's id selects the usage. Results are stored as they
    // arrive, so a failure midway leaves the earlier ones updated.
    const FlowGuard guard = m_flows.epochGuard();
    const QJsonObject me = co_await guard(request(u"/v1/me"_s));
    m_accountCheck.restart();
    m_state.account = objectMember(me, QLatin1String("account"));

    const QJsonObject devices = co_await guard(request(u"/v1/devices"_s));
    const QJsonValue list = devices.value(QLatin1String("devices"));
    if (!list.isArray())
        throw TypeError(u"The account service answered without a device list."_s);
    m_state.devices = list.toArray();

    // Fills m_state.publicKey, which the loop below dereferences. It needs the account set above,
    // since the key is stored per account.
    co_await guard(deviceKey());

    // Cleared first, so a device that was revoked or is no longer listed leaves no old id behind.
    // The first unrevoked record with this device's key and a text id is taken.
    m_state.deviceId.reset();
    for (const QJsonValue &device : std::as_const(m_state.devices)) {
        const QJsonObject record = device.toObject();
        const QJsonValue revokedAt = record.value(QLatin1String("revoked_at"));
        if (record.value(QLatin1String("public_key")) == *m_state.publicKey &&
            (revokedAt.isUndefined() || revokedAt.isNull()) && record.value(QLatin1String("id")).isString()) {
            m_state.deviceId = record.value(QLatin1String("id")).toString();
            break;
        }
    }

    QString usagePath = u"/v1/usage"_s;
    if (m_state.deviceId)
        usagePath += u"?device_id="_s + QString::fromLatin1(QUrl::toPercentEncoding(*m_state.deviceId));
    m_state.usage = co_await guard(request(usagePath));
    // Fills in a region while none is set; one already there is not overridden.
    if (!m_state.region) {
        const QJsonValue usageRegion = m_state.deviceUsage().value_or(QJsonObject()).value(QLatin1String("region"));
        if (usageRegion.isString())
            m_state.region = usageRegion.toString();
    }

    co_await guard(refreshGateways());

    const auto deviceUsage = m_state.deviceUsage();
    // The tunnel is up but the model holds no record of its connection, so the account service is
    // asked for one. The answer is kept only if its status is "authorized".
    if (m_state.tunnelUp && !m_state.connection && m_state.deviceId && deviceUsage &&
        deviceUsage->value(QLatin1String("status")) == QLatin1String("active")) {
        QJsonObject body;
        body.insert(u"device_id"_s, *m_state.deviceId);
        const QJsonObject running = co_await guard(request(u"/v1/connections"_s, body));
        if (running.value(QLatin1String("status")) == QLatin1String("authorized"))
            m_state.connection = running;
    }

    if (m_state.tunnelUp && m_state._deviceRevoked()) {
        m_state.phase = VpnPhase::blocked;
        m_state.verifiedAt = {};
        m_state.message = u"This device has been removed. Disconnect to end the VPN session."_s;
    }
    const auto usageNow = m_state.deviceUsage();
    // Runs after the check for a removed device, so this message is the one shown if both apply.
    if (m_state.tunnelUp && usageNow && usageNow->value(QLatin1String("status")) != QLatin1String("active")) {
        m_state.phase = VpnPhase::blocked;
        m_state.verifiedAt = {};
        m_state.message = u"This device\u2019s access has ended. Disconnect to end the VPN session."_s;
    }
}

QCoro::Task<> VpnModel::handleRefreshFailure(std::exception_ptr failure)
{
    if (isSessionEnd(failure)) {
        co_await handleSessionEnded();
        co_return;
    }
    const FlowGuard guard = m_flows.epochGuard();
    // True means the connection was ended there, and that result must not be overwritten with this
    // failure's message.
    const bool ended = co_await guard(endUnverifiedConnection());
    if (ended)
        co_return;
    if (m_accountClient->token().isEmpty()) {
        m_state.account.reset();
        m_state.usage.reset();
    }
    // The last known usage stays visible, marked as old. The next successful read replaces the
    // whole object and the mark with it.
    if (m_state.usage)
        m_state.usage->insert(u"stale"_s, true);
    m_state.message = friendly(failure);
}

QCoro::Task<> VpnModel::refreshGateways()
{
    const FlowGuard guard = m_flows.epochGuard();
    try {
        const QJsonObject answer = co_await guard(request(u"/v1/gateways"_s));
        // Compared with a JSON true, so an absent or non-boolean field counts as not supported.
        m_state.switchSupported = answer.value(QLatin1String("switch_supported")) == QJsonValue(true);
        const QJsonValue list = answer.value(QLatin1String("gateways"));
        if (!list.isArray())
            co_return;
        QList<VpnGateway> gateways;
        for (const QJsonValue &entry : list.toArray()) {
            // An entry that is no object is skipped, but an object without a text id or name
            // throws a TypeError, which the catch below does not take, and the account read fails.
            if (!entry.isObject())
                continue;
            const QJsonObject record = entry.toObject();
            const QJsonValue state = record.value(QLatin1String("state"));
            gateways.append(VpnGateway{stringMember(record, QLatin1String("id")),
                                       stringMember(record, QLatin1String("name")),
                                       record.value(QLatin1String("available")) == QJsonValue(true),
                                       state.isString() ? std::optional<QString>(state.toString()) : std::nullopt});
        }
        // Built aside and assigned at the end, so an empty answer or a throw midway keeps the
        // earlier list.
        if (!gateways.isEmpty())
            m_state.gateways = gateways;
    } catch (const AccountError &error) {
        // The list of locations is optional; only a session end matters here.
        if (error.status() == 401)
            throw;
    }
}

QString VpnModel::accountId() const
{
    // Empty while no account is loaded or its id is not a text.
    return m_state.account ? m_state.account->value(QLatin1String("id")).toString() : QString();
}

QCoro::Task<QString> VpnModel::deviceKey()
{
    const QString account = accountId();
    // The held key counts only for the account it was read for; after a change of account it is
    // read again.
    if (m_state.publicKey && m_keyAccount == account) {
        // A copy: GCC 12 moves from a member named in co_return.
        QString held = *m_state.publicKey;
        co_return held;
    }
    const FlowGuard guard = m_flows.epochGuard();
    const QString key = co_await guard(stored(storage::publicKey, account));
    holdDeviceKey(key);
    co_return key;
}

void VpnModel::holdDeviceKey(const QString &key)
{
    m_state.publicKey = key;
    // Remembers the current account with the key, so `account` must not change between reading a
    // key and holding it; the epoch guard in deviceKey() sees to that.
    m_keyAccount = accountId();
}

QCoro::Task<> VpnModel::refreshAccessWork()
{
    const FlowGuard guard = m_flows.epochGuard();
    co_await guard(refresh());
    const auto device = m_state.deviceUsage();
    const QJsonValue expires = device ? device->value(QLatin1String("expires")) : QJsonValue();
    const bool sessionInPlace = m_state.tunnelUp || m_state.tunnelWanted || m_state.splitProtection == true;
    const qint64 now = nowMs();
    // Clears the old connection only when nothing is in place or wanted and fresh usage shows
    // active access. The kill switch must be known to be off: an unknown state does not pass.
    // `expires` is in seconds, so 1800000000 becomes 1800000000000 for the comparison with `now`.
    if (!sessionInPlace && m_state.killSwitch == false && !m_state.usageStale() && device &&
        device->value(QLatin1String("status")) == QLatin1String("active") && expires.isDouble() &&
        expires.toDouble() * 1000 > double(now)) {
        m_state.connection.reset();
        if (!m_state.accessIssue(now))
            m_state.phase = VpnPhase::disconnected;
    }
}

QCoro::Task<> VpnModel::checkProtectionWork()
{
    const FlowGuard guard = m_flows.epochGuard();
    co_await guard(refresh());
    // Reached after a failed account read too, since refresh() does not throw for that.
    co_await guard(verifyConnection());
}

qint64 VpnModel::nowMs() const
{
    return m_clock.nowMs();
}

QDateTime VpnModel::nowUtc() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC);
}

// ---- starters ----

void VpnModel::sendCode(const QString &address)
{
    // The task is not awaited here or in the starters below: a QCoro task runs on without its
    // handle, and action() reports through the state.
    action([this, address] { return sendCodeWork(address); });
}

void VpnModel::signIn(const QString &code)
{
    action([this, code] { return signInWork(code); });
}

void VpnModel::signOut()
{
    action([this] { return signOutWork(); });
}

void VpnModel::connect()
{
    action([this] { return connectWork(); });
}

void VpnModel::disconnect()
{
    action([this] { return disconnectWork(); });
}

void VpnModel::switchLocation()
{
    action([this] { return switchLocationWork(); });
}

void VpnModel::revoke(const QString &id)
{
    action([this, id] { return revokeWork(id); });
}

void VpnModel::changeKillSwitch(bool on)
{
    action([this, on] { return changeKillSwitchWork(on); });
}

void VpnModel::saveBypass(const QString &text)
{
    // Asked before action(), so a request made when editing is not possible leaves the current
    // message untouched.
    if (m_state.canEditBypass())
        action([this, text] { return saveBypassWork(text); });
}

void VpnModel::refreshAccess()
{
    action([this] { return refreshAccessWork(); });
}

void VpnModel::checkProtection()
{
    // Does not pass through action(), so it runs even while `busy` is raised and does not raise it
    // itself.
    checkProtectionWork();
}

void VpnModel::retryFirewallStatus()
{
    readKillSwitch();
}

} // namespace kavri
