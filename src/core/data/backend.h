#pragma once

#include "backend/supabase_client.h"
#include "state/providers.h"

#include <memory>
#include <stdexcept>

// Which data backend the repositories use. Code that chooses compares the
// index: anything above `local` is the hosted service.
enum class Backend { local = 0, supabase = 1 };

// The deployment's backend settings, fixed when the app is built.
struct BackendConfig {
    QString url;
    QString publishableKey;
    // Configured only when both settings are present.
    bool configured() const { return !url.trimmed().isEmpty() && !publishableKey.trimmed().isEmpty(); }
    static BackendConfig fromBuild();
};

inline const auto backendConfigProvider = state::provider<BackendConfig>(
    "backendConfigProvider", [](state::Ref&) { return BackendConfig::fromBuild(); }, state::keepAlive);

// The hosted service when the build configures it, otherwise the in-memory
// repositories with their demo data.
inline const auto backendProvider = state::provider<Backend>(
    "backendProvider",
    [](state::Ref& ref) { return ref.watch(backendConfigProvider).configured() ? Backend::supabase : Backend::local; },
    state::keepAlive);

// The process-wide client that start-up initialised; overridden by start-up.
// Only the hosted repositories read it.
inline const auto supabaseClientProvider = state::provider<std::shared_ptr<backend::SupabaseClient>>(
    "supabaseClientProvider",
    [](state::Ref&) -> std::shared_ptr<backend::SupabaseClient> {
        throw std::logic_error("supabaseClientProvider read before the backend client was initialised");
    },
    state::keepAlive);

inline bool isHosted(Backend b) { return static_cast<int>(b) > 0; }
