/*
 * Reads the user's app theme from the Windows registry, decides between dark and light, and sets
 * the window's title bar to match. The decision makes no system calls, so it compiles on every
 * platform.
 */
#include "title_bar_theme.h"

#include <QWindow>

#ifdef Q_OS_WIN
#include <QSettings>
#include <dwmapi.h>
#include <windows.h>
#endif

namespace kavri {

std::optional<bool> titleBarDark(OperatingSystem os, std::optional<quint32> appsUseLightTheme)
{
    if (os != OperatingSystem::Windows || !appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

#ifdef Q_OS_WIN
namespace {
std::optional<quint32> appsUseLightTheme()
{
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant value = personalize.value(QStringLiteral("AppsUseLightTheme"));
    // A missing value is an invalid QVariant, which toUInt() would turn into 0, and so into a dark
    // title bar.
    if (value.typeId() != QMetaType::Int && value.typeId() != QMetaType::UInt)
        return std::nullopt;
    return value.toUInt();
}
} // namespace

void applyTitleBarTheme(QWindow &window)
{
    const std::optional<bool> dark = titleBarDark(OperatingSystem::Windows, appsUseLightTheme());
    if (!dark)
        return;
    // The attribute is read as a four-byte BOOL, so a C++ bool would have the wrong size.
    const BOOL value = *dark ? TRUE : FALSE;
    constexpr DWORD immersiveDarkMode = 20;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window.winId()), immersiveDarkMode, &value, sizeof value);
}
#else
void applyTitleBarTheme(QWindow &) {}
#endif

} // namespace kavri
