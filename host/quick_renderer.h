#pragma once

#include "core/platform.h"

namespace kavri {

// Picks Qt Quick's renderer for the windows still to be made and says which one, and why, in
// the log. It asks what OpenGL would be without loading OpenGL: whether the X server lets clients
// render on a GPU (DRI3 or DRI2), and whether a GPU device exists. Needs the application's
// connection to its display.
void selectQuickRenderer(const PlatformContext &platform);

} // namespace kavri
