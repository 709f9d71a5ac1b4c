/*
 * Picks the measures store for the current backend and derives the live lists from it. Both lists
 * go through the store's provider, so they share one instance with each other and with whoever
 * saves.
 */
#include "features/measures/data/providers.h"

#include "features/measures/data/local_measures_repository.h"
#include "features/measures/data/supabase_measures_repository.h"

const state::Provider<std::shared_ptr<MeasuresRepository>> measuresRepositoryProvider =
    state::provider<std::shared_ptr<MeasuresRepository>>(
        "measuresRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<MeasuresRepository> {
            std::shared_ptr<MeasuresRepository> repo;
            // The client is asked for on the hosted branch alone, so local use does not need one.
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseMeasuresRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalMeasuresRepository>();
            // The callback holds its own shared_ptr, so the repository still exists when dispose()
            // is called on it.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

const state::StreamProvider<QList<MeasureSheet>> allSheetsProvider =
    state::streamProvider<QList<MeasureSheet>>(
        "allSheetsProvider", [](state::Ref& ref) { return ref.watch(measuresRepositoryProvider)->watchAll(); });

const state::StreamProviderFamily<QList<MeasureSheet>, std::pair<int, int>> sheetsForMonthProvider =
    state::streamProviderFamily<QList<MeasureSheet>, std::pair<int, int>>(
        "sheetsForMonthProvider", [](state::Ref& ref, const std::pair<int, int>& yearMonth) {
            return ref.watch(measuresRepositoryProvider)->watchSheetsForMonth(yearMonth.first, yearMonth.second);
        });
