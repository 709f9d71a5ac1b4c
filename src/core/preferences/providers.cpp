/*
 * Puts each stored setting behind a notifier. build() takes the value from the PreferencesService
 * and watches its provider, so a replaced service leads to a new build. The setters share one
 * order: retain the controller, fetch the service, change the state, then await the save. Watchers
 * can therefore react before the store is touched.
 */
#include "core/preferences/providers.h"

#include "core/l10n/app_l10n.h"

QLocale LocaleController::build() {
    const std::optional<QLocale> stored = ref().watch(preferencesServiceProvider)->readLocale();
    // An empty store and a stored "fr" both end as German: the first through value_or, the second
    // through resolveLocale.
    return resolveLocale(stored.value_or(supportedLocales().first()));
}

QCoro::Task<void> LocaleController::set(QLocale locale) {
    auto self = retain();
    // This shared_ptr lives in the coroutine frame, so the service stays alive until the save has
    // ended, even if its provider is rebuilt meanwhile.
    auto preferences = ref().read(preferencesServiceProvider);
    // The state takes the locale as given; appL10nProvider resolves it before looking up texts.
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

const state::Provider<std::shared_ptr<PreferencesService>> preferencesServiceProvider =
    state::provider<std::shared_ptr<PreferencesService>>(
        "preferencesServiceProvider",
        [](state::Ref& ref) { return std::make_shared<PreferencesService>(ref.watch(sharedPreferencesProvider)); },
        state::keepAlive);

const state::NotifierProvider<LocaleController> localeControllerProvider =
    state::notifierProvider<LocaleController>("localeControllerProvider", state::keepAlive);

const state::NotifierProvider<ThemeModeController> themeModeControllerProvider =
    state::notifierProvider<ThemeModeController>("themeModeControllerProvider", state::keepAlive);

// The one provider here without keepAlive, which lets its state go once nobody watches it.
const state::NotifierProvider<GuideDismissed> guideDismissedProvider =
    state::notifierProvider<GuideDismissed>("guideDismissedProvider");

const state::NotifierProvider<DeviceIdentityController> deviceIdentityControllerProvider =
    state::notifierProvider<DeviceIdentityController>("deviceIdentityControllerProvider", state::keepAlive);
