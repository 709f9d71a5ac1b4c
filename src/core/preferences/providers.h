#pragma once

#include "core/preferences/device_identity.h"
#include "core/preferences/preferences_service.h"
#include "core/preferences/shared_preferences.h"
#include "core/preferences/theme_mode.h"
#include "state/providers.h"

#include <QCoro/QCoroTask>
#include <QLocale>

#include <memory>

// The machine's settings and the controllers that expose them. Each setter
// changes the state at once and then saves it; the returned task fails when
// the store could not save (the state stays changed). Callers that do not
// await it start it with async::spawn.

extern const state::Provider<std::shared_ptr<PreferencesService>> preferencesServiceProvider;

// The app's locale: German, English or Albanian. A stored language the app
// does not speak starts as German.
class LocaleController : public state::Notifier<QLocale> {
public:
    QLocale build() override;
    QCoro::Task<void> set(QLocale locale);
};

extern const state::NotifierProvider<LocaleController> localeControllerProvider;

class ThemeModeController : public state::Notifier<ThemeMode> {
public:
    ThemeMode build() override;
    QCoro::Task<void> set(ThemeMode mode);
};

extern const state::NotifierProvider<ThemeModeController> themeModeControllerProvider;

// Whether the getting-started guide was hidden. Read again from the store
// whenever the provider is rebuilt after nobody watched it.
class GuideDismissed : public state::Notifier<bool> {
public:
    bool build() override;
    QCoro::Task<void> set(bool value);
};

extern const state::NotifierProvider<GuideDismissed> guideDismissedProvider;

// The stored device identity; the app never changes it.
class DeviceIdentityController : public state::Notifier<DeviceIdentity> {
public:
    DeviceIdentity build() override;
};

extern const state::NotifierProvider<DeviceIdentityController> deviceIdentityControllerProvider;
