#pragma once

#include "core/platform.h"

#include <QtGlobal>

#include <optional>

class QWindow;

namespace kavri {

// Whether the title bar should be dark, from the system's "apps use the light theme" value:
// none means leave the title bar as it is (no value could be read, or the window manager
// decides, as on Linux).
std::optional<bool> titleBarDark(OperatingSystem os, std::optional<quint32> appsUseLightTheme);

// Follows the system's app theme on Windows; does nothing elsewhere.
void applyTitleBarTheme(QWindow &window);

} // namespace kavri
