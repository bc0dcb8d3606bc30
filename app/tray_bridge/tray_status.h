#pragma once

#include "tray_bridge/tray_model_source.h"
#include "tray_bridge/tray_state.h"

#include <optional>

namespace kavri {

// Disconnect while a tunnel is, or should be, up; otherwise Connect once signed in. Neither can
// be chosen during start-up or an action.
TrayActions trayActions(const TrayModelView &model);

// Reduces the session model to the tray's state and decides when a change is worth a system
// notification. It remembers just enough of the past for that: the settled connectivity, the
// last state and kill switch seen outside an action, and whether protection was shown.
class TrayStatus
{
public:
    struct Update
    {
        TrayState state = TrayState::inactive;
        std::optional<TrayNotice> notice;
    };

    Update update(const TrayModelView &model);
    // One raw connectivity reading from the host; none when the host could not tell.
    void readInternet(std::optional<bool> reading);

    std::optional<bool> internet() const { return m_internet; }
    std::optional<bool> lastReading() const { return m_lastReading; }
    std::optional<bool> lastKillSwitch() const { return m_lastKillSwitch; }
    std::optional<TrayState> lastState() const { return m_lastState; }
    bool wasProtected() const { return m_wasProtected; }

private:
    TrayState stateOf(const TrayModelView &model, bool blocking) const;
    std::optional<TrayNotice> noticeFor(TrayState state, const TrayModelView &model) const;

    std::optional<bool> m_internet;
    std::optional<bool> m_lastReading;
    std::optional<bool> m_lastKillSwitch;
    std::optional<TrayState> m_lastState;
    bool m_wasProtected = false;
};

} // namespace kavri
