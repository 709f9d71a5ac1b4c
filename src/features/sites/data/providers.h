#pragma once

#include "core/data/backend.h"
#include "features/sites/data/local_sites_repository.h"
#include "features/sites/data/supabase_sites_repository.h"
#include "features/sites/data/sites_repository.h"
#include "state/providers.h"

#include <memory>

// The sites store of the chosen backend; disposed with the provider.
inline const auto sitesRepositoryProvider = state::provider<std::shared_ptr<SitesRepository>>(
    "sitesRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<SitesRepository> {
        std::shared_ptr<SitesRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseSitesRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalSitesRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

// Every site, live.
inline const auto allSitesProvider = state::streamProvider<QList<Site>>(
    "allSitesProvider", [](state::Ref& ref) { return ref.watch(sitesRepositoryProvider)->watchAll(); });

// One site, live; none when there is no such site.
inline const auto siteStreamProvider = state::streamProviderFamily<std::optional<Site>, QString>(
    "siteStreamProvider",
    [](state::Ref& ref, const QString& id) { return ref.watch(sitesRepositoryProvider)->watchSite(id); });
