#pragma once

#include "core/data/backend.h"
#include "features/sites/data/sites_repository.h"
#include "state/providers.h"

#include <memory>

// The sites store of the chosen backend; disposed with the provider.
extern const state::Provider<std::shared_ptr<SitesRepository>> sitesRepositoryProvider;

// Every site, live.
extern const state::StreamProvider<QList<Site>> allSitesProvider;

// One site, live; none when there is no such site.
extern const state::StreamProviderFamily<std::optional<Site>, QString> siteStreamProvider;
