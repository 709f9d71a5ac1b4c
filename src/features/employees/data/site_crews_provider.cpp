/*
 * Joins the watched site and entry lists into the crews of the month given as key, computing them
 * again through siteCrews when either list changes.
 */
#include "features/employees/data/site_crews_provider.h"

const state::ProviderFamily<QList<SiteCrew>, std::pair<int, int>> siteCrewsProvider =
    state::providerFamily<QList<SiteCrew>, std::pair<int, int>>(
        "siteCrewsProvider", [](state::Ref& ref, const std::pair<int, int>& yearMonth) {
            const auto sites = ref.watch(allSitesProvider).valueOr({});
            const auto entries = ref.watch(allEntriesProvider).valueOr({});
            return siteCrews(yearMonth.first, yearMonth.second, sites, entries);
        });
