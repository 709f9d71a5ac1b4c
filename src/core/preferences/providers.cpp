#include "core/preferences/providers.h"

#include "core/l10n/app_l10n.h"

QLocale LocaleController::build() {
    const std::optional<QLocale> stored = ref().watch(preferencesServiceProvider)->readLocale();
    return resolveLocale(stored.value_or(supportedLocales().first()));
}

QCoro::Task<void> LocaleController::set(QLocale locale) {
    auto self = retain();
    auto preferences = ref().read(preferencesServiceProvider);
    setState(locale);
    co_await preferences->writeLocale(locale);
}

ThemeMode ThemeModeController::build() { return ref().watch(preferencesServiceProvider)->readThemeMode(); }

QCoro::Task<void> ThemeModeController::set(ThemeMode mode) {
    auto self = retain();
    auto preferences = ref().read(preferencesServiceProvider);
    setState(mode);
    co_await preferences->writeThemeMode(mode);
}

bool GuideDismissed::build() { return ref().watch(preferencesServiceProvider)->readGuide(); }

QCoro::Task<void> GuideDismissed::set(bool value) {
    auto self = retain();
    auto preferences = ref().read(preferencesServiceProvider);
    setState(value);
    co_await preferences->writeGuide(value);
}

DeviceIdentity DeviceIdentityController::build() {
    return ref().watch(preferencesServiceProvider)->readIdentity();
}
