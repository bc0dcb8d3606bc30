/*
 * Carries out the daemon's commands by driving the state store, the firewall, the tunnel,
 * application routing and the resolver around one DaemonState, m_state. restore() puts the saved
 * state in force, and handle() passes each command to the carryOut() overload for its type.
 * Commands that change something edit a copy and hand it to commit(), which replaces m_state only
 * after saving and the firewall have both succeeded. Connecting commits before the tunnel comes
 * up; stopping takes the tunnel down before it commits.
 */
#include "tunnel_controller.h"

#include "sentence_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <variant>

namespace kavri::tunneld {

namespace {

// WireGuard rejects a session this old, so a handshake past it no longer proves a working tunnel.
constexpr qint64 handshakeLifetimeSeconds = 180;

ControlAnswer unsupported()
{
    return {1, QStringLiteral("This command is not supported.")};
}

void log(const QString &line)
{
    std::fprintf(stderr, "kavri-tunneld: %s\n", qPrintable(line));
}

} // namespace

TunnelController::TunnelController(const DaemonSettings &settings, HelperRunner &runner)
    : m_settings(settings),
      m_store(settings.stateDir),
      m_firewall(runner),
      m_tunnel(runner, settings),
      m_apps(settings.interfaceName),
      m_resolver(runner, settings.interfaceName, settings.resolvConf, settings.stateDir)
{}

QStringList TunnelController::restore()
{
    m_state = m_store.load();
    // Comes before the tunnel and outside any try block: if the rules cannot be applied, the error
    // goes to the caller and no tunnel is started. Later problems are only collected.
    m_firewall.apply(policyFor(m_state));
    // The next boot starts from what is in force now, even when the file went missing.
    QStringList problems;
    try {
        m_store.saveBootRules(m_state);
    } catch (const std::runtime_error &) {
        problems << QStringLiteral("The rules for the next boot could not be written.");
    }
    // A tunnel that fails to come up here stays wanted and keeps its firewall rules, unlike in
    // configure(), which withdraws the wish. When none is wanted, the teardown clears what an
    // earlier run may have left, such as a replaced resolver file.
    try {
        if (m_state.tunnelWanted && m_state.profile)
            bringUp(*m_state.profile);
        else if (const std::optional<TunnelError> resolverProblem = tearDownTunnel())
            problems << resolverProblem->sentence();
    } catch (const TunnelError &error) {
        problems << error.sentence();
    }
    return problems;
}

// Turns both the kill switch and the tunnel off, working from the stored state, so restore() need
// not have run. Unlike commit(), it goes on when saving fails: the teardown and the firewall are
// still tried, and all problems are returned together.
QStringList TunnelController::restoreInternet()
{
    QStringList problems;
    DaemonState next = m_store.load();
    next.killSwitch = false;
    next.tunnelWanted = false;
    try {
        m_store.save(next);
    } catch (const std::runtime_error &) {
        problems << QStringLiteral("The tunnel service could not save its settings.");
    }
    if (const std::optional<TunnelError> resolverProblem = tearDownTunnel())
        problems << resolverProblem->sentence();
    try {
        m_firewall.apply(policyFor(next));
    } catch (const TunnelError &error) {
        problems << error.sentence();
    }
    m_state = next;
    return problems;
}

ControlAnswer TunnelController::handle(Command command, const QByteArray &input, uid_t peer)
{
    try {
        // The variant's type picks the overload. Only TunnelError becomes an answer here; other
        // exceptions pass through to the caller.
        return std::visit([&](auto each) { return carryOut(each, input, peer); }, command);
    } catch (const TunnelError &error) {
        return {1, error.sentence()};
    }
}

ControlAnswer TunnelController::carryOut(TunnelCommand command, const QByteArray &input, uid_t peer)
{
    switch (command) {
    case TunnelCommand::Configure:
        return configure(input, peer);
    case TunnelCommand::Disconnect:
        return stop(false, false);
    case TunnelCommand::EndSession:
        return stop(true, false);
    case TunnelCommand::KillSwitchStatus:
        // The rules are checked before the answer, so the reported switch matches what is in
        // force; if they cannot be put back, the caller gets that error instead.
        keepFirewallInForce();
        return {0, killSwitchAnswer(m_state.killSwitch)};
    case TunnelCommand::SplitStatus:
        return {0, splitStatus()};
    case TunnelCommand::AppRoutingStatus:
        return {0, appRoutingStateName(appRoutingState())};
    case TunnelCommand::EnableKillSwitch:
        return setKillSwitch(true);
    case TunnelCommand::DisableKillSwitch:
        return setKillSwitch(false);
    }
    return unsupported();
}

ControlAnswer TunnelController::carryOut(DaemonCommand command, const QByteArray &, uid_t peer)
{
    switch (command) {
    case DaemonCommand::Status:
        return status();
    case DaemonCommand::StopTunnel:
        if (peer != 0)
            return {1, QStringLiteral("Only the administrator can stop the tunnel this way.")};
        return stop(false, true);
    }
    return unsupported();
}

ControlAnswer TunnelController::configure(const QByteArray &input, uid_t peer)
{
    TunnelProfile profile;
    // Nothing has changed yet at this point, so a bad profile leaves a running tunnel as it was.
    try {
        profile = parseProfile(decodeProfileInput(input));
        checkBypassNetworks(profile);
    } catch (const ProfileError &error) {
        return {1, error.sentence()};
    }
    DaemonState next = m_state;
    next.profile = profile;
    next.profileOwner = peer;
    next.tunnelWanted = true;
    next.stoppedByUser = false;
    // Must come before bringUp(): the firewall rules for the new profile are then in force before
    // the tunnel is, and bringUp() reads the profile's applications and owner from m_state.
    commit(next);
    try {
        bringUp(profile);
    } catch (const TunnelError &) {
        // Only the wish is withdrawn, so that the next start does not try again. The profile and
        // its owner stay, and the commit applies the firewall rules for a state without a tunnel.
        next.tunnelWanted = false;
        commit(next);
        throw;
    }
    return {0, {}};
}

ControlAnswer TunnelController::stop(bool forgetProfile, bool byAdministrator)
{
    DaemonState next = m_state;
    next.tunnelWanted = false;
    // True only for StopTunnel; Disconnect and EndSession clear it, as a new Configure does.
    next.stoppedByUser = byAdministrator;
    if (forgetProfile)
        next.profile.reset();
    // A resolver file that cannot be put back stays saved for the next try, and the answer says
    // so; the tunnel still stops.
    const std::optional<TunnelError> resolverProblem = tearDownTunnel();
    commit(next);
    if (resolverProblem)
        throw *resolverProblem;
    return {0, {}};
}

ControlAnswer TunnelController::setKillSwitch(bool on)
{
    DaemonState next = m_state;
    next.killSwitch = on;
    commit(next);
    return {0, killSwitchAnswer(m_state.killSwitch)};
}

// Answers for the tunnel as it stands, not for the profile alone: without a present link there is
// no split. The link is read last, only when the other conditions hold.
QString TunnelController::splitStatus()
{
    // Bypassing applications are a split policy as much as bypass networks are.
    const bool split = m_state.tunnelWanted && m_state.profile &&
        (!m_state.profile->bypassNetworks.isEmpty() || routesApps(m_state)) && m_tunnel.read().present;
    return splitAnswer(split);
}

// The order of the tests decides. Without a cgroup the profile does not matter. With applications
// in the profile, the state is active only while the tunnel is wanted and present; after
// Disconnect, which keeps the profile, it is paused.
AppRoutingState TunnelController::appRoutingState()
{
    if (!m_apps.cgroup())
        return AppRoutingState::unavailable;
    if (!m_state.profile || m_state.profile->bypassApps.isEmpty())
        return AppRoutingState::ready;
    return routesApps(m_state) && m_tunnel.read().present ? AppRoutingState::active : AppRoutingState::paused;
}

// Returns a resolver failure instead of throwing, so the tunnel still goes down and each caller
// decides what to do: stop() throws it after its commit, the restoring methods list it.
std::optional<TunnelError> TunnelController::tearDownTunnel()
{
    m_apps.route({});
    // While the link still exists, for resolvers that keep settings by link.
    std::optional<TunnelError> resolverProblem;
    try {
        m_resolver.restore();
    } catch (const TunnelError &error) {
        resolverProblem = error;
    }
    m_tunnel.tearDown();
    m_tunnelId.clear();
    return resolverProblem;
}

void TunnelController::bringUp(const TunnelProfile &profile)
{
    m_apps.route({});
    m_tunnelId.clear();
    const bool apps = routesApps(m_state);
    // policyFor() puts the same sum, firewallMark + 1, into the firewall rules; the two must stay
    // equal for the rules to match the applications' traffic.
    m_tunnel.bringUp(profile, apps ? std::optional<quint32>(m_settings.firewallMark + 1) : std::nullopt);
    try {
        // A profile without DNS servers still has to undo a replacement left by an earlier
        // profile, which apply() with an empty list would not do.
        if (profile.dns.isEmpty())
            m_resolver.restore();
        else
            m_resolver.apply(profile.dns);
    } catch (const TunnelError &) {
        // A throw tells the caller there is no tunnel, so the link must not stay up without its
        // DNS.
        m_tunnel.tearDown();
        throw;
    }
    if (apps)
        m_apps.route(profile.bypassApps, m_state.profileOwner);
    // Set last, so only a complete start gets an id, and each one gets a new one.
    m_tunnelId = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool TunnelController::routesApps(const DaemonState &state) const
{
    return m_apps.cgroup() && state.tunnelWanted && state.profile && !state.profile->bypassApps.isEmpty();
}

void TunnelController::keepFirewallInForce()
{
    if (m_firewall.inForce())
        return;
    log(QStringLiteral("the firewall rules in force differ from the ones applied; putting them back"));
    m_firewall.apply(policyFor(m_state));
    log(QStringLiteral("the firewall rules are back in force"));
}

ControlAnswer TunnelController::status()
{
    keepFirewallInForce();
    const TunnelReading reading = m_tunnel.read();
    // A link that is present but not wanted is reported like no link: no id or addresses, and
    // counters at 0.
    const bool ours = reading.present && m_state.tunnelWanted;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A handshake 179 s old still counts as connected, one 180 s old does not.
    const bool connected =
        ours && reading.latestHandshake > 0 && now - reading.latestHandshake < handshakeLifetimeSeconds;
    const QJsonObject object{
        {QStringLiteral("connected"), connected},
        {QStringLiteral("id"), ours ? m_tunnelId : QString()},
        {QStringLiteral("received"), ours ? reading.received : 0},
        {QStringLiteral("sent"), ours ? reading.sent : 0},
        {QStringLiteral("addresses"), ours ? QJsonArray::fromStringList(reading.addresses) : QJsonArray()},
        {QStringLiteral("stoppedByUser"), m_state.stoppedByUser},
    };
    return {0, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))};
}

// If saving fails, the firewall is not touched and m_state stays as it was.
void TunnelController::commit(const DaemonState &next)
{
    try {
        m_store.save(next);
    } catch (const std::runtime_error &) {
        throw TunnelError(QStringLiteral("The tunnel service could not save its settings."));
    }
    try {
        m_firewall.apply(policyFor(next));
    } catch (const TunnelError &) {
        // Puts the stored state back in step with m_state. The caller gets the firewall's error
        // even if this second save fails too.
        try {
            m_store.save(m_state);
        } catch (const std::runtime_error &) {
            // The saved state is the newer one; the next start puts it in force.
        }
        throw;
    }
    m_state = next;
}

// Works on the state it is given, not on m_state, because commit() needs the rules for a state
// that is not in force yet.
FirewallPolicy TunnelController::policyFor(const DaemonState &state) const
{
    FirewallPolicy policy = statePolicy(state, m_settings);
    if (routesApps(state)) {
        policy.appCgroup = m_apps.cgroup();
        policy.appMark = m_settings.firewallMark + 1;
    }
    return policy;
}

} // namespace kavri::tunneld
