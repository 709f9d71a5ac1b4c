/*
 * Checks how rows and sites turn into month figures and site totals, first with plain functions on
 * hand-made lists, then through providers fed by the live stores. A row is counted in the year and
 * month of the site it names; its own date plays no part. The provider test listens first and then
 * waits, because the figures start out empty and fill in once the lists arrive.
 */
#include "features/sites/data/month_figures.h"
#include "features/sites/domain/month_summary.h"

#include "support/event_loop.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

Site site(QString id, int year, int month) { return Site{.id = std::move(id), .name = u"S"_s, .year = year, .month = month}; }

// A row of `minutes` worked minutes on `siteId`.
WorkEntry row(QString siteId, int minutes, QDate date = QDate(2027, 4, 2)) {
    // One shift from minute 0 with no break set, so the worked time equals `minutes`, except that
    // 0 gives equal start and end and counts as 1440.
    return WorkEntry{.id = u"r"_s, .siteId = std::move(siteId), .date = date,
                     .shifts = {WorkerShift{.id = u"s"_s, .workerName = u"A"_s, .startMinutes = 0, .endMinutes = minutes}}};
}

}  // namespace

TEST(MonthFiguresTest, RowsCountForTheMonthOfTheirSite) {
    const QList<Site> sites = {site(u"may"_s, 2027, 5), site(u"mar"_s, 2027, 3), site(u"mar2"_s, 2027, 3),
                               site(u"old"_s, 2026, 3)};
    // March 2027 gets 60 + 30 = 90 minutes from two rows, both dated in April. The 500 minutes
    // belong to 2026, and the 700 are dropped because no site has that id.
    const QList<WorkEntry> rows = {row(u"mar"_s, 60, QDate(2027, 4, 20)), row(u"mar"_s, 30), row(u"old"_s, 500),
                                   row(u"unknown"_s, 700), row(u"may"_s, 15)};
    const MonthSummaries figures = monthSummaries(2027, sites, rows);
    EXPECT_EQ(figures.keys(), (QList<int>{5, 3})) << "months in first-met order, only those with sites";
    EXPECT_EQ(figures.value(3), (MonthSummary{.entryCount = 2, .minutes = 90, .siteCount = 2}));
    EXPECT_EQ(figures.value(5), (MonthSummary{.entryCount = 1, .minutes = 15, .siteCount = 1}));
    EXPECT_EQ(figures.value(4), MonthSummary{}) << "a missing month reads as zero";
    EXPECT_FALSE(figures.contains(4));

    struct Case {
        int year;
        QList<int> months;
    };
    const Case cases[] = {{2026, {3}}, {2025, {}}};
    for (const auto& c : cases) EXPECT_EQ(monthSummaries(c.year, sites, rows).keys(), c.months) << c.year;
    EXPECT_EQ(monthSummaries(2026, sites, rows).value(3), (MonthSummary{.entryCount = 1, .minutes = 500, .siteCount = 1}));
    EXPECT_TRUE(monthSummaries(2027, {}, rows).isEmpty());
    // A site without rows still creates its month and is counted there.
    EXPECT_EQ(monthSummaries(2027, sites, {}).value(3), (MonthSummary{.entryCount = 0, .minutes = 0, .siteCount = 2}));
}

TEST(MonthFiguresTest, SiteTotal) {
    EXPECT_EQ(siteTotalMinutes({}), 0);
    EXPECT_EQ(siteTotalMinutes({row(u"a"_s, 60), row(u"a"_s, 0), row(u"a"_s, 45)}), 60 + 1440 + 45)
        << "equal start and end counts as a full day";
}

TEST(MonthFiguresTest, ProvidersFollowTheLiveLists) {
    state::ProviderContainer c;
    const QDate today = QDate::currentDate();
    QList<MonthSummaries> seen;
    // The last argument makes the listener run at once with the current value, hence the check
    // that `seen` is filled without a wait.
    auto sub = c.listen(monthSummariesProvider(today.year()), [&](const MonthSummaries& v) { seen << v; }, true);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen.first().isEmpty()) << "lists that never had a value count as empty";
    ASSERT_TRUE(testing_support::waitUntil([&] { return seen.last().value(today.month()).entryCount == 2; }));
    EXPECT_EQ(seen.last().value(today.month()), (MonthSummary{.entryCount = 2, .minutes = 1035 + 330, .siteCount = 2}));

    QList<int> totals;
    auto totalSub = c.listen(siteTotalMinutesProvider(u"site-1"_s), [&](const int& v) { totals << v; }, true);
    EXPECT_EQ(totals.first(), 0);
    ASSERT_TRUE(testing_support::waitUntil([&] { return totals.last() == 1035; }));

    // The row is dated 2 April 2027 but counts for the current month, since site-1 is a site of
    // that month: 1035 + 100 = 1135.
    QCoro::waitFor(c.read(entriesRepositoryProvider)->save(row(u"site-1"_s, 100)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return totals.last() == 1135; }));
    ASSERT_TRUE(testing_support::waitUntil([&] { return seen.last().value(today.month()).entryCount == 3; }));
    EXPECT_EQ(seen.last().value(today.month()).minutes, 1035 + 330 + 100);
}
