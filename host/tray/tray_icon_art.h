#pragma once

#include "tray_presentation.h"

#include <QIcon>

#include <array>

namespace kavri {

// The sizes each picture is drawn at, in pixels.
inline constexpr std::array trayIconSizes{16, 20, 24, 32, 48};

// The picture for `kind`, our own artwork drawn at every size of trayIconSizes.
QIcon trayIconArt(TrayIconKind kind);

} // namespace kavri
