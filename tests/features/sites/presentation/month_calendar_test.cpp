/*
 * Drives the month calendar as a shown widget over the fixture's stores: hours per day, picking a
 * day, paging, languages, errors and the sheet around it. Rows are placed by their own date here,
 * whatever month their site belongs to. A typical test saves rows, opens the calendar, waits until
 * the header or a cell shows that the rows have arrived, and then clicks. The wait has to come
 * first, because a day cell without rows is disabled.
 */
#include "site_screen_fixture.h"

#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/error_view.h"
#include "features/sites/presentation/month_calendar.h"
#include "ui/sheet.h"

#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QToolButton>

using namespace site_screens;
using month_calendar_detail::DayCell;

namespace {

const QDate today = QDate::currentDate();

class MonthCalendarTest : public SiteScreenTest {
protected:
    // Builds a container only when the test has none yet, so a test that needs overrides calls
    // makeContainer before open, and a second open in the same test uses the same container.
    MonthCalendar* open(QDate month) {
        if (!container) makeContainer(userWithRole(UserRole::worker));
        return show(new MonthCalendar(*container, month), 600, 900);
    }

    // Waits until the rows have arrived (the header counts them).
    static bool showsRows(MonthCalendar* calendar, const QString& figures) {
        return testing_support::waitUntil([&] { return calendar->figures() == figures; });
    }

    void addRow(const QString& id, const QString& siteId, QDate date, QList<WorkerShift> shifts) {
        testing_support::await(entries->save(WorkEntry{.id = id, .siteId = siteId, .date = date, .shifts = shifts}));
    }

    // Counts the empty cells ahead of day 1 and stops there, so blanks after the last day would
    // not count.
    static int blanksBefore(MonthCalendar* calendar) {
        int n = 0;
        for (auto* cell : calendar->cells()) {
            if (!cell->isBlank()) break;
            ++n;
        }
        return n;
    }
    static int dayCells(MonthCalendar* calendar) {
        int n = 0;
        for (auto* cell : calendar->cells()) n += cell->isBlank() ? 0 : 1;
        return n;
    }
};

TEST(DayHoursFigure, WholeHoursWithoutDecimalsOtherwiseOneWithAPoint) {
    // The choice between whole and decimal is made on the minutes, not on the rounded figure: 61
    // minutes are 1.02 hours and read "1.0", while 480 read "8". 1035 minutes are 17.25 hours and
    // round up to 17.3.
    const std::pair<int, QString> cases[] = {{480, u"8"_s}, {450, u"7.5"_s}, {500, u"8.3"_s}, {0, u"0"_s}, {1035, u"17.3"_s},
                                             {61, u"1.0"_s}};
    for (const auto& [minutes, text] : cases) EXPECT_EQ(dayHoursFigure(minutes), text) << minutes;
}

TEST_F(MonthCalendarTest, TheDemoHoursLieOnTheirDaysAndADayListsItsRows) {
    // Both demo rows of one month: the first site's row of yesterday
    // (1035 minutes) and the second's of three days ago (330 minutes).
    const QDate first = today.addDays(-1);
    const QDate second = today.addDays(-3);
    // Opens the month of yesterday, not of today: on the first of a month the demo row of
    // yesterday lies in the month before.
    auto* calendar = open(first);
    // The two rows fall into different months when today is the 2nd or 3rd. On the 3rd, for
    // example, yesterday is the 2nd, but three days ago is the last day of the month before.
    const bool sameMonth = first.month() == second.month();
    // Both rows make 1035 + 330 = 1365 minutes, 22 hours 45; yesterday's alone is 17 hours 15.
    ASSERT_TRUE(showsRows(calendar, sameMonth ? u"2 Einträge · 22 Std. 45 Min."_s : u"1 Eintrag · 17 Std. 15 Min."_s));
    EXPECT_EQ(calendar->cellOf(first.day())->hoursText(), u"17.3h"_s);
    if (sameMonth) {
        EXPECT_EQ(calendar->cellOf(second.day())->hoursText(), u"5.5h"_s);
    }
    // A day without rows has no minutes at all, which is not the same as a day whose rows add up
    // to 0.
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        if (day == first.day() || (sameMonth && day == second.day())) continue;
        EXPECT_FALSE(calendar->cellOf(day)->minutes().has_value()) << day;
        EXPECT_FALSE(calendar->cellOf(day)->isEnabled()) << "a day without rows cannot be picked";
    }
    EXPECT_TRUE(calendar->dayLines().isEmpty());
    EXPECT_TRUE(calendar->dayHeading().isEmpty());

    QTest::mouseClick(calendar->cellOf(first.day()), Qt::LeftButton);
    EXPECT_EQ(calendar->selectedDay(), first);
    EXPECT_TRUE(calendar->cellOf(first.day())->isSelected());
    const AppL10n l10n = container->read(appL10nProvider);
    EXPECT_EQ(calendar->dayHeading(), weekdayName(l10n, first) + u", "_s + formatShortDate(l10n, first));
    ASSERT_EQ(calendar->dayLines().size(), 1);
    auto* line = calendar->dayLines().first();
    EXPECT_EQ(line->siteName(), u"Rruga Agim Ramadani 15, Prishtinë"_s);
    EXPECT_EQ(line->workers(), u"Telo Quarnet, Orvena Kelmadi"_s);
    EXPECT_EQ(line->total(), u"17 Std. 15 Min."_s);

    // The row's line opens its site for the month of the row's date.
    QSignalSpy chosen(calendar, &MonthCalendar::siteChosen);
    line->click();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), u"site-1"_s);
    EXPECT_EQ(chosen[0][1].toInt(), first.year());
    EXPECT_EQ(chosen[0][2].toInt(), first.month());
}

TEST_F(MonthCalendarTest, TwoRowsOfOneDaySumUpAndAZeroDayCanBePicked) {
    const QDate month(2025, 3, 1);
    // 420 to 900 less the break of 30 is 450 minutes; with the 30 minutes of row b the day comes
    // to 480, shown as "8h". Row c has no shifts and an unknown site, yet it is counted and
    // listed.
    addRow(u"a"_s, u"site-1"_s, QDate(2025, 3, 10), {shift(u"1"_s, u"Ana Berg"_s, 420, 900, 30)});
    addRow(u"b"_s, u"site-2"_s, QDate(2025, 3, 10), {shift(u"2"_s, u"Tom"_s, 480, 510)});
    addRow(u"c"_s, u"gone"_s, QDate(2025, 3, 10), {});
    // A break longer than the span counts nothing, but the day has a row.
    addRow(u"z"_s, u"site-1"_s, QDate(2025, 3, 12), {shift(u"3"_s, u"Ivo Kern"_s, 480, 500, 60)});
    // A March row of a February site counts under March here.
    testing_support::await(sites->save(Site{.id = u"feb"_s, .name = u"Februarbau"_s, .year = 2025, .month = 2}));
    addRow(u"f"_s, u"feb"_s, QDate(2025, 3, 31), {shift(u"4"_s, u"Lea"_s, 420, 480)});

    auto* calendar = open(month);
    // 480 minutes on the 10th, 0 on the 12th and 60 on the 31st make 540.
    ASSERT_TRUE(showsRows(calendar, u"5 Einträge · 9 Std."_s));
    EXPECT_EQ(calendar->cellOf(10)->hoursText(), u"8h"_s);
    EXPECT_EQ(calendar->cellOf(12)->hoursText(), u"0h"_s);
    EXPECT_EQ(calendar->cellOf(31)->hoursText(), u"1h"_s);

    calendar->cellOf(10)->click();
    ASSERT_EQ(calendar->dayLines().size(), 3);
    EXPECT_EQ(calendar->dayLines()[0]->siteName(), u"Rruga Agim Ramadani 15, Prishtinë"_s);
    EXPECT_EQ(calendar->dayLines()[1]->siteName(), u"Lindenstraße 8, Stuttgart"_s);
    EXPECT_EQ(calendar->dayLines()[1]->workers(), u"Tom"_s);
    EXPECT_EQ(calendar->dayLines()[2]->siteName(), QString()) << "an unknown site has no name";

    calendar->cellOf(12)->click();
    EXPECT_EQ(calendar->selectedDay(), QDate(2025, 3, 12));
    EXPECT_FALSE(calendar->cellOf(10)->isSelected());
    ASSERT_EQ(calendar->dayLines().size(), 1);
    EXPECT_EQ(calendar->dayLines()[0]->total(), u"0 Std."_s);
}

TEST_F(MonthCalendarTest, TheGridStartsOnMondayAndPagingClearsTheSelection) {
    // February 2026 begins on a Sunday; February 2028 has 29 days and begins
    // on a Tuesday; March 2027 begins on a Monday.
    auto* calendar = open(QDate(2026, 2, 14));
    EXPECT_EQ(calendar->month(), QDate(2026, 2, 1));
    // Sunday is the last column of a week that starts on Monday, so six cells stay empty before
    // it.
    EXPECT_EQ(blanksBefore(calendar), 6);
    EXPECT_EQ(dayCells(calendar), 28);
    EXPECT_TRUE(calendar->nextButton()->isEnabled());
    EXPECT_EQ(calendar->previousButton()->toolTip(), u"Vorheriger Monat"_s);
    EXPECT_EQ(calendar->nextButton()->toolTip(), u"Nächster Monat"_s);

    calendar = open(QDate(2028, 2, 1));
    EXPECT_EQ(dayCells(calendar), 29);
    EXPECT_EQ(blanksBefore(calendar), 1);
    calendar = open(QDate(2027, 3, 1));
    EXPECT_EQ(blanksBefore(calendar), 0);
    // January goes back to December of the year before.
    calendar->previousButton()->click();
    // From March 2027, three clicks pass February and January and land on December 2026.
    calendar->previousButton()->click();
    calendar->previousButton()->click();
    EXPECT_EQ(calendar->month(), QDate(2026, 12, 1));
    EXPECT_EQ(calendar->title(), u"Dezember 2026"_s);
}

TEST_F(MonthCalendarTest, TheCurrentMonthMarksTodayAndCannotGoForward) {
    const QDate thisMonth(today.year(), today.month(), 1);
    // Without a row today's cell would be disabled and the click below would select nothing.
    addRow(u"t"_s, u"site-1"_s, today, {shift(u"1"_s, u"Ana Berg"_s, 420, 900)});
    auto* calendar = open(today);
    ASSERT_TRUE(testing_support::waitUntil([&] { return calendar->cellOf(today.day())->minutes().has_value(); }));
    EXPECT_FALSE(calendar->nextButton()->isEnabled());
    EXPECT_TRUE(calendar->cellOf(today.day())->isToday());
    for (int day = 1; day <= today.daysInMonth(); ++day)
        if (day != today.day()) {
            EXPECT_FALSE(calendar->cellOf(day)->isToday()) << day;
        }
    calendar->cellOf(today.day())->click();
    EXPECT_TRUE(calendar->selectedDay().has_value());

    calendar->previousButton()->click();
    EXPECT_EQ(calendar->month(), thisMonth.addMonths(-1));
    EXPECT_TRUE(calendar->nextButton()->isEnabled());
    EXPECT_FALSE(calendar->selectedDay().has_value());
    EXPECT_TRUE(calendar->dayLines().isEmpty());
    // The month before may have a cell with today's number; the mark depends on the full date.
    for (auto* cell : calendar->cells()) EXPECT_FALSE(cell->isToday());
    calendar->nextButton()->click();
    EXPECT_FALSE(calendar->nextButton()->isEnabled());
}

TEST_F(MonthCalendarTest, WeekdayHeadersAreDistinctInEveryLanguage) {
    auto* calendar = open(QDate(2025, 3, 1));
    for (const auto language : {QLocale::German, QLocale::Albanian, QLocale::English}) {
        setLanguage(language);
        const QStringList header = calendar->weekdayHeader();
        ASSERT_EQ(header.size(), 7);
        EXPECT_EQ(QSet<QString>(header.begin(), header.end()).size(), 7) << header.join(u" "_s).toStdString();
        EXPECT_EQ(header, weekdayInitials(container->read(appL10nProvider)));
    }
    EXPECT_EQ(calendar->title(), u"March 2025"_s);
}

TEST_F(MonthCalendarTest, AFailedRowListShowsTheErrorView) {
    // The first build and the one after the retry both take their stream from this controller, so
    // the test can send an error and later a value by hand.
    async::StreamController<QList<WorkEntry>> failing{async::StreamOptions{.broadcast = true}};
    int builds = 0;
    makeContainer(userWithRole(UserRole::worker), {allEntriesProvider.overrideWith([&](state::Ref&) {
                      ++builds;
                      return failing.stream();
                  })});
    auto* calendar = open(QDate(2025, 3, 1));
    failing.addError(std::make_exception_ptr(std::runtime_error("offline")));
    // The error view may not exist before the first error, so the pointer is tested before its
    // visibility.
    ASSERT_TRUE(testing_support::waitUntil([&] { return calendar->errorView() && calendar->errorView()->isVisible(); }));
    EXPECT_EQ(calendar->errorView()->title(), u"Etwas ist schiefgelaufen"_s);
    for (auto* cell : calendar->cells()) EXPECT_FALSE(cell->isVisible());
    const int before = builds;
    calendar->errorView()->retryButton()->click();
    testing_support::drainEvents();
    EXPECT_GT(builds, before);
    // An empty list is a valid answer: it removes the error and gives zero figures.
    failing.add({});
    ASSERT_TRUE(testing_support::waitUntil([&] { return !calendar->errorView()->isVisible(); }));
    EXPECT_EQ(calendar->figures(), u"0 Einträge · 0 Std."_s);
}

TEST_F(MonthCalendarTest, ShowMonthCalendarClosesAndOpensTheSiteOfAChosenRow) {
    makeContainer(userWithRole(UserRole::worker));
    auto* anchor = show(new QWidget, 1000, 800);
    const QDate first = today.addDays(-1);
    bool done = false;
    // The lambda has no captures and takes what it needs as parameters. Captures would live in the
    // temporary closure, which is gone after this statement, while the coroutine still runs;
    // parameters are kept in the coroutine's own frame.
    auto task = [](state::ProviderContainer& c, QWidget* anchor, QDate month, bool& done) -> QCoro::Task<void> {
        auto shown = showMonthCalendar(c, anchor, month);
        co_await std::move(shown);
        done = true;
    }(*container, anchor, first, done);
    MonthCalendar* calendar = nullptr;
    // The predicate stores what it finds, so `calendar` is set when the wait succeeds and stays
    // null otherwise.
    ASSERT_TRUE(testing_support::waitUntil([&] { return (calendar = window->findChild<MonthCalendar*>()); }));
    ASSERT_TRUE(testing_support::waitUntil([&] { return calendar->cellOf(first.day())->isEnabled(); }));
    calendar->cellOf(first.day())->click();
    ASSERT_FALSE(calendar->dayLines().isEmpty());
    calendar->dayLines().first()->click();
    EXPECT_TRUE(testing_support::waitUntil([&] { return done; }));
    EXPECT_EQ(location(), u"/plan/site/site-1?month=%1&year=%2"_s.arg(first.month()).arg(first.year()));
    EXPECT_TRUE(testing_support::waitUntil([&] { return window->findChild<ui::ModalSheet*>() == nullptr; }));
}

}  // namespace
