/*
 * Holds the theme and the colours shown, which during a change are a blend: setTheme() starts a 0
 * to 1 animation, and each of its steps goes through setColors(), which signals only real changes.
 */
#include "ui/app_colors.h"

#include "ui/kavri_vpn_app.h"

#include <QQmlEngine>

namespace kavri {

AppColors::AppColors(const KavriTheme &initial, QObject *parent)
    : QObject(parent), m_theme(initial), m_colors(initial.colors)
{
    m_fade.setDuration(crossFadeMilliseconds);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    QObject::connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setColors(ColorScheme::blend(m_fadeFrom, m_theme.colors, value.toDouble()));
    });
}

void AppColors::setTheme(const KavriTheme &theme)
{
    m_fade.stop();
    // Starts from the colours on screen, so a change in mid-fade does not jump back to either
    // theme.
    m_fadeFrom = m_colors;
    m_theme = theme;
    Q_EMIT themeChanged();
    m_fade.start();
}

void AppColors::setColors(const ColorScheme &colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    Q_EMIT colorsChanged();
}

AppColors *AppColors::create(QQmlEngine *engine, QJSEngine *)
{
    AppColors *colors = nullptr;
    if (auto *app = KavriVpnApp::of(engine))
        colors = app->appColors();
    else
        colors = new AppColors(kavriTheme(ThemeMode::Light), engine);
    // The engine must not collect an object that the app or a parent owns.
    QJSEngine::setObjectOwnership(colors, QJSEngine::CppOwnership);
    return colors;
}

} // namespace kavri
