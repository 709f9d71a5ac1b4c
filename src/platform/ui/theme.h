#pragma once

#include "ui/theme_data.h"

#include <QObject>
#include <QPalette>

#include <functional>

class QWidget;

namespace ui {

// The theme in force for the whole application. `apply` sets the palette,
// the application font and one generated style sheet, then emits `changed`;
// custom-painted controls read `Theme::of()` when they paint and repaint on
// `changed` (see onThemeChanged).
//
// The platform's own brightness is read from the platform palette before the
// app's palette is first applied, and again whenever the platform reports a
// theme change; `platformBrightnessChanged` tells the owner of the theme mode
// so that "follow the system" can switch.
class Theme : public QObject {
    Q_OBJECT
public:
    static Theme& instance();

    // The theme in force; the toolkit's light default before any apply.
    static const ThemeData& of();
    static void apply(const ThemeData& theme);

    Brightness platformBrightness() const { return platformBrightness_; }

Q_SIGNALS:
    void changed();
    void platformBrightnessChanged(ui::Brightness brightness);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Theme();
    void recheckPlatform();

    ThemeData current_;
    bool applied_ = false;
    bool recheckPosted_ = false;
    Brightness platformBrightness_ = Brightness::light;
};

// Light or dark, judged from a palette's window and text colours.
Brightness brightnessOf(const QPalette& palette);

QPalette paletteFor(const ThemeData& theme);
QString styleSheetFor(const ThemeData& theme);

// True when `widget` has the focus and got it from the keyboard (Tab,
// Backtab, a shortcut): custom controls draw their focus ring only then.
bool hasKeyboardFocus(const QWidget* widget);

// Marks a widget that paints an opaque page or panel background (shadows of
// cards inside it are drawn within it).
void markSurface(QWidget* widget);
bool isSurface(const QWidget* widget);

// Calls `fn` after every theme change while `context` lives.
void onThemeChanged(QObject* context, std::function<void()> fn);

// "rgba(r, g, b, a)" for style sheets.
QString cssColor(const QColor& color);

}  // namespace ui
