#pragma once

#include "core/data/backend.h"
#include "features/columns/data/custom_columns_repository.h"
#include "features/columns/data/local_custom_columns_repository.h"
#include "features/columns/data/supabase_custom_columns_repository.h"
#include "state/providers.h"

#include <memory>

// The custom columns store of the chosen backend; disposed with the provider.
inline const auto customColumnsRepositoryProvider = state::provider<std::shared_ptr<CustomColumnsRepository>>(
    "customColumnsRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<CustomColumnsRepository> {
        std::shared_ptr<CustomColumnsRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseCustomColumnsRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalCustomColumnsRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

// The columns in order, live; stays subscribed once read.
inline const auto customColumnsStreamProvider = state::streamProvider<QList<CustomColumn>>(
    "customColumnsStreamProvider",
    [](state::Ref& ref) { return ref.watch(customColumnsRepositoryProvider)->watchColumns(); }, state::keepAlive);
