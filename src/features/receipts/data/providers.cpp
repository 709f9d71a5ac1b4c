/*
 * Chooses the receipts store by the backend and turns its watchAll() into a live list. The list
 * provider watches the store provider, so it follows whichever store is current.
 */
#include "features/receipts/data/providers.h"

#include "features/receipts/data/local_receipts_repository.h"
#include "features/receipts/data/supabase_receipts_repository.h"

const state::Provider<std::shared_ptr<ReceiptsRepository>> receiptsRepositoryProvider =
    state::provider<std::shared_ptr<ReceiptsRepository>>(
        "receiptsRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<ReceiptsRepository> {
            std::shared_ptr<ReceiptsRepository> repo;
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseReceiptsRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalReceiptsRepository>();
            // The lambda holds its own shared pointer, so the store still exists when dispose()
            // runs, even if nobody else keeps it.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

const state::StreamProvider<QList<Receipt>> allReceiptsProvider =
    state::streamProvider<QList<Receipt>>(
        "allReceiptsProvider", [](state::Ref& ref) { return ref.watch(receiptsRepositoryProvider)->watchAll(); });
