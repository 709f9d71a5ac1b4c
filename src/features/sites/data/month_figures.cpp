/*
 * Derives its figures from the live site and entry lists: each provider watches its sources and
 * passes the latest lists to a plain function of the domain code, so a new list leads to a new
 * sum.
 */
#include "features/sites/data/month_figures.h"

const state::ProviderFamily<MonthSummaries, int> monthSummariesProvider =
    state::providerFamily<MonthSummaries, int>(
        "monthSummariesProvider", [](state::Ref& ref, const int& year) {
            const auto sites = ref.watch(allSitesProvider).valueOr({});
            const auto rows = ref.watch(allEntriesProvider).valueOr({});
            return monthSummaries(year, sites, rows);
        });

const state::ProviderFamily<int, QString> siteTotalMinutesProvider =
    state::providerFamily<int, QString>(
        "siteTotalMinutesProvider", [](state::Ref& ref, const QString& siteId) {
            return siteTotalMinutes(ref.watch(siteEntriesStreamProvider(siteId)).valueOr({}));
        });
