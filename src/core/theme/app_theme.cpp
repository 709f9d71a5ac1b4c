/*
 * Builds a complete theme from a brightness alone. schemeFor() turns the brightness into named
 * colours; build() starts from the library's base theme and overwrites its components with them,
 * while textTheme() and button() supply the shared text and button styles. The font families come
 * from loadAppFonts(), which registers the fonts on first use, so a QGuiApplication must exist
 * before a theme or a mono style is made.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_fonts.h"

namespace {

constexpr QRgb white = 0xFFFFFFFF;

// fromRgba reads 0xAARRGGBB and keeps the alpha byte, which QColor(QRgb) would ignore; a constant
// must therefore start with FF to be opaque. For dark, pick(b, 0xFF1D4ED8, 0xFF6C93F5) gives
// #6C93F5.
QColor pick(ui::Brightness b, QRgb light, QRgb dark) {
    return QColor::fromRgba(b == ui::Brightness::light ? light : dark);
}

// Some roles are copies of others, such as secondary of primary, so the order matters: the source
// must have its colour before it is copied. A change to primaryContainer also recolours the
// segmented button, which uses the secondaryContainer copy.
ui::ColorScheme schemeFor(ui::Brightness b) {
    ui::ColorScheme s;
    s.brightness = b;
    s.primary = pick(b, 0xFF1D4ED8, 0xFF6C93F5);
    s.onPrimary = pick(b, white, 0xFF08101D);
    s.secondary = s.primary;
    s.onSecondary = s.onPrimary;
    s.primaryContainer = pick(b, 0xFFE4EBFB, 0xFF1B2E4F);
    s.onPrimaryContainer = pick(b, 0xFF15329B, 0xFF6C93F5);
    s.secondaryContainer = s.primaryContainer;
    s.onSecondaryContainer = s.onPrimaryContainer;
    s.tertiary = pick(b, 0xFF13795B, 0xFF3FBF93);
    s.onTertiary = QColor::fromRgba(white);
    s.tertiaryContainer = pick(b, 0xFFDFF1EA, 0xFF0F2A22);
    s.onTertiaryContainer = s.tertiary;
    s.error = pick(b, 0xFFC0392B, 0xFFF07167);
    s.onError = QColor::fromRgba(white);
    s.errorContainer = pick(b, 0xFFFBE6E3, 0xFF331916);
    s.onErrorContainer = s.error;
    s.surface = pick(b, 0xFFF6F8FC, 0xFF0A1220);
    s.onSurface = pick(b, 0xFF0F1B2D, 0xFFE8EEF7);
    // Lowest, Low and the plain container share one colour, High and Highest another, so there are
    // two levels in effect: white and #EFF3F9 when light.
    s.surfaceContainerLowest = pick(b, white, 0xFF111C2E);
    s.surfaceContainerLow = s.surfaceContainerLowest;
    s.surfaceContainer = s.surfaceContainerLowest;
    s.surfaceContainerHigh = pick(b, 0xFFEFF3F9, 0xFF17253B);
    s.surfaceContainerHighest = s.surfaceContainerHigh;
    s.onSurfaceVariant = pick(b, 0xFF5A6B84, 0xFF93A4BD);
    s.outline = pick(b, 0xFFE1E8F2, 0xFF20304A);
    s.outlineVariant = s.outline;
    return s;
}

// Holds the measures and font common to the filled, outlined and text buttons, which differ only
// in colours and border. The text style carries no colour of its own ({} is an invalid QColor);
// the colours travel in the foreground arguments.
ui::ButtonStyle button(QColor background, QColor foreground, QColor disabledBackground, QColor disabledForeground,
                       ui::BorderSide border, const QString& family) {
    return ui::ButtonStyle{std::move(background),
                           std::move(foreground),
                           std::move(disabledBackground),
                           std::move(disabledForeground),
                           std::move(border),
                           QMargins(20, 14, 20, 14),
                           48,
                           ui::TextStyle{family, 15, 600, 0.1, 0, {}},
                           12};
}

}  // namespace

ui::ThemeData AppTheme::light() { return build(ui::Brightness::light); }
ui::ThemeData AppTheme::dark() { return build(ui::Brightness::dark); }
ui::ThemeData AppTheme::forBrightness(ui::Brightness brightness) { return build(brightness); }

ui::InputBorder AppTheme::border(const QColor& color, qreal width) { return ui::InputBorder{{color, width}, 12}; }

ui::TextTheme AppTheme::textTheme(const ui::TextTheme& base, const ui::ColorScheme& scheme) {
    const QString family = loadAppFonts().text;
    // Large headings are set tighter (-0.8 at size 32) and small labels wider (0.4 at 11.5);
    // family, line height and colour are common to all.
    auto style = [&](qreal size, int weight, qreal spacing) {
        return ui::TextStyle{family, size, weight, spacing, 1.35, scheme.onSurface};
    };
    // Styles not assigned below keep what the base gave them.
    ui::TextTheme t = base;
    t.displaySmall = style(32, 700, -0.8);
    t.headlineMedium = style(26, 700, -0.6);
    t.headlineSmall = style(22, 700, -0.4);
    t.titleLarge = style(18, 700, -0.2);
    t.titleMedium = style(16, 600, -0.1);
    t.titleSmall = style(14.5, 600, 0);
    t.bodyLarge = style(15.5, 400, 0);
    t.bodyMedium = style(14.5, 400, 0);
    t.bodySmall = style(13, 400, 0);
    // These two overrides must follow the style() call, which sets onSurface and 1.35. The
    // fallback serves a scheme without onSurfaceVariant; schemeFor() always sets one.
    t.bodySmall.color = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
    t.bodySmall.height = 1.4;
    t.labelLarge = style(14, 600, 0);
    t.labelMedium = style(12.5, 600, 0.2);
    t.labelSmall = style(11.5, 600, 0.4);
    return t;
}

ui::ThemeData AppTheme::build(ui::Brightness brightness) {
    const QString family = loadAppFonts().text;
    const ui::ColorScheme s = schemeFor(brightness);
    // base() has to come first, since the assignments below replace parts of its result. A brace
    // list replaces a whole component, and a field it omits gets its default, not the base's
    // value; bottomSheet and inputDecoration are set field by field and keep the rest.
    ui::ThemeData d = ui::ThemeData::base(s, family);
    d.textTheme = textTheme(d.textTheme, s);

    d.scaffoldBackground = s.surface;
    d.divider = {s.outline, 1, 1};
    d.appBar = {s.surface, s.onSurface, 0, false};
    d.card = {s.surfaceContainerLowest, 0, 16, {s.outline, 1}};
    d.dialog = {s.surfaceContainerLowest, 0, 22, {s.outline, 1}};
    d.bottomSheet.background = s.surfaceContainerLowest;
    d.bottomSheet.topRadius = 22;
    d.bottomSheet.showDragHandle = true;

    // The disabled look is onSurface at opacity 0.12 behind and 0.38 in front, so it follows the
    // brightness without colours of its own.
    d.filledButton = button(s.primary, s.onPrimary, ui::withOpacity(s.onSurface, 0.12),
                            ui::withOpacity(s.onSurface, 0.38), {}, family);
    // Has the card's fill, enabled or disabled, so on a card the border alone marks its edge; when
    // disabled, the text fades.
    d.outlinedButton = button(s.surfaceContainerLowest, s.onSurface, s.surfaceContainerLowest,
                              ui::withOpacity(s.onSurface, 0.38), {s.outline, 1}, family);
    d.textButton = button(Qt::transparent, s.primary, Qt::transparent, ui::withOpacity(s.onSurface, 0.38), {}, family);
    d.iconButton = {44, s.onSurfaceVariant, s.surfaceContainerHigh};
    d.segmentedButton = {s.surfaceContainerLowest, s.onSurfaceVariant, s.secondaryContainer, s.onSecondaryContainer,
                         {s.outline, 1}, 12};

    // A reference, so the assignments change d itself.
    ui::InputDecorationTheme& in = d.inputDecoration;
    in.labelColor = s.onSurfaceVariant;
    in.labelWeight = 500;
    in.hintColor = s.onSurfaceVariant;
    in.dense = true;
    in.contentPadding = QMargins(14, 14, 14, 14);
    in.filled = true;
    // The dark fill, #17253B, is a step lighter than the card's #111C2E, so a field stands out on
    // a card; the light fill is white like the card, and the border sets it apart.
    in.fillColor = brightness == ui::Brightness::light ? QColor(Qt::white) : s.surfaceContainerHigh;
    in.enabledBorder = border(s.outline);
    // Focus shows by width as well, 1.8 against the default 1.2; in the error state the width is
    // the only difference, as the colour stays.
    in.focusedBorder = border(s.primary, 1.8);
    in.errorBorder = border(s.error);
    in.focusedErrorBorder = border(s.error, 1.8);
    in.disabledBorder = border(ui::withOpacity(s.outline, 0.5));

    d.chip = {s.surfaceContainerHigh, 6, {s.outline, 1}, 8, ui::TextStyle{family, 13, 500, 0, 0, s.onSurface}};
    d.switchTheme = {QColor(Qt::white), s.surfaceContainerLowest, s.tertiary, s.surfaceContainerHigh, s.outline};

    const bool light = brightness == ui::Brightness::light;
    // The snack bar and the tooltip are dark in both themes. Their literals repeat values of
    // schemeFor(): #0F1B2D is the light onSurface, #17253B the dark surfaceContainerHigh. A change
    // there does not reach them.
    d.snackBar = {light ? QColor::fromRgba(0xFF0F1B2D) : QColor::fromRgba(0xFF17253B), 12,
                  ui::TextStyle{family, 14, 400, 0, 0, light ? QColor(Qt::white) : QColor::fromRgba(0xFFE8EEF7)},
                  true};
    d.popupMenu = {s.surfaceContainerLowest, 4, 12, {s.outline, 1}};
    d.tooltip = {light ? QColor::fromRgba(0xFF0F1B2D) : QColor::fromRgba(0xFF17253B), 8,
                 ui::TextStyle{family, 12, 400, 0, 0, QColor(Qt::white)}};
    return d;
}

// The colour is copied from the given text theme, so a style kept across a theme change holds the
// old colour and has to be made again.
ui::TextStyle MonoTextStyle::mono(const ui::TextTheme& textTheme) {
    return ui::TextStyle{loadAppFonts().mono, 13.5, 400, 0, 1.3, textTheme.bodyMedium.color};
}

// Weight 600 is that of the bundled SemiBold file, so the bold figures have a real face to use.
ui::TextStyle MonoTextStyle::monoStrong(const ui::TextTheme& textTheme) { return mono(textTheme).withWeight(600); }
