#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>

// The toolkit's theme description: colour roles, text roles and the settings
// of the standard controls. An app builds one ThemeData per brightness and
// hands it to ui::Theme::apply (theme.h), which turns it into the
// application palette, one style sheet and the values that custom-painted
// controls read. Sizes are logical pixels.

namespace ui {

enum class Brightness { light, dark };

// Colour roles of the Material 3 system. Every role is always set.
struct ColorScheme {
    Brightness brightness = Brightness::light;
    QColor primary, onPrimary, secondary, onSecondary;
    QColor primaryContainer, onPrimaryContainer, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor shadow = QColor(0, 0, 0), scrim = QColor(0, 0, 0);

    // The toolkit's own light scheme, in force until an app applies its theme.
    static ColorScheme baselineLight();
};

// Names of the colour roles, for widgets that keep a role rather than a colour
// (so they follow a theme change).
enum class ColorRole {
    primary, onPrimary, secondary, onSecondary,
    primaryContainer, onPrimaryContainer, secondaryContainer, onSecondaryContainer,
    tertiary, onTertiary, tertiaryContainer, onTertiaryContainer,
    error, onError, errorContainer, onErrorContainer,
    surface, onSurface, onSurfaceVariant,
    surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest,
    outline, outlineVariant,
};
QColor roleColor(const ColorScheme& scheme, ColorRole role);

// A colour with its alpha scaled by `opacity` (0..1).
QColor withOpacity(QColor color, qreal opacity);

// Converts logical pixels to the point size Qt fonts take on this screen.
qreal pixelsToPoints(qreal px);

struct TextStyle {
    QString family;
    qreal size = 14;           // logical pixels
    int weight = 400;          // 100..900
    qreal letterSpacing = 0;   // logical pixels
    qreal height = 0;          // line height as a multiple of size; 0: the font's own
    QColor color;

    QFont font() const;
    // Distance between two baselines in logical pixels.
    qreal lineHeight() const;

    TextStyle withColor(QColor c) const { TextStyle s = *this; s.color = std::move(c); return s; }
    TextStyle withSize(qreal px) const { TextStyle s = *this; s.size = px; return s; }
    TextStyle withWeight(int w) const { TextStyle s = *this; s.weight = w; return s; }
    TextStyle withFamily(QString f) const { TextStyle s = *this; s.family = std::move(f); return s; }

    bool operator==(const TextStyle&) const = default;
};

struct TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

enum class TextRole {
    displayLarge, displayMedium, displaySmall,
    headlineLarge, headlineMedium, headlineSmall,
    titleLarge, titleMedium, titleSmall,
    bodyLarge, bodyMedium, bodySmall,
    labelLarge, labelMedium, labelSmall,
};
const TextStyle& roleStyle(const TextTheme& theme, TextRole role);

// An outline: colour and stroke width (no colour: none).
struct BorderSide {
    QColor color;
    qreal width = 1;
};

struct ButtonStyle {
    QColor background;          // transparent for text buttons
    QColor foreground;
    QColor disabledBackground;
    QColor disabledForeground;
    BorderSide border;          // invalid colour: none
    QMargins padding{20, 14, 20, 14};
    int minimumHeight = 48;
    TextStyle textStyle;
    qreal radius = 12;
};

struct InputBorder {
    BorderSide side;
    qreal radius = 12;
};

struct InputDecorationTheme {
    QColor labelColor;
    int labelWeight = 500;
    QColor hintColor;
    QMargins contentPadding{14, 14, 14, 14};
    bool filled = true;
    QColor fillColor;
    bool dense = true;
    InputBorder enabledBorder, focusedBorder, errorBorder, focusedErrorBorder, disabledBorder;
};

struct ThemeData {
    Brightness brightness = Brightness::light;
    ColorScheme colorScheme;
    TextTheme textTheme;
    QString fontFamily;
    QColor scaffoldBackground;

    struct { QColor color; int thickness = 1; int space = 1; } divider;
    struct { QColor background, foreground; qreal elevation = 0; bool centerTitle = false; } appBar;
    struct { QColor color; qreal elevation = 0; qreal radius = 16; BorderSide border; } card;
    struct { QColor background; qreal elevation = 0; qreal radius = 22; BorderSide border; } dialog;
    struct { QColor background; qreal topRadius = 22; bool showDragHandle = true; QColor dragHandle; } bottomSheet;
    ButtonStyle filledButton, outlinedButton, textButton;
    struct { int minimumSize = 44; QColor iconColor, highlight; } iconButton;
    struct {
        QColor background, foreground, selectedBackground, selectedForeground;
        BorderSide border;
        qreal radius = 12;
    } segmentedButton;
    InputDecorationTheme inputDecoration;
    struct { QColor background; int padding = 6; BorderSide border; qreal radius = 8; TextStyle labelStyle; } chip;
    struct { QColor thumbOn, thumbOff, trackOn, trackOff, trackOutline; } switchTheme;
    struct { QColor background; qreal radius = 12; TextStyle textStyle; bool floating = true; } snackBar;
    struct { QColor color; qreal elevation = 4; qreal radius = 12; BorderSide border; } popupMenu;
    struct { QColor background; qreal radius = 8; TextStyle textStyle; } tooltip;

    // The toolkit's defaults for a scheme and a font family: the Material 3
    // type scale and plain settings for every control. Apps replace what
    // their design fixes.
    static ThemeData base(const ColorScheme& scheme, const QString& fontFamily);
};

}  // namespace ui
