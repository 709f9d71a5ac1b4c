#pragma once

#include "core/data/backend.h"
#include "features/receipts/data/local_receipts_repository.h"
#include "features/receipts/data/receipts_repository.h"
#include "features/receipts/data/supabase_receipts_repository.h"
#include "state/providers.h"

#include <memory>

// The receipts store of the chosen backend; disposed with the provider.
inline const auto receiptsRepositoryProvider = state::provider<std::shared_ptr<ReceiptsRepository>>(
    "receiptsRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<ReceiptsRepository> {
        std::shared_ptr<ReceiptsRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseReceiptsRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalReceiptsRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

// Every receipt of the firm in view, live.
inline const auto allReceiptsProvider = state::streamProvider<QList<Receipt>>(
    "allReceiptsProvider", [](state::Ref& ref) { return ref.watch(receiptsRepositoryProvider)->watchAll(); });
