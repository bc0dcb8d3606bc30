#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kavri {

// The app bypass selection: whether it is on, and the executables whose traffic skips the VPN.
class AppSplitSettings
{
public:
    AppSplitSettings() = default;
    AppSplitSettings(bool enabled, QStringList paths) : m_enabled(enabled), m_paths(std::move(paths)) {}

    bool enabled() const { return m_enabled; }
    const QStringList &paths() const { return m_paths; }

    // The stored form: base64 of the compact JSON {"enabled": ..., "paths": [...]}, UTF-8.
    QString encode() const;
    // Reads the stored form; none or "" gives the default. A bare JSON array of paths is read as
    // those paths, not enabled. Throws FormatError (bad base64, UTF-8 or JSON) or TypeError.
    static AppSplitSettings decode(const std::optional<QString> &text);

    bool operator==(const AppSplitSettings &) const = default;

private:
    bool m_enabled = false;
    QStringList m_paths;
};

} // namespace kavri
