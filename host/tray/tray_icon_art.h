#pragma once

#include "tray_presentation.h"

#include <QIcon>

#include <array>

namespace kavri {

// The sizes each picture is drawn at, in pixels.
inline constexpr std::array trayIconSizes{16, 20, 24, 32, 48};

// The picture for `kind`, drawn from our own artwork at every size of trayIconSizes. A null
// icon when the artwork cannot be read.
QIcon trayIconArt(TrayIconKind kind);

} // namespace kavri
