/*
 * Checks the period filter and the chip row that chooses one. The date functions take "now" as an
 * argument, so the expected results are fixed dates and do not depend on the day the tests run.
 * Tables cover which dates lie in a period and what a period is called in German, English and
 * Albanian. The last test drives a real picker over the fixture's container: taps leave it through
 * a callback, while its value and its language are changed from outside.
 */
#include "core/l10n/app_l10n.h"
#include "core/widgets/period.h"
#include "core/widgets/period_picker.h"
#include "ui/controls.h"
#include "widget_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(Period, ContainsTable) {
    struct Row {
        Period period;
        QDate date, now;
        bool in;
    };
    // May 15 lies inside the second quarter, so April 1 and June 30 are its edges. January 10
    // pushes "last month" over the turn of the year, to December 2026.
    const QDate may15(2027, 5, 15);
    const QDate jan10(2027, 1, 10);
    // Edges come with the day just outside them, and some rows repeat a month in the wrong year:
    // December 31, 2025 has the right month for January 10, 2027 but must not count. Comparing
    // month numbers alone would let it in.
    const Row rows[] = {
        {Period::thisQuarter, QDate(2027, 4, 1), may15, true},
        {Period::thisQuarter, QDate(2027, 6, 30), may15, true},
        {Period::thisQuarter, QDate(2027, 3, 31), may15, false},
        {Period::thisQuarter, QDate(2027, 7, 1), may15, false},
        {Period::thisQuarter, QDate(2026, 5, 1), may15, false},
        {Period::lastMonth, QDate(2026, 12, 31), jan10, true},
        {Period::lastMonth, QDate(2027, 1, 1), jan10, false},
        {Period::lastMonth, QDate(2025, 12, 31), jan10, false},
        // From the 31st: the month before is February, not March again.
        {Period::lastMonth, QDate(2027, 2, 28), QDate(2027, 3, 31), true},
        {Period::lastMonth, QDate(2027, 3, 3), QDate(2027, 3, 31), false},
        {Period::lastMonth, QDate(2024, 2, 29), QDate(2024, 3, 30), true},
        {Period::thisMonth, QDate(2027, 5, 1), may15, true},
        {Period::thisMonth, QDate(2026, 5, 15), may15, false},
        {Period::thisYear, QDate(2027, 12, 31), may15, true},
        {Period::thisYear, QDate(2026, 12, 31), may15, false},
        {Period::all, QDate(2090, 1, 1), may15, true},
        {Period::all, QDate(1990, 1, 1), may15, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(contains(r.period, r.date, r.now), r.in)
            << int(r.period) << " " << r.date.toString(Qt::ISODate).toStdString() << " from "
            << r.now.toString(Qt::ISODate).toStdString();
}

TEST(Period, MonthsBackUsesYearAndMonthOnly) {
    // The answer is the first of the month, so a day such as the 31st cannot spill over into a
    // month that lacks it.
    EXPECT_EQ(monthsBack(QDate(2027, 3, 31)), QDate(2027, 2, 1));
    EXPECT_EQ(monthsBack(QDate(2027, 1, 10)), QDate(2026, 12, 1));
    EXPECT_EQ(monthsBack(QDate(2027, 12, 31)), QDate(2027, 11, 1));
    EXPECT_EQ(allPeriods().size(), 5);
    EXPECT_EQ(allPeriods().first(), Period::thisMonth);
    EXPECT_EQ(allPeriods().last(), Period::all);
}

TEST(Period, LabelsInTheThreeLanguages) {
    // A January date makes the label of last month take its year from the month before: now is
    // 2027, the label says 2026.
    const QDate jan10(2027, 1, 10);
    struct Row {
        AppL10n l10n;
        QString thisMonth, lastMonth, quarter, year, all;
    };
    const Row rows[] = {
        {AppL10nDe(), QStringLiteral("Januar 2027"), QStringLiteral("Dezember 2026"), QStringLiteral("Quartal"),
         QStringLiteral("2027"), QStringLiteral("Alle")},
        {AppL10nEn(), QStringLiteral("January 2027"), QStringLiteral("December 2026"), QStringLiteral("Quarter"),
         QStringLiteral("2027"), QStringLiteral("All")},
        {AppL10nSq(), QStringLiteral("janar 2027"), QStringLiteral("dhjetor 2026"), QStringLiteral("Tremujori"),
         QStringLiteral("2027"), QStringLiteral("Të gjitha")},
    };
    for (const Row& r : rows) {
        // Month labels carry their year, the quarter is a bare word, and the year is only its
        // digits.
        EXPECT_EQ(label(Period::thisMonth, r.l10n, jan10), r.thisMonth);
        EXPECT_EQ(label(Period::lastMonth, r.l10n, jan10), r.lastMonth);
        EXPECT_EQ(label(Period::thisQuarter, r.l10n, jan10), r.quarter);
        EXPECT_EQ(label(Period::thisYear, r.l10n, jan10), r.year);
        EXPECT_EQ(label(Period::all, r.l10n, jan10), r.all);
    }
}

class PeriodPickerTest : public WidgetFixture {};

TEST_F(PeriodPickerTest, HighlightsTheValueAndReportsEveryTap) {
    // Declared before the picker, whose callback holds a reference to it, so it is destroyed after
    // the picker.
    QList<Period> chosen;
    PeriodPicker picker(container(), Period::thisYear, [&](Period p) { chosen.append(p); });
    picker.resize(800, 60);
    picker.show();
    EXPECT_TRUE(picker.chip(Period::thisYear)->isChecked());
    EXPECT_FALSE(picker.chip(Period::all)->isChecked());
    EXPECT_EQ(picker.chip(Period::all)->text(), u"Alle");
    QTest::mouseClick(picker.chip(Period::all), Qt::LeftButton);
    // This chip is still the current value, since the tap before did not change it. The tap must
    // be reported all the same.
    QTest::mouseClick(picker.chip(Period::thisYear), Qt::LeftButton);
    EXPECT_EQ(chosen, (QList<Period>{Period::all, Period::thisYear}));
    EXPECT_TRUE(picker.chip(Period::thisYear)->isChecked()) << "the value changes only through setValue";
    picker.setValue(Period::all);
    EXPECT_TRUE(picker.chip(Period::all)->isChecked());
    EXPECT_FALSE(picker.chip(Period::thisYear)->isChecked());
    // Returns after the event loop has run once, so the chips must have new texts without being
    // rebuilt by the test.
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(picker.chip(Period::all)->text(), u"Të gjitha");
    EXPECT_EQ(picker.chip(Period::thisQuarter)->text(), u"Tremujori");
}

}  // namespace
