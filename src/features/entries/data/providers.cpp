/*
 * Chooses the store for work entries from the configured backend and exposes its rows as streams,
 * for one site or for all. Both stream providers go through the one repository provider, so they
 * read from the same store that other users of that provider write to.
 */
#include "features/entries/data/providers.h"

#include "features/entries/data/local_entries_repository.h"
#include "features/entries/data/supabase_entries_repository.h"

const state::Provider<std::shared_ptr<EntriesRepository>> entriesRepositoryProvider =
    state::provider<std::shared_ptr<EntriesRepository>>(
        "entriesRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<EntriesRepository> {
            std::shared_ptr<EntriesRepository> repo;
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseEntriesRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalEntriesRepository>();
            // The callback holds its own reference, so the repository still exists when `dispose`
            // is called on it.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

const state::StreamProviderFamily<QList<WorkEntry>, QString> siteEntriesStreamProvider =
    state::streamProviderFamily<QList<WorkEntry>, QString>(
        "siteEntriesStreamProvider",
        [](state::Ref& ref, const QString& siteId) { return ref.watch(entriesRepositoryProvider)->watchEntriesForSite(siteId); });

const state::StreamProvider<QList<WorkEntry>> allEntriesProvider =
    state::streamProvider<QList<WorkEntry>>(
        "allEntriesProvider", [](state::Ref& ref) { return ref.watch(entriesRepositoryProvider)->watchAll(); });
