#pragma once

#include "core/data/backend.h"
#include "features/entries/data/entries_repository.h"
#include "features/entries/data/local_entries_repository.h"
#include "features/entries/data/supabase_entries_repository.h"
#include "state/providers.h"

#include <memory>

// The entries store of the chosen backend; disposed with the provider.
inline const auto entriesRepositoryProvider = state::provider<std::shared_ptr<EntriesRepository>>(
    "entriesRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<EntriesRepository> {
        std::shared_ptr<EntriesRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseEntriesRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalEntriesRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

// One site's rows, live, oldest day first.
inline const auto siteEntriesStreamProvider = state::streamProviderFamily<QList<WorkEntry>, QString>(
    "siteEntriesStreamProvider",
    [](state::Ref& ref, const QString& siteId) { return ref.watch(entriesRepositoryProvider)->watchEntriesForSite(siteId); });

// Every row, live.
inline const auto allEntriesProvider = state::streamProvider<QList<WorkEntry>>(
    "allEntriesProvider", [](state::Ref& ref) { return ref.watch(entriesRepositoryProvider)->watchAll(); });
