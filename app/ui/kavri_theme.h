#pragma once

#include "ui/theme_mode.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// The twelve colour roles every screen reads.
struct ColorScheme
{
    Q_GADGET
    QML_VALUE_TYPE(colorScheme)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
public:
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, secondary, surface, surfaceContainer, onSurface,
        onSurfaceVariant, outline, outlineVariant, error;

    // The scheme `amount` of the way from `from` to `to` (0 gives `from`, 1 gives `to`).
    static ColorScheme blend(const ColorScheme &from, const ColorScheme &to, double amount);
    bool operator==(const ColorScheme &) const = default;
};

// Everything of the look that is fixed per brightness: colours, the font with its fallback, the
// four text styles, the product name's style, the shapes of cards, dialogs, fields and buttons,
// the dim behind a modal dialog and the keyboard-focus ring of the controls we draw.
struct KavriTheme
{
    Q_GADGET
    QML_VALUE_TYPE(kavriTheme)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(kavri::ColorScheme colors MEMBER colors CONSTANT)
    Q_PROPERTY(QFont font MEMBER font CONSTANT)
    Q_PROPERTY(QFont headlineLarge MEMBER headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineSmall MEMBER headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge MEMBER titleLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(QFont brandName MEMBER brandName CONSTANT)
    Q_PROPERTY(double bodyLineHeight MEMBER bodyLineHeight CONSTANT)
    Q_PROPERTY(double cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(double dialogRadius MEMBER dialogRadius CONSTANT)
    Q_PROPERTY(double fieldRadius MEMBER fieldRadius CONSTANT)
    Q_PROPERTY(double buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(double cardPadding MEMBER cardPadding CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(double focusRingWidth MEMBER focusRingWidth CONSTANT)
    Q_PROPERTY(double focusRingGap MEMBER focusRingGap CONSTANT)
    Q_PROPERTY(double disabledOpacity MEMBER disabledOpacity CONSTANT)
public:
    bool dark = false;
    ColorScheme colors;
    QFont font;
    QFont headlineLarge;
    QFont headlineSmall;
    QFont titleLarge;
    QFont bodyMedium;
    QFont brandName;
    double bodyLineHeight = 1.5;
    double cardRadius = 18;
    double dialogRadius = 18;
    double fieldRadius = 9;
    double buttonRadius = 100;
    double cardPadding = 24;
    // Darkens what lies behind a modal dialog, in the dark theme as in the light one.
    QColor scrim;
    double focusRingWidth = 2;
    double focusRingGap = 2; // between the control's edge and the ring
    double disabledOpacity = 0.38;
};

KavriTheme kavriTheme(ThemeMode brightness);

} // namespace kavri
