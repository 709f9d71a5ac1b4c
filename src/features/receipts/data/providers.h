#pragma once

#include "core/data/backend.h"
#include "features/receipts/data/receipts_repository.h"
#include "state/providers.h"

#include <memory>

// The receipts store of the chosen backend; disposed with the provider.
extern const state::Provider<std::shared_ptr<ReceiptsRepository>> receiptsRepositoryProvider;

// Every receipt of the firm in view, live.
extern const state::StreamProvider<QList<Receipt>> allReceiptsProvider;
