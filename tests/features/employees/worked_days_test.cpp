/*
 * Tests how work entries turn into one employee's worked days and how those are summed up.
 * workedDays() picks the shifts that belong to the employee, keeps those inside the period or the
 * given span, and returns one row per shift, newest date first, with the site's name looked up.
 * Where the period depends on the current date, the tests pass that date in, so the results do not
 * change with the calendar. The summary is tested on rows built by hand and so does not depend on
 * the selection.
 */
#include "features/employees/domain/worked_days.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Without an employee id the shift can be matched by name only, hence the optional. The id is
// copied from the name first, because the name is moved from on the next line.
WorkerShift shift(QString name, std::optional<QString> employeeId, int start, int end, int pause, QString note = {}) {
    WorkerShift s;
    s.id = name;
    s.workerName = std::move(name);
    s.employeeId = std::move(employeeId);
    s.startMinutes = start;
    s.endMinutes = end;
    s.breakMinutes = pause;
    s.note = std::move(note);
    return s;
}

// The id comes from the date, for example "e-2026-05-15", so two entries on one date would share
// it.
WorkEntry entry(QDate date, QList<WorkerShift> shifts, QString siteId = u"s1"_s, QString description = {}) {
    WorkEntry e;
    e.id = u"e-"_s + date.toString(Qt::ISODate);
    e.siteId = std::move(siteId);
    e.date = date;
    e.shifts = std::move(shifts);
    e.description = std::move(description);
    return e;
}

// The year and month of a site do not limit which entries count: the tests below place entries of
// other months on s1. The site "gone" is left out on purpose of the lookup test.
const QList<Site> sites{{.id = u"s1"_s, .name = u"Haus Lindner"_s, .year = 2026, .month = 5},
                        {.id = u"s2"_s, .name = u"Schule Ost"_s, .year = 2026, .month = 5}};
const QDate may15(2026, 5, 15);

}  // namespace

// An end that is not after the start belongs to the next day: 22:00 to 6:00 is 360 + 1440 - 1320 =
// 480, less 30 makes 450. A break of 90 in a shift of 60 would give -30 and is held at 0.
TEST(WorkedDays, WorkedMinutesAcrossMidnightAndWithLongBreaks) {
    const struct {
        int start, end, pause, minutes;
    } cases[] = {
        {22 * 60, 6 * 60, 30, 450},  // past midnight
        {8 * 60, 8 * 60, 0, 1440},   // equal times: a whole day
        {8 * 60, 9 * 60, 90, 0},     // the break is longer than the shift
        {7 * 60, 15 * 60 + 30, 30, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const auto days = workedDays(u"emp-1"_s, u"Telo"_s, {entry(may15, {shift(u"Telo"_s, u"emp-1"_s, c.start, c.end, c.pause)})},
                                     Period::all, sites);
        ASSERT_EQ(days.size(), 1);
        EXPECT_EQ(days[0].minutes, c.minutes);
        // Start and end come back as entered; the added day goes into the minutes only.
        EXPECT_EQ(days[0].startMinutes, c.start);
        EXPECT_EQ(days[0].endMinutes, c.end);
        EXPECT_EQ(days[0].breakMinutes, c.pause);
    }
}

// An employee id settles the matter, so the first shift is not counted although its name fits, and
// the third is although its name does not. The name is compared only where there is no id, and as
// a whole: "Telo" is not enough.
TEST(WorkedDays, AShiftCountsByItsEmployeeIdElseByItsTrimmedNameInAnyCase) {
    const QList<WorkEntry> entries{entry(may15, {
                                                    shift(u"Telo Quarnet"_s, u"emp-other"_s, 480, 960, 0),  // another's id
                                                    shift(u" TELO QUARNET "_s, std::nullopt, 480, 600, 0),  // name match
                                                    shift(u"Somebody"_s, u"emp-telo"_s, 600, 660, 0),       // id match
                                                    shift(u"Telo"_s, std::nullopt, 480, 540, 0),            // other name
                                                })};
    const auto days = workedDays(u"emp-telo"_s, u"Telo Quarnet"_s, entries, Period::all, sites);
    // Both shifts are of the same date and still give two rows: 600 - 480 = 120 and 660 - 600 =
    // 60.
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].minutes, 120);
    EXPECT_EQ(days[1].minutes, 60);
}

TEST(WorkedDays, ASpanIncludesBothEndsAndReplacesThePeriod) {
    QList<WorkEntry> entries;
    for (int day = 2; day <= 6; ++day) entries << entry(QDate(2026, 3, day), {shift(u"A"_s, u"e"_s, 480, 540, 0)});
    // Seen from 15 May, this month alone would leave no row. The span keeps 3, 4 and 5 March out
    // of the 2nd to the 6th.
    const auto days = workedDays(u"e"_s, u"A"_s, entries, Period::thisMonth, sites,
                                 DateSpan{QDate(2026, 3, 3), QDate(2026, 3, 5)}, may15);
    ASSERT_EQ(days.size(), 3) << "March lies outside this month, but the span decides";
    EXPECT_EQ(days.first().date, QDate(2026, 3, 5));
    EXPECT_EQ(days.last().date, QDate(2026, 3, 3));
}

TEST(WorkedDays, PeriodsAreSeenFromToday) {
    const QList<WorkEntry> entries{entry(QDate(2025, 12, 31), {shift(u"A"_s, u"e"_s, 480, 540, 0)}),
                                   entry(QDate(2026, 1, 10), {shift(u"A"_s, u"e"_s, 480, 540, 0)}),
                                   entry(QDate(2026, 4, 1), {shift(u"A"_s, u"e"_s, 480, 540, 0)}),
                                   entry(QDate(2026, 6, 30), {shift(u"A"_s, u"e"_s, 480, 540, 0)}),
                                   entry(QDate(2026, 7, 1), {shift(u"A"_s, u"e"_s, 480, 540, 0)})};
    // The empty span has to be passed so that the current date can follow it.
    const auto dates = [&](Period p, QDate today) {
        QList<QDate> out;
        for (const WorkedDay& d : workedDays(u"e"_s, u"A"_s, entries, p, sites, std::nullopt, today)) out << d.date;
        return out;
    };
    // From January, last month reaches back into the year before.
    EXPECT_EQ(dates(Period::lastMonth, QDate(2026, 1, 20)), QList<QDate>{QDate(2025, 12, 31)});
    // May lies in the quarter from 1 April to 30 June. Both edge days count, even the one still
    // ahead of 2 May, while 1 July does not.
    EXPECT_EQ(dates(Period::thisQuarter, QDate(2026, 5, 2)), (QList<QDate>{QDate(2026, 6, 30), QDate(2026, 4, 1)}));
    EXPECT_EQ(dates(Period::thisMonth, QDate(2026, 1, 31)), QList<QDate>{QDate(2026, 1, 10)});
    // Leaves out only 31 December 2025; the later dates of 2026 count although today is 1 January.
    EXPECT_EQ(dates(Period::thisYear, QDate(2026, 1, 1)).size(), 4);
    EXPECT_EQ(dates(Period::all, QDate(2026, 1, 1)).size(), 5);
}

TEST(WorkedDays, SiteNamesNotesAndNewestFirst) {
    // Given in the order 3, 9, 6 May, so the result 9, 6, 3 can only come from sorting.
    const QList<WorkEntry> entries{
        entry(QDate(2026, 5, 3), {shift(u"A"_s, u"e"_s, 480, 540, 0, u"   "_s)}, u"s1"_s, u"Wände gespachtelt"_s),
        entry(QDate(2026, 5, 9), {shift(u"A"_s, u"e"_s, 480, 540, 0, u" Material geholt "_s)}, u"gone"_s, u"x"_s),
        entry(QDate(2026, 5, 6), {shift(u"A"_s, u"e"_s, 480, 540, 0)}, u"s2"_s)};
    const auto days = workedDays(u"e"_s, u"A"_s, entries, Period::thisMonth, sites, std::nullopt, may15);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].date, QDate(2026, 5, 9));
    EXPECT_EQ(days[0].siteId, u"gone"_s);
    EXPECT_EQ(days[0].siteName, QString()) << "a site that is not listed has no name";
    EXPECT_EQ(days[0].note, u" Material geholt "_s) << "a note with text is kept as stored";
    EXPECT_EQ(days[1].siteName, u"Schule Ost"_s);
    EXPECT_EQ(days[2].note, u"Wände gespachtelt"_s) << "a blank note gives the entry's description";
}

TEST(HoursSummary, CountsDistinctDatesAndSitesAndRoundsTheAverage) {
    const auto day = [](QDate date, QString siteId, QString siteName, int minutes, int pause) {
        // Designated initialisers have to follow the order of the fields, so the break stands
        // before the minutes. Start and end are left at their defaults, as the sums do not need
        // them.
        return WorkedDay{.date = date, .siteId = siteId, .siteName = siteName, .breakMinutes = pause, .minutes = minutes};
    };
    const QList<WorkedDay> days{day(QDate(2026, 5, 9), u"gone"_s, {}, 20, 5), day(QDate(2026, 5, 9), u"s1"_s, u"Haus"_s, 10, 0),
                                day(QDate(2026, 5, 3), u"s1"_s, u"Haus"_s, 15, 30)};
    const HoursSummary s = summarize(days);
    EXPECT_EQ(s.totalMinutes, 45);
    EXPECT_EQ(s.breakMinutes, 35);
    EXPECT_EQ(s.days, 2) << "two shifts on one date are one day";
    // Sites are told apart by id, so "gone" counts although it has no name.
    EXPECT_EQ(s.sites, 2);
    EXPECT_EQ(s.averageMinutesPerDay, 23) << "45 minutes on 2 days: 22.5 rounds up";
    // The two rows of s1 are added up, 10 + 15 = 25. The 20 minutes stand before the 25, so the
    // list does not begin with the site that has the most.
    EXPECT_EQ(s.perSite, (QList<HoursSummary::SiteHours>{{u"gone"_s, {}, 20}, {u"s1"_s, u"Haus"_s, 25}}));

    // With no days there is nothing to divide by, and the average must come out as 0.
    const HoursSummary none = summarize({});
    EXPECT_EQ(none.days, 0);
    EXPECT_EQ(none.averageMinutesPerDay, 0);
    EXPECT_TRUE(none.perSite.isEmpty());
}
