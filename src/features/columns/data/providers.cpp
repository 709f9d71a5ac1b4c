/*
 * Chooses the column store from the backend setting and exposes its live list. The stream provider
 * watches the repository provider, so a changed backend choice leads to a new repository and to a
 * subscription on that one's columns.
 */
#include "features/columns/data/providers.h"

#include "features/columns/data/local_custom_columns_repository.h"
#include "features/columns/data/supabase_custom_columns_repository.h"

const state::Provider<std::shared_ptr<CustomColumnsRepository>> customColumnsRepositoryProvider =
    state::provider<std::shared_ptr<CustomColumnsRepository>>(
        "customColumnsRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<CustomColumnsRepository> {
            std::shared_ptr<CustomColumnsRepository> repo;
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseCustomColumnsRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalCustomColumnsRepository>();
            // The callback holds its own shared_ptr, so the repository still exists when dispose
            // is called on it.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

const state::StreamProvider<QList<CustomColumn>> customColumnsStreamProvider =
    state::streamProvider<QList<CustomColumn>>(
        "customColumnsStreamProvider",
        [](state::Ref& ref) { return ref.watch(customColumnsRepositoryProvider)->watchColumns(); }, state::keepAlive);
