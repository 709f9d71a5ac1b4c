#pragma once

#include "core/data/backend.h"
#include "features/columns/data/custom_columns_repository.h"
#include "state/providers.h"

#include <memory>

// The custom columns store of the chosen backend; disposed with the provider.
extern const state::Provider<std::shared_ptr<CustomColumnsRepository>> customColumnsRepositoryProvider;

// The columns in order, live; stays subscribed once read.
extern const state::StreamProvider<QList<CustomColumn>> customColumnsStreamProvider;
