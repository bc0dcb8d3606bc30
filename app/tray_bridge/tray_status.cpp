#include "tray_bridge/tray_status.h"

#include "core/platform.h"

namespace kavri {

namespace {

// The persistent kill switch holds traffic back because no tunnel is up. An unknown split
// protection is not enough to say so.
bool killSwitchBlocks(const TrayModelView &model)
{
    return model.killSwitch == true && model.splitProtection == false && model.telemetryAvailable && !model.tunnelUp;
}

} // namespace

TrayActions trayActions(const TrayModelView &model)
{
    const bool idle = !model.loading && !model.busy;
    if (model.canDisconnect)
        return {QStringLiteral("disconnect"), idle, model.location};
    return {QStringLiteral("connect"), idle && model.signedIn, model.location};
}

void TrayStatus::readInternet(std::optional<bool> reading)
{
    // One odd reading must not flip the icon: a value counts once it is seen twice in a row,
    // while "cannot tell" counts at once.
    if (!reading || reading == m_lastReading)
        m_internet = reading;
    m_lastReading = reading;
}

TrayState TrayStatus::stateOf(const TrayModelView &model, bool blocking) const
{
    if (model.isProtected)
        return TrayState::active;
    if (blocking)
        return TrayState::killSwitchBlocking;
    if (m_internet == false)
        return TrayState::offline;
    if (model.phase == TrayPhase::starting || model.phase == TrayPhase::reconnecting)
        return TrayState::connecting;
    if (model.phase == TrayPhase::engaged || model.canDisconnect)
        return TrayState::unverified;
    return TrayState::inactive;
}

std::optional<TrayNotice> TrayStatus::noticeFor(TrayState state, const TrayModelView &model) const
{
    const bool changed = m_lastState != state;
    if (changed && state == TrayState::killSwitchBlocking) {
        return TrayNotice{QStringLiteral("Kill switch is blocking internet access"),
                          QStringLiteral("Reconnect to Kavri VPN or open Settings to allow direct access."), true};
    }
    if (changed && state == TrayState::offline) {
        if (model.killSwitch == true) {
            return TrayNotice{QStringLiteral("No internet access"),
                              platformText(runningSystem, PlatformText::NoInternetWithKillSwitch), true};
        }
        return TrayNotice{QStringLiteral("No internet access"), platformText(runningSystem, PlatformText::NoInternet),
                          false};
    }
    if (changed && state == TrayState::active)
        return TrayNotice{QStringLiteral("VPN active"), QStringLiteral("Your Kavri VPN connection is verified."),
                          false};
    if (m_lastKillSwitch == false && model.killSwitch == true) {
        return TrayNotice{QStringLiteral("Persistent kill switch is on"),
                          QStringLiteral("It blocks direct internet access if the VPN disconnects."), true};
    }
    const bool interrupted =
        state == TrayState::unverified || (state == TrayState::connecting && model.phase == TrayPhase::reconnecting);
    if (m_wasProtected && interrupted) {
        return TrayNotice{QStringLiteral("VPN connection interrupted"),
                          QStringLiteral("Kavri VPN can’t verify protection. Open the app for details."), false};
    }
    return std::nullopt;
}

TrayStatus::Update TrayStatus::update(const TrayModelView &model)
{
    const bool blocking = killSwitchBlocks(model);
    if (blocking) {
        // While the kill switch blocks traffic, Windows' connectivity report says nothing
        // about the network.
        readInternet(std::nullopt);
    }
    const TrayState state = stateOf(model, blocking);
    // During start-up and actions the state before them stays the reference for notices.
    if (model.loading || model.busy)
        return {state, std::nullopt};

    std::optional<TrayNotice> notice = noticeFor(state, model);
    if (model.isProtected)
        m_wasProtected = true;
    else if (notice || state == TrayState::inactive)
        m_wasProtected = false;
    m_lastState = state;
    if (model.killSwitch)
        m_lastKillSwitch = model.killSwitch;
    return {state, std::move(notice)};
}

} // namespace kavri
