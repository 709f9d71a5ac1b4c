#pragma once

#include "core/data/backend.h"
#include "features/measures/data/measures_repository.h"
#include "state/providers.h"

#include <QHashFunctions>

#include <memory>
#include <utility>

// The measures store of the chosen backend; disposed with the provider.
extern const state::Provider<std::shared_ptr<MeasuresRepository>> measuresRepositoryProvider;

// Every sheet of the firm in view, live.
extern const state::StreamProvider<QList<MeasureSheet>> allSheetsProvider;

// The sheets of one (year, month), live.
extern const state::StreamProviderFamily<QList<MeasureSheet>, std::pair<int, int>> sheetsForMonthProvider;
