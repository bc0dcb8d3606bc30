#pragma once

#include "ui/kavri_theme.h"

#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kavri {

// The colour roles of the theme in force, read by every screen as `AppColors.colors`. A change
// of theme cross-fades every role over 200 ms; the first theme applies at once.
class AppColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(kavri::ColorScheme colors READ colors NOTIFY colorsChanged)
    Q_PROPERTY(kavri::KavriTheme theme READ theme NOTIFY themeChanged)
public:
    static constexpr int crossFadeMilliseconds = 200;

    explicit AppColors(const KavriTheme &initial, QObject *parent = nullptr);

    ColorScheme colors() const { return m_colors; }
    KavriTheme theme() const { return m_theme; }
    void setTheme(const KavriTheme &theme);

    // The instance of the app built on this engine (a default light one when the engine runs
    // screens without the app, as the screen tests do).
    static AppColors *create(QQmlEngine *engine, QJSEngine *);

Q_SIGNALS:
    void colorsChanged();
    void themeChanged();

private:
    void setColors(const ColorScheme &colors);

    KavriTheme m_theme;
    ColorScheme m_colors;
    ColorScheme m_fadeFrom;
    QVariantAnimation m_fade;
};

} // namespace kavri
