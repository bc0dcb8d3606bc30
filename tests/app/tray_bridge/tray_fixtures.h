#pragma once

#include "tray_bridge/tray_model_source.h"
#include "tray_bridge/tray_state.h"

#include <QMetaType>
#include <QtTest>

#include <optional>

// Session model views for the tray's tests, named after the situation they show, and a model
// the test moves by hand.
namespace kavri::test {

class HandTrayModel final : public TrayModelSource
{
public:
    TrayModelView view() const override { return m_view; }
    void set(TrayModelView view)
    {
        m_view = view;
        Q_EMIT changed();
    }

private:
    TrayModelView m_view;
};

inline TrayModelView idleView(std::optional<bool> killSwitch = false)
{
    return {.loading = false, .killSwitch = killSwitch, .splitProtection = false, .telemetryAvailable = true};
}

inline TrayModelView protectedView(bool killSwitch = false)
{
    return {.phase = TrayPhase::engaged,
            .loading = false,
            .isProtected = true,
            .killSwitch = killSwitch,
            .splitProtection = false,
            .telemetryAvailable = true,
            .tunnelUp = true,
            .canDisconnect = true};
}

// The tunnel should be up but protection is not verified (for instance the verification aged).
inline TrayModelView unverifiedView(std::optional<bool> killSwitch = false)
{
    TrayModelView view = protectedView();
    view.isProtected = false;
    view.killSwitch = killSwitch;
    return view;
}

inline TrayModelView phaseView(TrayPhase phase, bool busy = false)
{
    TrayModelView view = unverifiedView();
    view.phase = phase;
    view.busy = busy;
    return view;
}

// Kill switch on, telemetry running, no tunnel and split protection known to be off.
inline TrayModelView blockingView()
{
    return {.loading = false, .killSwitch = true, .splitProtection = false, .telemetryAvailable = true};
}

} // namespace kavri::test

namespace kavri {

inline char *toString(TrayState state)
{
    return QTest::toString(trayStateName(state));
}

inline char *toString(const TrayNotice &notice)
{
    return QTest::toString(notice.title + QStringLiteral(" / ") + notice.message +
                           (notice.settings ? QStringLiteral(" / settings") : QString()));
}

} // namespace kavri

Q_DECLARE_METATYPE(kavri::TrayModelView)
Q_DECLARE_METATYPE(kavri::TrayState)
