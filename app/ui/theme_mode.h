#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri {

namespace ThemeModes {
Q_NAMESPACE
QML_NAMED_ELEMENT(ThemeMode)

enum class ThemeMode { Light, Dark };
Q_ENUM_NS(ThemeMode)
} // namespace ThemeModes

using ThemeModes::ThemeMode;

// The mode remembered in the appearance file. Anything but exactly "dark" (after trimming), and
// any failure to read, is light; nothing is reported.
ThemeMode readThemeMode(const std::optional<QString> &appearanceFile);

// Replaces the whole file with the mode's name, creating its folder first. The file is never
// left half-written: the new content lands under the name only once it is complete. False when
// the folder or the file cannot be written.
bool saveThemeMode(const QString &appearanceFile, ThemeMode mode);

QString themeModeName(ThemeMode mode);

} // namespace kavri
