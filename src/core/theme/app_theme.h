#pragma once

#include "ui/theme_data.h"

// The app's two themes, made by one builder from the brightness. Apply one
// with ui::Theme::apply(AppTheme::light()). Each call builds a fresh theme.
class AppTheme {
public:
    static ui::ThemeData light();
    static ui::ThemeData dark();
    static ui::ThemeData forBrightness(ui::Brightness brightness);

private:
    static ui::ThemeData build(ui::Brightness brightness);
    static ui::TextTheme textTheme(const ui::TextTheme& base, const ui::ColorScheme& scheme);
    static ui::InputBorder border(const QColor& color, qreal width = 1.2);
};

// The monospace styles for figures (amounts, times, counts, document
// numbers). Derive from them with another size, weight or colour; the family
// stays the monospace one.
struct MonoTextStyle {
    static ui::TextStyle mono(const ui::TextTheme& textTheme);
    static ui::TextStyle monoStrong(const ui::TextTheme& textTheme);
};
