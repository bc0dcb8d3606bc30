#pragma once

#include <QPainterPath>
#include <QStringView>

#include <optional>

namespace kavri {

// The outline that SVG path data describes, for the icons we draw ourselves. Reads the absolute
// commands M, L, H, V, C, A (without axis rotation) and Z, each with repeated arguments. None for
// anything else, or when the data does not start with M; empty data is an empty outline.
std::optional<QPainterPath> painterPathFromSvg(QStringView data);

} // namespace kavri
