/*
 * Keeps the applied theme in step with the theme mode and the platform's brightness. A change of
 * either runs apply(), which reduces both to one brightness and builds a theme only when that
 * differs from the applied one.
 */
#include "core/theme/theme_binding.h"

#include "core/preferences/providers.h"
#include "core/theme/app_theme.h"
#include "ui/theme.h"

ui::Brightness brightnessFor(ThemeMode mode, ui::Brightness platform) {
    switch (mode) {
    case ThemeMode::light: return ui::Brightness::light;
    case ThemeMode::dark: return ui::Brightness::dark;
    case ThemeMode::system: break;
    }
    return platform;
}

AppThemeBinding::AppThemeBinding(state::ProviderContainer& container, QObject* parent)
    : QObject(parent), watcher_(container) {
    // Read the platform's brightness before the app's palette hides it.
    ui::Theme& theme = ui::Theme::instance();
    connect(&theme, &ui::Theme::platformBrightnessChanged, this, [this] { apply(); });
    watcher_.watch(themeModeControllerProvider, [this](const ThemeMode& mode) {
        mode_ = mode;
        apply();
    });
    // Covers a watch() that has delivered no mode: the theme then comes from the initial mode_.
    if (!applied_) apply();
}

void AppThemeBinding::apply() {
    const ui::Brightness wanted = brightnessFor(mode_, ui::Theme::instance().platformBrightness());
    // In light mode, a platform switch to dark still yields light and ends here.
    if (applied_ && wanted == brightness_) return;
    // Emitted while the old theme is still in place; the first run has none to leave and stays
    // silent.
    if (applied_) Q_EMIT aboutToChange();
    applied_ = true;
    brightness_ = wanted;
    ui::Theme::apply(AppTheme::forBrightness(wanted));
}
