/*
 * Prepares what the root view runs on: ICU's data, the preference store, the backend client and
 * the state container. `prepare` collects overrides along the way and makes the container as its
 * last step, so a step that throws leaves no container behind.
 */
#include "app/run_app.h"

#include "backend/supabase_client.h"
#include "core/data/backend.h"
#include "core/data/local_writes.h"
#include "core/observers/provider_logger.h"
#include "core/preferences/shared_preferences.h"

#include <unicode/uclean.h>
#include <unicode/utypes.h>

#include <stdexcept>

namespace app {
namespace {

void loadLocaleData() {
    // ICU functions return without doing anything when the status passed in already holds a
    // failure, so it has to start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    u_init(&status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("locale data unavailable: ") + u_errorName(status));
}

}  // namespace

Startup prepare(std::shared_ptr<QSettings> preferences, BackendSetup backendSetup, QList<state::Override> services) {
    loadLocaleData();
    if (!preferences) preferences = std::make_shared<QSettings>();

    state::ContainerOptions options;
    options.overrides.append(sharedPreferencesProvider.overrideWithValue(preferences));
    // The launcher's list holds an override of the preference provider as well; `launcher::start`
    // passes the same store to both, so the two agree.
    options.overrides.append(services);
    const BackendConfig config = backendSetup.config.value_or(BackendConfig::fromBuild());
    // A config passed in is also made visible to readers of the provider; the build's own gets no
    // override.
    if (backendSetup.config) options.overrides.append(backendConfigProvider.overrideWithValue(config));
    if (config.configured()) {
        // Every HTTP request of the client raises the local-write signal
        // when it changed data. The stored sign-in is restored in the
        // background: nothing here waits for the network or the keychain.
        auto http = writeAwareHttpClient(backendSetup.http ? backendSetup.http
                                                           : std::make_shared<backend::NetworkHttpClient>());
        auto store = backendSetup.sessionStore
                         ? backendSetup.sessionStore
                         : std::make_shared<backend::KeychainSessionStore>(QStringLiteral("Veltrano"), config.url);
        auto client = backend::SupabaseClient::create(config.url, config.publishableKey,
                                                      {.http = std::move(http), .sessionStore = std::move(store)});
        // Without a configured backend this override is left out and the container is still made.
        options.overrides.append(supabaseClientProvider.overrideWithValue(client));
    }
    options.observers.append(std::make_shared<ProviderLogger>());
    return Startup{preferences, std::make_unique<state::ProviderContainer>(std::move(options))};
}

}  // namespace app
