#include "features/entries/data/providers.h"
#include "features/sites/data/providers.h"
#include "features/sites/presentation/sites_controller.h"

#include "support/stream_recorder.h"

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
    QCoro::Task<void> deleteForSite(QString) override { throw std::runtime_error("offline"); }
    void dispose() override { inner.dispose(); }
    LocalEntriesRepository inner;
};

}  // namespace

TEST(SitesControllerTest, DeleteRemovesTheRowsThenTheSite) {
    state::ProviderContainer c;
    auto keep = c.listen(sitesControllerProvider, [](const GuardedController::Status&) {});
    auto& controller = c.read(sitesControllerProvider.notifier());
    EXPECT_TRUE(QCoro::waitFor(controller.remove(u"site-1"_s)));
    testing_support::StreamRecorder<QList<Site>> sites(c.read(sitesRepositoryProvider)->watchAll());
    testing_support::StreamRecorder<QList<WorkEntry>> rows(c.read(entriesRepositoryProvider)->watchAll());
    ASSERT_TRUE(sites.waitFor(1) && rows.waitFor(1));
    ASSERT_EQ(sites.last().size(), 1);
    EXPECT_EQ(sites.last()[0].id, u"site-2"_s);
    ASSERT_EQ(rows.last().size(), 1);
    EXPECT_EQ(rows.last()[0].siteId, u"site-2"_s);

    EXPECT_TRUE(QCoro::waitFor(controller.save(sites.last()[0].copyWith({.name = u"Neu"_s}))));
    ASSERT_TRUE(sites.waitFor(2));
    EXPECT_EQ(sites.last()[0].name, u"Neu"_s);
}

TEST(SitesControllerTest, ASiteStaysWhenItsRowsCouldNotBeRemoved) {
    auto entries = std::make_shared<FailingEntries>();
    state::ProviderContainer c{state::ContainerOptions{.overrides = {entriesRepositoryProvider.overrideWithValue(entries)}}};
    auto keep = c.listen(sitesControllerProvider, [](const GuardedController::Status&) {});
    EXPECT_FALSE(QCoro::waitFor(c.read(sitesControllerProvider.notifier()).remove(u"site-1"_s)));
    EXPECT_TRUE(c.read(sitesControllerProvider).hasError());
    const auto site = QCoro::waitFor(c.read(sitesRepositoryProvider)->findByName(
        LocalSitesRepository::demoSites(QDate::currentDate())[0].name, QDate::currentDate().month(),
        QDate::currentDate().year()));
    EXPECT_TRUE(site.has_value());
}
