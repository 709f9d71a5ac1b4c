/*
 * Supplies the default theme and the small conversions that the rest of the theming builds on.
 * ThemeData::base spreads one colour scheme and font family over the text styles and control
 * settings, with baselineLight as the scheme used before an app applies its own. The role lookups
 * map an enum value to the matching member, so widgets can store a role and resolve it again after
 * a theme change. Sizes stay in logical pixels until pixelsToPoints converts them for a font.
 */
#include "ui/theme_data.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace ui {

ColorScheme ColorScheme::baselineLight() {
    // fromRgb ignores the alpha byte and yields an opaque colour, so six-digit values are enough.
    auto c = [](QRgb rgb) { return QColor::fromRgb(rgb); };
    // `shadow` and `scrim` are not assigned below and keep the black from their declaration.
    ColorScheme s;
    s.brightness = Brightness::light;
    s.primary = c(0x6750A4);
    s.onPrimary = c(0xFFFFFF);
    s.primaryContainer = c(0xEADDFF);
    s.onPrimaryContainer = c(0x21005D);
    s.secondary = c(0x625B71);
    s.onSecondary = c(0xFFFFFF);
    s.secondaryContainer = c(0xE8DEF8);
    s.onSecondaryContainer = c(0x1D192B);
    s.tertiary = c(0x7D5260);
    s.onTertiary = c(0xFFFFFF);
    s.tertiaryContainer = c(0xFFD8E4);
    s.onTertiaryContainer = c(0x31111D);
    s.error = c(0xB3261E);
    s.onError = c(0xFFFFFF);
    s.errorContainer = c(0xF9DEDC);
    s.onErrorContainer = c(0x410E0B);
    s.surface = c(0xFEF7FF);
    s.onSurface = c(0x1D1B20);
    s.onSurfaceVariant = c(0x49454F);
    s.surfaceContainerLowest = c(0xFFFFFF);
    s.surfaceContainerLow = c(0xF7F2FA);
    s.surfaceContainer = c(0xF3EDF7);
    s.surfaceContainerHigh = c(0xECE6F0);
    s.surfaceContainerHighest = c(0xE6E0E9);
    s.outline = c(0x79747E);
    s.outlineVariant = c(0xCAC4D0);
    return s;
}

// A new role needs an entry in the enum, a member in ColorScheme and a case here. Without a
// default label, compilers can warn about a missing case.
QColor roleColor(const ColorScheme& s, ColorRole role) {
    switch (role) {
    case ColorRole::primary: return s.primary;
    case ColorRole::onPrimary: return s.onPrimary;
    case ColorRole::secondary: return s.secondary;
    case ColorRole::onSecondary: return s.onSecondary;
    case ColorRole::primaryContainer: return s.primaryContainer;
    case ColorRole::onPrimaryContainer: return s.onPrimaryContainer;
    case ColorRole::secondaryContainer: return s.secondaryContainer;
    case ColorRole::onSecondaryContainer: return s.onSecondaryContainer;
    case ColorRole::tertiary: return s.tertiary;
    case ColorRole::onTertiary: return s.onTertiary;
    case ColorRole::tertiaryContainer: return s.tertiaryContainer;
    case ColorRole::onTertiaryContainer: return s.onTertiaryContainer;
    case ColorRole::error: return s.error;
    case ColorRole::onError: return s.onError;
    case ColorRole::errorContainer: return s.errorContainer;
    case ColorRole::onErrorContainer: return s.onErrorContainer;
    case ColorRole::surface: return s.surface;
    case ColorRole::onSurface: return s.onSurface;
    case ColorRole::onSurfaceVariant: return s.onSurfaceVariant;
    case ColorRole::surfaceContainerLowest: return s.surfaceContainerLowest;
    case ColorRole::surfaceContainerLow: return s.surfaceContainerLow;
    case ColorRole::surfaceContainer: return s.surfaceContainer;
    case ColorRole::surfaceContainerHigh: return s.surfaceContainerHigh;
    case ColorRole::surfaceContainerHighest: return s.surfaceContainerHighest;
    case ColorRole::outline: return s.outline;
    case ColorRole::outlineVariant: return s.outlineVariant;
    }
    // Reached only by a value outside the enum.
    return s.onSurface;
}

// Scales the alpha the colour already has instead of replacing it: 0.5 applied to a
// half-transparent colour gives 0.25.
QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// A point is 1/72 inch, so 14 pixels at 96 dpi are 10.5 points. The primary screen's vertical
// density is used, whichever screen a widget is on.
qreal pixelsToPoints(qreal px) {
    qreal dpi = 96;
    if (auto* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchY();
    // Written as a negation so that NaN falls back to 96 as well as zero and negative values.
    if (!(dpi > 0)) dpi = 96;
    return px * 72.0 / dpi;
}

// `size` must be above zero, as Qt rejects other point sizes. Colour and line height have no place
// in a QFont, so painters must take them from the style.
QFont TextStyle::font() const {
    QFont f(family);
    f.setPointSizeF(pixelsToPoints(size));
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// For size 14 and height 20/14 this gives 20. Without a multiple, the metrics of the font Qt
// actually picks decide.
qreal TextStyle::lineHeight() const {
    if (height > 0) return size * height;
    return QFontMetricsF(font()).lineSpacing();
}

// Returns a reference into `t`, so the text theme must outlive its use; do not pass a temporary.
const TextStyle& roleStyle(const TextTheme& t, TextRole role) {
    switch (role) {
    case TextRole::displayLarge: return t.displayLarge;
    case TextRole::displayMedium: return t.displayMedium;
    case TextRole::displaySmall: return t.displaySmall;
    case TextRole::headlineLarge: return t.headlineLarge;
    case TextRole::headlineMedium: return t.headlineMedium;
    case TextRole::headlineSmall: return t.headlineSmall;
    case TextRole::titleLarge: return t.titleLarge;
    case TextRole::titleMedium: return t.titleMedium;
    case TextRole::titleSmall: return t.titleSmall;
    case TextRole::bodyLarge: return t.bodyLarge;
    case TextRole::bodyMedium: return t.bodyMedium;
    case TextRole::bodySmall: return t.bodySmall;
    case TextRole::labelLarge: return t.labelLarge;
    case TextRole::labelMedium: return t.labelMedium;
    case TextRole::labelSmall: return t.labelSmall;
    }
    return t.bodyMedium;
}

// Fields not assigned here keep the defaults of their declarations, for example the card radius of
// 16 and the input padding of 14.
ThemeData ThemeData::base(const ColorScheme& s, const QString& family) {
    ThemeData d;
    d.brightness = s.brightness;
    d.colorScheme = s;
    d.fontFamily = family;
    d.scaffoldBackground = s.surface;

    // Takes the line height in pixels but stores it as a multiple of the size, so it scales with
    // later changes: 24 at size 16 is 1.5, and withSize(14.5) then gives 21.75.
    auto style = [&](qreal size, int weight, qreal spacing, qreal lineHeight) {
        return TextStyle{family, size, weight, spacing, lineHeight / size, s.onSurface};
    };
    TextTheme& t = d.textTheme;
    t.displayLarge = style(57, 400, -0.25, 64);
    t.displayMedium = style(45, 400, 0, 52);
    t.displaySmall = style(36, 400, 0, 44);
    t.headlineLarge = style(32, 400, 0, 40);
    t.headlineMedium = style(28, 400, 0, 36);
    t.headlineSmall = style(24, 400, 0, 32);
    t.titleLarge = style(22, 400, 0, 28);
    t.titleMedium = style(16, 500, 0.15, 24);
    t.titleSmall = style(14, 500, 0.1, 20);
    t.bodyLarge = style(16, 400, 0.5, 24);
    t.bodyMedium = style(14, 400, 0.25, 20);
    t.bodySmall = style(12, 400, 0.4, 16).withColor(s.onSurfaceVariant);
    t.labelLarge = style(14, 500, 0.1, 20);
    t.labelMedium = style(12, 500, 0.5, 16);
    t.labelSmall = style(11, 500, 0.5, 16);

    d.divider.color = s.outlineVariant;
    d.appBar.background = s.surface;
    d.appBar.foreground = s.onSurface;
    d.card.color = s.surfaceContainerLow;
    d.dialog.background = s.surfaceContainerHigh;
    d.bottomSheet.background = s.surfaceContainerLow;
    d.bottomSheet.dragHandle = withOpacity(s.onSurfaceVariant, 0.4);

    // Its colour is not what buttons show: the sheet takes the text colour from each button's
    // foreground.
    const TextStyle buttonText = t.labelLarge;
    // Values follow the member order of ButtonStyle, so reordering the struct would silently shift
    // them. The empty braces leave the border colour invalid, which means no border. Margins run
    // left, top, right, bottom, and radius 20 is half the height of 40, which makes fully round
    // ends.
    d.filledButton = ButtonStyle{s.primary, s.onPrimary, withOpacity(s.onSurface, 0.12),
                                 withOpacity(s.onSurface, 0.38), {}, {24, 10, 24, 10}, 40, buttonText, 20};
    d.outlinedButton = ButtonStyle{Qt::transparent, s.primary, Qt::transparent, withOpacity(s.onSurface, 0.38),
                                   {s.outline, 1}, {24, 10, 24, 10}, 40, buttonText, 20};
    d.textButton = ButtonStyle{Qt::transparent, s.primary, Qt::transparent, withOpacity(s.onSurface, 0.38),
                               {}, {12, 10, 12, 10}, 40, buttonText, 20};
    // The sheet halves this size for the corner radius, so 40 gives a round button with radius 20.
    d.iconButton = {40, s.onSurfaceVariant, withOpacity(s.onSurface, 0.08)};
    d.segmentedButton = {Qt::transparent, s.onSurface, s.secondaryContainer, s.onSecondaryContainer,
                         {s.outline, 1}, 20};
    // Assigned field by field, so the label weight, padding and the filled and dense flags keep
    // their defaults.
    d.inputDecoration.labelColor = s.onSurfaceVariant;
    d.inputDecoration.hintColor = s.onSurfaceVariant;
    d.inputDecoration.fillColor = s.surfaceContainerHighest;
    d.inputDecoration.enabledBorder = {{s.outline, 1}, 4};
    // Twice the enabled width; styleSheetFor takes the difference out of the padding.
    d.inputDecoration.focusedBorder = {{s.primary, 2}, 4};
    d.inputDecoration.errorBorder = {{s.error, 1}, 4};
    d.inputDecoration.focusedErrorBorder = {{s.error, 2}, 4};
    d.inputDecoration.disabledBorder = {{withOpacity(s.onSurface, 0.12), 1}, 4};
    d.chip = {Qt::transparent, 8, {s.outline, 1}, 8, t.labelLarge};
    d.switchTheme = {s.onPrimary, s.outline, s.primary, s.surfaceContainerHighest, s.outline};
    // Text and background swap their usual roles to stand out from the page. The final false turns
    // off `floating`, which is on by default.
    d.snackBar = {s.onSurface, 4, t.bodyMedium.withColor(s.surface), false};
    d.popupMenu = {s.surfaceContainer, 3, 4, {}};
    d.tooltip = {withOpacity(s.onSurface, 0.9), 4, t.bodySmall.withColor(s.surface)};
    return d;
}

}  // namespace ui
