/*
 * Runs the sites controller against the in-memory stores and checks what its saves and removals
 * leave behind. The controller answers true or false and keeps the failure as its state, so the
 * tests look at the result, the state and the stores together. Two rules are at stake: a site goes
 * only after its rows are gone, and a name may occur once per month.
 */
#include "features/entries/data/providers.h"
#include "features/sites/data/providers.h"
#include "features/sites/presentation/sites_controller.h"
#include "core/l10n/app_l10n.h"
#include "features/sites/data/site_names.h"

#include "support/stream_recorder.h"
#include "features/entries/data/local_entries_repository.h"
#include "features/sites/data/local_sites_repository.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// An entries store whose deleteForSite fails.
class FailingEntries final : public EntriesRepository {
public:
    async::Stream<QList<WorkEntry>> watchEntriesForSite(QString id) override { return inner.watchEntriesForSite(id); }
    async::Stream<QList<WorkEntry>> watchAll() override { return inner.watchAll(); }
    QCoro::Task<WorkEntry> save(WorkEntry row, bool notify) override { return inner.save(row, notify); }
    QCoro::Task<WorkEntry> saveEdited(WorkEntry row, WorkEntry loaded) override { return inner.saveEdited(row, loaded); }
    QCoro::Task<void> remove(QString id) override { return inner.remove(id); }
    // Not a coroutine: the exception leaves the call itself, before there is a task to await. The
    // other methods pass through to inner, so this is the one step that fails.
    QCoro::Task<void> deleteForSite(QString) override { throw std::runtime_error("offline"); }
    void dispose() override { inner.dispose(); }
    LocalEntriesRepository inner;
};

}  // namespace

TEST(SitesControllerTest, DeleteRemovesTheRowsThenTheSite) {
    state::ProviderContainer c;
    // The subscription lasts as long as the test, so the controller has a listener while its tasks
    // run. The callback is empty because the tests read the state directly.
    auto keep = c.listen(sitesControllerProvider, [](const GuardedController::Status&) {});
    auto& controller = c.read(sitesControllerProvider.notifier());
    EXPECT_TRUE(QCoro::waitFor(controller.remove(u"site-1"_s)));
    testing_support::StreamRecorder<QList<Site>> sites(c.read(sitesRepositoryProvider)->watchAll());
    testing_support::StreamRecorder<QList<WorkEntry>> rows(c.read(entriesRepositoryProvider)->watchAll());
    // The recorders subscribe after the removal, so their first value already shows its result.
    ASSERT_TRUE(sites.waitFor(1) && rows.waitFor(1));
    ASSERT_EQ(sites.last().size(), 1);
    EXPECT_EQ(sites.last()[0].id, u"site-2"_s);
    ASSERT_EQ(rows.last().size(), 1);
    EXPECT_EQ(rows.last()[0].siteId, u"site-2"_s);

    EXPECT_TRUE(QCoro::waitFor(controller.save(sites.last()[0].copyWith({.name = u"Neu"_s}))));
    // The same recorder gets a second list, which shows that a save reaches streams that are
    // already open.
    ASSERT_TRUE(sites.waitFor(2));
    EXPECT_EQ(sites.last()[0].name, u"Neu"_s);
}

TEST(SitesControllerTest, ASiteStaysWhenItsRowsCouldNotBeRemoved) {
    auto entries = std::make_shared<FailingEntries>();
    // Only the entries store is replaced. The sites store is the usual one and could delete the
    // site, so the site survives only if the controller stops at the failed first step.
    state::ProviderContainer c{state::ContainerOptions{.overrides = {entriesRepositoryProvider.overrideWithValue(entries)}}};
    auto keep = c.listen(sitesControllerProvider, [](const GuardedController::Status&) {});
    EXPECT_FALSE(QCoro::waitFor(c.read(sitesControllerProvider.notifier()).remove(u"site-1"_s)));
    EXPECT_TRUE(c.read(sitesControllerProvider).hasError());
    // The lookup goes by name, month and year, the values the first demo site was created with for
    // today.
    const auto site = QCoro::waitFor(c.read(sitesRepositoryProvider)->findByName(
        LocalSitesRepository::demoSites(QDate::currentDate())[0].name, QDate::currentDate().month(),
        QDate::currentDate().year()));
    EXPECT_TRUE(site.has_value());
}

TEST(SitesControllerTest, ARenameOntoANameAnotherSiteOfTheMonthHasIsRefused) {
    const QDate today = QDate::currentDate();
    const QList<Site> demo = LocalSitesRepository::demoSites(today);
    state::ProviderContainer c;
    auto keep = c.listen(sitesControllerProvider, [](const GuardedController::Status&) {});
    auto& controller = c.read(sitesControllerProvider.notifier());
    auto sites = c.read(sitesRepositoryProvider);
    // A site of the same name in another month does not stand in the way.
    QCoro::waitFor(sites->save(Site{.id = u"later"_s, .name = u"Bahnhof"_s, .year = today.year() + 1, .month = 1}));

    // The refused case stands first on purpose: its lookup below expects the first demo site under
    // its old name, which the Bahnhof rename takes away.
    const struct {
        const char* what;
        QString name;
        bool refused;
    } cases[] = {
        {"the other site's name in other letters and spaces", u"  "_s + demo[1].name.toLower() + u" "_s, true},
        {"its own name in other letters", demo[0].name.toLower(), false},
        {"a name used only in another month", u"Bahnhof"_s, false},
    };
    for (const auto& k : cases) {
        // The copy is made from the demo value but keeps its id, so each round saves the same
        // stored site. That is also why its own name in other letters does not count as taken.
        const bool ok = QCoro::waitFor(controller.save(demo[0].copyWith({.name = k.name})));
        EXPECT_EQ(ok, !k.refused) << k.what;
        if (!k.refused) continue;
        const std::exception_ptr error = c.read(sitesControllerProvider).error();
        // Has to stop the test here, since rethrowing a null exception pointer is undefined
        // behaviour.
        ASSERT_TRUE(error) << k.what;
        try {
            std::rethrow_exception(error);
        } catch (const SiteNameTakenError& taken) {
            // The error carries the name as typed, in small letters and without the outer spaces,
            // not the spelling of the site that already has it.
            EXPECT_EQ(taken.name(), k.name.trimmed());
        } catch (...) {
            ADD_FAILURE() << "another failure: " << k.what;
        }
        EXPECT_EQ(siteNameTakenText(AppL10nDe(), error),
                  u"In diesem Monat gibt es schon eine Baustelle „"_s + k.name.trimmed() + u"“."_s);
        // The name alone would not prove much, so the id is compared too: the first site must
        // still be the one that answers to it.
        const auto still = QCoro::waitFor(sites->findByName(demo[0].name, today.month(), today.year()));
        ASSERT_TRUE(still.has_value());
        EXPECT_EQ(still->id, demo[0].id) << "nothing renamed";
    }
    // For other failures there is no text, so a caller can tell them from a taken name.
    EXPECT_FALSE(siteNameTakenText(AppL10nEn(), std::make_exception_ptr(std::runtime_error("offline"))).has_value());
}
