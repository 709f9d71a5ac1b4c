/*
 * Checks how sites and work rows of a month are gathered into crews, at two levels. The first
 * tests call siteCrews directly with hand-made lists and need neither container nor event loop.
 * The last one goes through siteCrewsProvider and shows that the same result follows inserts into
 * the stores, which arrive asynchronously.
 */
#include "console_fixture.h"

#include "features/employees/data/site_crews_provider.h"
#include "features/employees/domain/site_crew.h"

using namespace console_testing;

namespace {

// Times are minutes since midnight; the defaults run from 8:00 to 12:00 without a break and give
// 240 minutes.
WorkerShift crewShift(const QString& name, int start = 8 * 60, int end = 12 * 60, int pause = 0) {
    return WorkerShift{.id = name, .workerName = name, .startMinutes = start, .endMinutes = end, .breakMinutes = pause};
}

// The id joins site and ISO date, such as a2026-05-04, so it is unique only while a site has at
// most one row a day.
WorkEntry crewRow(const QString& siteId, QDate date, QList<WorkerShift> shifts) {
    WorkEntry e;
    e.id = siteId + date.toString(Qt::ISODate);
    e.siteId = siteId;
    e.date = date;
    e.shifts = std::move(shifts);
    return e;
}

class SiteCrewsProviderTest : public ConsoleTest {};

}  // namespace

// Site c lies in another month and d in the same month of another year. Both have rows, so a check
// of the month number alone would let d through.
TEST(SiteCrews, TakeTheMonthsSitesWithTheirWorkersMinutesRowsAndLastDay) {
    const QList<Site> sites{{.id = u"a"_s, .name = u"Altbau"_s, .year = 2026, .month = 5},
                            {.id = u"b"_s, .name = u"Bad"_s, .year = 2026, .month = 5},
                            {.id = u"c"_s, .name = u"Carport"_s, .year = 2026, .month = 6},
                            {.id = u"d"_s, .name = u"Dach"_s, .year = 2025, .month = 5}};
    const QList<WorkEntry> rows{
        crewRow(u"a"_s, QDate(2026, 5, 4), {crewShift(u"Mira"_s), crewShift(u"ana"_s, 8 * 60, 17 * 60, 60)}),
        crewRow(u"a"_s, QDate(2026, 5, 12), {crewShift(u"Ana"_s), crewShift(u"Mira"_s)}),
        crewRow(u"a"_s, QDate(2026, 5, 7), {crewShift(u"Ana "_s), crewShift(u"   "_s), crewShift(u""_s)}),
        crewRow(u"c"_s, QDate(2026, 6, 1), {crewShift(u"Noa"_s)}),
        crewRow(u"d"_s, QDate(2025, 5, 1), {crewShift(u"Noa"_s)}),
    };
    const auto crews = siteCrews(2026, 5, sites, rows);
    ASSERT_EQ(crews.size(), 2);
    const SiteCrew& a = crews[0];
    EXPECT_EQ(a.site.id, u"a"_s);
    // Stored names, each once, exact comparison, capitals first; blanks left out.
    EXPECT_EQ(a.workers, (QStringList{u"Ana"_s, u"Ana "_s, u"Mira"_s, u"ana"_s}));
    // In the first row the second shift lasts 9 hours less a 60-minute break, hence 480. The sum
    // is 720 + 480 + 720 = 1920 minutes.
    EXPECT_EQ(a.totalMinutes, (240 + 480) + (240 + 240) + (240 + 240 + 240)) << "blank names still count";
    EXPECT_EQ(a.entryCount, 3);
    // The rows are listed as 4, 12 and 7 May, so the latest date has to be searched for and is not
    // simply the last row's.
    EXPECT_EQ(a.lastWorked, QDate(2026, 5, 12));
    // A site without rows: nobody, nothing, no date, after the others.
    const SiteCrew& b = crews[1];
    EXPECT_EQ(b.site.id, u"b"_s);
    EXPECT_TRUE(b.workers.isEmpty());
    EXPECT_EQ(b.totalMinutes, 0);
    EXPECT_EQ(b.entryCount, 0);
    EXPECT_FALSE(b.lastWorked.has_value());
}

TEST(SiteCrews, SortLatestFirstThenByNameWithCapitalsFirst) {
    const QList<Site> sites{{.id = u"1"_s, .name = u"alpha"_s, .year = 2026, .month = 5},
                            {.id = u"2"_s, .name = u"Zeta"_s, .year = 2026, .month = 5},
                            {.id = u"3"_s, .name = u"Mitte"_s, .year = 2026, .month = 5},
                            {.id = u"4"_s, .name = u"leer"_s, .year = 2026, .month = 5},
                            {.id = u"5"_s, .name = u"Leer"_s, .year = 2026, .month = 5}};
    // Sites 1 and 2 tie on 9 May, so the name decides, and "Zeta" comes before "alpha" because
    // capitals sort first. Site 3 has a row without shifts, and its date still counts as the last
    // day worked.
    const QList<WorkEntry> rows{crewRow(u"1"_s, QDate(2026, 5, 9), {crewShift(u"A"_s)}),
                                crewRow(u"2"_s, QDate(2026, 5, 9), {crewShift(u"B"_s)}),
                                crewRow(u"3"_s, QDate(2026, 5, 20), {})};
    QStringList names;
    for (const SiteCrew& crew : siteCrews(2026, 5, sites, rows)) names << crew.site.name;
    EXPECT_EQ(names, (QStringList{u"Mitte"_s, u"Zeta"_s, u"alpha"_s, u"Leer"_s, u"leer"_s}));
}

TEST_F(SiteCrewsProviderTest, FollowsTheSitesAndRowsAndCountsLoadingListsAsEmpty) {
    makeContainer();
    const QDate may(2026, 5, 1);
    // Nothing delivered yet: no crews.
    EXPECT_TRUE(container->read(siteCrewsProvider({2026, 5})).isEmpty());
    // Declared before the subscription, so it is destroyed after it; the callback holds a
    // reference to this list.
    QList<QList<SiteCrew>> seen;
    auto sub = container->listen(
        siteCrewsProvider({2026, 5}), [&seen](const QList<SiteCrew>& crews) { seen.append(crews); }, true);
    sites.insert(site(u"s1"_s, u"Altbau"_s, may));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !seen.isEmpty() && seen.last().size() == 1; }));
    entries.insert(row(u"r1"_s, u"s1"_s, QDate(2026, 5, 3), {u"Ana"_s}));
    // value(0) gives an empty crew when the list has no element, so polling cannot read past the
    // end.
    ASSERT_TRUE(testing_support::waitUntil([&] { return seen.last().value(0).entryCount == 1; }));
    EXPECT_EQ(seen.last()[0].totalMinutes, 240);
    // Another month of the family is its own member.
    EXPECT_TRUE(container->read(siteCrewsProvider({2026, 6})).isEmpty());
}
