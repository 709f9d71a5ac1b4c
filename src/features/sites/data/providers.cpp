/*
 * Picks the site store that fits the chosen backend and opens the live site streams on it. The
 * stream providers watch the store provider rather than read it once, so a change of backend or
 * client builds a new store and the streams start again from that one.
 */
#include "features/sites/data/providers.h"

#include "features/sites/data/local_sites_repository.h"
#include "features/sites/data/supabase_sites_repository.h"

const state::Provider<std::shared_ptr<SitesRepository>> sitesRepositoryProvider =
    state::provider<std::shared_ptr<SitesRepository>>(
        "sitesRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<SitesRepository> {
            std::shared_ptr<SitesRepository> repo;
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseSitesRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalSitesRepository>();
            // The callback holds its own share of the store, so the object still exists when it is
            // disposed.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

const state::StreamProvider<QList<Site>> allSitesProvider =
    state::streamProvider<QList<Site>>(
        "allSitesProvider", [](state::Ref& ref) { return ref.watch(sitesRepositoryProvider)->watchAll(); });

const state::StreamProviderFamily<std::optional<Site>, QString> siteStreamProvider =
    state::streamProviderFamily<std::optional<Site>, QString>(
        "siteStreamProvider",
        [](state::Ref& ref, const QString& id) { return ref.watch(sitesRepositoryProvider)->watchSite(id); });
