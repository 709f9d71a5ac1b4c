#pragma once

#include "state/providers.h"

#include <memory>

namespace backend {
class SupabaseClient;
}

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

extern const state::Provider<BackendConfig> backendConfigProvider;

// The hosted service when the build configures it, otherwise the in-memory
// repositories with their demo data.
extern const state::Provider<Backend> backendProvider;

// The process-wide client that start-up initialised; overridden by start-up.
// Only the hosted repositories read it.
extern const state::Provider<std::shared_ptr<backend::SupabaseClient>> supabaseClientProvider;

inline bool isHosted(Backend b) { return static_cast<int>(b) > 0; }
