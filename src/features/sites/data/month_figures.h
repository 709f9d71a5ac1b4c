#pragma once

#include "features/entries/data/providers.h"
#include "features/sites/data/providers.h"
#include "features/sites/domain/month_summary.h"
#include "state/providers.h"

// The figures of every month of a year, from the latest site and row lists
// (a list that has never had a value counts as empty). Never fails.
inline const auto monthSummariesProvider = state::providerFamily<MonthSummaries, int>(
    "monthSummariesProvider", [](state::Ref& ref, const int& year) {
        const auto sites = ref.watch(allSitesProvider).valueOr({});
        const auto rows = ref.watch(allEntriesProvider).valueOr({});
        return monthSummaries(year, sites, rows);
    });

// The worked minutes of one site's rows; 0 while its list has never had a value.
inline const auto siteTotalMinutesProvider = state::providerFamily<int, QString>(
    "siteTotalMinutesProvider", [](state::Ref& ref, const QString& siteId) {
        return siteTotalMinutes(ref.watch(siteEntriesStreamProvider(siteId)).valueOr({}));
    });
