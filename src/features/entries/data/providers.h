#pragma once

#include "core/data/backend.h"
#include "features/entries/data/entries_repository.h"
#include "state/providers.h"

#include <memory>

// The entries store of the chosen backend; disposed with the provider.
extern const state::Provider<std::shared_ptr<EntriesRepository>> entriesRepositoryProvider;

// One site's rows, live, oldest day first.
extern const state::StreamProviderFamily<QList<WorkEntry>, QString> siteEntriesStreamProvider;

// Every row, live.
extern const state::StreamProvider<QList<WorkEntry>> allEntriesProvider;
