/*
 * Turns two build-time macros into the settings that pick the backend: if either is blank after
 * trimming, the choice falls to the local one.
 */
#include "core/data/backend.h"

#include "backend/supabase_client.h"

#ifndef VELTRANO_BACKEND_URL
#define VELTRANO_BACKEND_URL ""
#endif
#ifndef VELTRANO_PUBLISHABLE_KEY
#define VELTRANO_PUBLISHABLE_KEY ""
#endif

BackendConfig BackendConfig::fromBuild() {
    return {QString::fromUtf8(VELTRANO_BACKEND_URL), QString::fromUtf8(VELTRANO_PUBLISHABLE_KEY)};
}

const state::Provider<BackendConfig> backendConfigProvider =
    state::provider<BackendConfig>(
        "backendConfigProvider", [](state::Ref&) { return BackendConfig::fromBuild(); }, state::keepAlive);

// Watches the config provider rather than calling fromBuild() itself, so overridden settings also
// decide this choice.
const state::Provider<Backend> backendProvider =
    state::provider<Backend>(
        "backendProvider",
        [](state::Ref& ref) { return ref.watch(backendConfigProvider).configured() ? Backend::supabase : Backend::local; },
        state::keepAlive);

const state::Provider<std::shared_ptr<backend::SupabaseClient>> supabaseClientProvider =
    state::provider<std::shared_ptr<backend::SupabaseClient>>(
        "supabaseClientProvider",
        [](state::Ref&) -> std::shared_ptr<backend::SupabaseClient> {
            // Runs only while no override is in place; throwing here keeps a null client from
            // reaching a repository.
            throw std::logic_error("supabaseClientProvider read before the backend client was initialised");
        },
        state::keepAlive);
