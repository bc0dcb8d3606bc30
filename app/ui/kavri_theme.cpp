/*
 * Builds the two looks: kavriTheme() picks a colour table by brightness, sets up one base font and
 * derives the text styles from it, while ColorScheme::blend() gives the colours between two
 * schemes, role by role. Both return fresh values and keep no state between calls.
 */
#include "ui/kavri_theme.h"

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

QColor mix(const QColor &from, const QColor &to, double amount)
{
    const auto channel = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

// Values are 0xAARRGGBB, so 0xFF146B51 is opaque with red 20, green 107 and blue 81. Both tables
// are filled during static initialisation, so kavriTheme() must not be called from another file's
// static initialiser.
const ColorScheme lightColors{
    .primary = QColor::fromRgba(0xFF146B51),
    .onPrimary = QColor::fromRgba(0xFFFFFFFF),
    .primaryContainer = QColor::fromRgba(0xFFD2EBE1),
    .onPrimaryContainer = QColor::fromRgba(0xFF146B51),
    .secondary = QColor::fromRgba(0xFF225E7A),
    .surface = QColor::fromRgba(0xFFF5FAF8),
    .surfaceContainer = QColor::fromRgba(0xFFE6F1ED),
    .onSurface = QColor::fromRgba(0xFF102B23),
    .onSurfaceVariant = QColor::fromRgba(0xFF49665C),
    .outline = QColor::fromRgba(0xFF69877C),
    .outlineVariant = QColor::fromRgba(0xFFB9D0C7),
    .error = QColor::fromRgba(0xFFA32222),
};

const ColorScheme darkColors{
    .primary = QColor::fromRgba(0xFFA2F0CF),
    .onPrimary = QColor::fromRgba(0xFF102B23),
    .primaryContainer = QColor::fromRgba(0xFF183935),
    .onPrimaryContainer = QColor::fromRgba(0xFFA2F0CF),
    .secondary = QColor::fromRgba(0xFF9FD5ED),
    .surface = QColor::fromRgba(0xFF08151B),
    .surfaceContainer = QColor::fromRgba(0xFF0E2027),
    .onSurface = QColor::fromRgba(0xFFF1F8F5),
    .onSurfaceVariant = QColor::fromRgba(0xFFADBFBC),
    .outline = QColor::fromRgba(0xFF617C82),
    .outlineVariant = QColor::fromRgba(0xFF283F46),
    .error = QColor::fromRgba(0xFFFFB9B3),
};

// Works on a copy of `base`, so its families and capitalisation carry over. A letter spacing of 0
// leaves the base's own; any other is in pixels, so -1.0 sets letters one pixel closer.
QFont textStyle(const QFont &base, int pixelSize, int weight, double letterSpacing = 0)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

} // namespace

ColorScheme ColorScheme::blend(const ColorScheme &from, const ColorScheme &to, double amount)
{
    // A role left out here would still compile and come out as an invalid default colour, so a new
    // role needs its own line.
    return {
        .primary = mix(from.primary, to.primary, amount),
        .onPrimary = mix(from.onPrimary, to.onPrimary, amount),
        .primaryContainer = mix(from.primaryContainer, to.primaryContainer, amount),
        .onPrimaryContainer = mix(from.onPrimaryContainer, to.onPrimaryContainer, amount),
        .secondary = mix(from.secondary, to.secondary, amount),
        .surface = mix(from.surface, to.surface, amount),
        .surfaceContainer = mix(from.surfaceContainer, to.surfaceContainer, amount),
        .onSurface = mix(from.onSurface, to.onSurface, amount),
        .onSurfaceVariant = mix(from.onSurfaceVariant, to.onSurfaceVariant, amount),
        .outline = mix(from.outline, to.outline, amount),
        .outlineVariant = mix(from.outlineVariant, to.outlineVariant, amount),
        .error = mix(from.error, to.error, amount),
    };
}

KavriTheme kavriTheme(ThemeMode brightness)
{
    KavriTheme theme;
    theme.dark = brightness == ThemeMode::Dark;
    theme.colors = theme.dark ? darkColors : lightColors;
    // Black with an alpha out of 255: 150 covers about 59% and 82 about 32%.
    theme.scrim = QColor(0, 0, 0, theme.dark ? 150 : 82);
    // The family of the design, with the desktop's sans-serif where it is not installed.
    theme.font.setFamilies({u"Segoe UI"_s, u"sans-serif"_s});
    theme.font.setPixelSize(14);
    theme.font.setCapitalization(QFont::MixedCase);
    // The styles are copies, so the base font must be complete by this point; a later change to it
    // would not reach them.
    theme.headlineLarge = textStyle(theme.font, 36, 700, -1.0);
    theme.headlineSmall = textStyle(theme.font, 24, 700, -0.5);
    theme.titleLarge = textStyle(theme.font, 20, 600);
    theme.bodyMedium = textStyle(theme.font, 14, 400);
    theme.brandName = textStyle(theme.font, 22, 700, -0.7);
    return theme;
}

} // namespace kavri
