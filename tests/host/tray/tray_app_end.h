#pragma once

#include "core/platform.h"
#include "system_tray_icon.h"
#include "tray_bridge/windows_tray.h"
#include "tray_fixtures.h"
#include "virtual_clock.h"

#include <QStringList>

// The tray icon with the app's real end of the channel on one messenger, and a model the test
// moves by hand. `events` records, in order, what the icon did to the window and what reached
// the app's handlers.
namespace kavri::test {

struct TrayAppEnd
{
    Messenger messenger;
    VirtualClock clock;
    HandTrayModel model;
    QStringList events;
    // What the icon answers to "internet"; the platform's report unless a test fixes it.
    SystemTrayIcon::InternetReader internet = [] {
        return readPlatformInternet(connectivityBackend(PlatformContext::current()));
    };
    SystemTrayIcon icon{messenger.host(),
                        SystemTrayIcon::WindowActions{[this] { events.append(QStringLiteral("show window")); },
                                                      [this] { events.append(QStringLiteral("close window")); }},
                        [this] { return internet(); }};
    WindowsTray tray{model, messenger.app(), clock,
                     [this](bool settings) {
                         events.append(settings ? QStringLiteral("open settings") : QStringLiteral("open connection"));
                     },
                     [this] { events.append(QStringLiteral("exit flow")); }};
};

} // namespace kavri::test
