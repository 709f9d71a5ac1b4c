#pragma once

#include "features/entries/data/providers.h"
#include "features/sites/data/providers.h"
#include "features/sites/domain/month_summary.h"
#include "state/providers.h"

// The figures of every month of a year, from the latest site and row lists
// (a list that has never had a value counts as empty). Never fails.
extern const state::ProviderFamily<MonthSummaries, int> monthSummariesProvider;

// The worked minutes of one site's rows; 0 while its list has never had a value.
extern const state::ProviderFamily<int, QString> siteTotalMinutesProvider;
