#pragma once

#include "core/data/backend.h"
#include "features/measures/data/local_measures_repository.h"
#include "features/measures/data/measures_repository.h"
#include "features/measures/data/supabase_measures_repository.h"
#include "state/providers.h"

#include <QHashFunctions>

#include <memory>
#include <utility>

// The measures store of the chosen backend; disposed with the provider.
inline const auto measuresRepositoryProvider = state::provider<std::shared_ptr<MeasuresRepository>>(
    "measuresRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<MeasuresRepository> {
        std::shared_ptr<MeasuresRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseMeasuresRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalMeasuresRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

// Every sheet of the firm in view, live.
inline const auto allSheetsProvider = state::streamProvider<QList<MeasureSheet>>(
    "allSheetsProvider", [](state::Ref& ref) { return ref.watch(measuresRepositoryProvider)->watchAll(); });

// The sheets of one (year, month), live.
inline const auto sheetsForMonthProvider = state::streamProviderFamily<QList<MeasureSheet>, std::pair<int, int>>(
    "sheetsForMonthProvider", [](state::Ref& ref, const std::pair<int, int>& yearMonth) {
        return ref.watch(measuresRepositoryProvider)->watchSheetsForMonth(yearMonth.first, yearMonth.second);
    });
