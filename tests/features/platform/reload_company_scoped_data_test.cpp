/*
 * Subscribes a counting listener to a set of providers, lets their first loads settle, clears the
 * counts, runs reloadCompanyScopedData on the same container and then expects each watched name to
 * have been notified again. watch() fills the counters and the list of names together, so the
 * closing loop checks exactly what was watched. The events have to be drained before the counts
 * are cleared, or a late first load would pass for a reload.
 */
#include "features/platform/presentation/reload_company_scoped_data.h"

#include "features/auth/data/providers.h"
#include "features/calendar/data/providers.h"
#include "features/columns/data/providers.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/employees/data/providers.h"
#include "features/entries/data/providers.h"
#include "features/invoices/data/providers.h"
#include "features/measures/data/providers.h"
#include "features/offers/data/providers.h"
#include "features/platform/data/providers.h"
#include "features/sites/data/providers.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <map>

namespace reload_company_scoped_data_test {
namespace {

// Every provider that holds rows of the firm in view, families by two
// members each. A provider added to the app that reads firm rows belongs
// here, and reloadCompanyScopedData must reach it.
class ReloadTest : public ::testing::Test {
protected:
    template <typename P>
    void watch(const P& provider, const QString& name) {
        using V = typename P::Value;
        // Names must differ: two providers under one name would share a counter, and the reload of
        // one would hide that the other stayed still.
        subscriptions.push_back(c.listen(provider, [this, name](const V&) { ++notified[name]; }));
        names << name;
    }

    // Declared first and so destroyed last, after the subscriptions made on it.
    state::ProviderContainer c;
    std::vector<async::Subscription> subscriptions;
    std::map<QString, int> notified;
    QStringList names;
};

TEST_F(ReloadTest, EveryFirmScopedProviderFetchesAgainFamiliesIncluded) {
    watch(platformViewingCompanyProvider, u"viewing"_qs);
    watch(companyStreamProvider, u"company"_qs);
    watch(accountsStreamProvider, u"accounts"_qs);
    watch(employeesStreamProvider, u"employees"_qs);
    watch(customColumnsStreamProvider, u"columns"_qs);
    watch(allSitesProvider, u"sites"_qs);
    watch(allEntriesProvider, u"entries"_qs);
    watch(allInvoicesProvider, u"invoices"_qs);
    watch(allOffersProvider, u"offers"_qs);
    watch(allSheetsProvider, u"sheets"_qs);
    watch(customersProvider, u"customers"_qs);
    watch(appointmentsProvider, u"appointments"_qs);
    watch(materialsProvider, u"materials"_qs);
    // Each key gets its own name, so a reload that reaches month 3 but not month 4 fails for month
    // 4 alone.
    for (const auto& month : {std::pair{2026, 3}, std::pair{2026, 4}}) {
        const QString tag = QString::number(month.second);
        watch(offersForMonthProvider(month), u"offers of month "_qs + tag);
        watch(sheetsForMonthProvider(month), u"sheets of month "_qs + tag);
    }
    for (const QString& site : {u"site-1"_qs, u"site-2"_qs}) {
        watch(siteStreamProvider(site), u"site "_qs + site);
        watch(siteEntriesStreamProvider(site), u"entries of "_qs + site);
    }
    testing_support::drainEvents();
    notified.clear();

    reloadCompanyScopedData(c);
    testing_support::drainEvents();
    // A provider that stayed silent has no entry; the index operator adds one with 0, and the
    // check fails on it.
    for (const QString& name : names) EXPECT_GT(notified[name], 0) << name.toStdString() << " was not fetched again";
}

}  // namespace
}  // namespace reload_company_scoped_data_test
