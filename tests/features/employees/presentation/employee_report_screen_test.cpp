/*
 * Checks the hour report of one employee, from the streams that feed it to the printed PDF. The
 * open() helper shows the screen, then sends two sites and four entries through the fixture's
 * controllers, and the tests compare totals, rows, filters and navigation with that data. Dates
 * are derived from today, so the expected values hold in whichever month the tests run. Printing
 * additionally needs the company stream to have delivered a firm, and its result is read back from
 * the file the fixture's print dialog writes.
 */
#include "employees_fixture.h"

#include "core/utils/date_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/period_picker.h"
#include "features/employees/presentation/employee_report_screen.h"
#include "support/pdf_reader.h"
#include "ui/controls.h"
#include "ui/date_range_dialog.h"

#include <QCalendarWidget>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace employee_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

WorkerShift shift(QString name, std::optional<QString> id, int start, int end, int pause, QString note = {}) {
    WorkerShift s;
    // The id has to be built before name is moved away below. Name and start time keep the shifts
    // of one entry apart, as in "Orvena420" for a start at 07:00.
    s.id = name + QString::number(start);
    s.workerName = std::move(name);
    s.employeeId = std::move(id);
    s.startMinutes = start;
    s.endMinutes = end;
    s.breakMinutes = pause;
    s.note = std::move(note);
    return s;
}

WorkEntry entry(QDate date, QString siteId, QList<WorkerShift> shifts, QString description = {}) {
    WorkEntry e;
    // Uses siteId before the next line moves it out; after the move the text would be unspecified.
    e.id = u"e-"_s + siteId + date.toString(Qt::ISODate);
    e.siteId = std::move(siteId);
    e.date = date;
    e.shifts = std::move(shifts);
    e.description = std::move(description);
    return e;
}

class EmployeeReportScreenTest : public EmployeeScreenTest {
protected:
    const QDate today = QDate::currentDate();
    // Clamped to the length of the month, so day 31 gives the 30th in a 30-day month instead of an
    // invalid date.
    QDate thisMonth(int day) const { return QDate(today.year(), today.month(), std::min(day, today.daysInMonth())); }

    // Shows the report and then emits its data, so the values reach a screen that is already open.
    // For emp-telo three shifts fall in this month: 480 minutes at s1, 45 at s2 and 450 at the
    // site "gone", which is absent from the sites list. A fourth of 240 minutes lies in the month
    // before. The s2 shift has no employee id and can be matched only by its name, despite the
    // leading space and lower case.
    EmployeeReportScreen* open(const QString& id = u"emp-telo"_s) {
        auto* screen = show(new EmployeeReportScreen(*container, id));
        sites.add({{.id = u"s1"_s, .name = u"Haus Lindner"_s, .year = today.year(), .month = today.month()},
                   {.id = u"s2"_s, .name = u"Schule Ost"_s, .year = today.year(), .month = today.month()}});
        entries.add({entry(thisMonth(3), u"s1"_s,
                           {shift(u"Telo Quarnet"_s, u"emp-telo"_s, 7 * 60, 15 * 60 + 30, 30, u"Gerüst"_s),
                            shift(u"Orvena"_s, u"emp-orvena"_s, 7 * 60, 15 * 60, 30)},
                           u"Fassade"_s),
                     entry(thisMonth(3), u"s2"_s, {shift(u" telo quarnet"_s, std::nullopt, 16 * 60, 16 * 60 + 45, 0)}),
                     entry(thisMonth(1), u"gone"_s, {shift(u"Telo"_s, u"emp-telo"_s, 22 * 60, 6 * 60, 30)}, u"Nacht"_s),
                     entry(monthsBack(today).addDays(4), u"s1"_s,
                           {shift(u"Telo Quarnet"_s, u"emp-telo"_s, 8 * 60, 12 * 60, 0)})});
        drainEvents();
        // Waits for the name only for the default employee. For another id the condition holds at
        // once, so such a test has to do its own waiting.
        EXPECT_TRUE(waitUntil([&] { return screen->title() == u"Telo Quarnet"_s || id != u"emp-telo"_s; }));
        return screen;
    }
};

TEST_F(EmployeeReportScreenTest, ShowsTheSummaryAndOneRowPerShiftNewestFirst) {
    auto* screen = open();
    // days() holds one item per shift, not per date: two on the 3rd and one on the 1st. Orvena's
    // shift in the same entry is left out.
    ASSERT_EQ(screen->days().size(), 3);
    // The total is 480 + 45 + 450 = 975 minutes, or 16 hours 15 minutes, over two distinct dates.
    EXPECT_EQ(screen->headerPills(), (QStringList{u"2 Tage"_s, u"16 Std. 15 Min."_s}));
    // The average is 975 / 2 = 487.5 minutes, shown rounded up to 488, which is 8 hours 8 minutes.
    // The breaks add up to 30 + 0 + 30 = 60 minutes.
    EXPECT_EQ(screen->summaryPills(), (QStringList{u"2 Tage"_s, u"3 Baustellen"_s, u"Durchschnitt pro Tag: 8 Std. 8 Min."_s,
                                                   u"Pause: 1 Std."_s}));
    // A site missing from the sites list keeps its hours but has an empty name. The lines are not
    // ordered by hours, as 45 minutes stands before 7 hours 30 minutes.
    EXPECT_EQ(screen->siteLines(), (QStringList{u"Haus Lindner|8 Std."_s, u"Schule Ost|0 Std. 45 Min."_s,
                                                u"|7 Std. 30 Min."_s}));
    const auto rows = screen->dayRows();
    ASSERT_EQ(rows.size(), 3);
    const AppL10n l = AppL10nDe();
    EXPECT_EQ(rows[0]->texts().mid(0, 2), (QStringList{formatShortDate(l, thisMonth(3)), weekdayName(l, thisMonth(3))}));
    EXPECT_TRUE(rows[0]->texts().contains(u"07:00–15:30  ·  Pause 30 Min."_s)) << rows[0]->texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(rows[0]->texts().contains(u"Gerüst"_s));
    // The night shift ends on the next day: 22:00 to 06:00 is 480 minutes, less 30 for the break
    // gives 450. It has no note of its own, so the entry's description "Nacht" appears. The empty
    // third text is the name of the unknown site.
    EXPECT_EQ(rows[2]->texts(), (QStringList{formatShortDate(l, thisMonth(1)), weekdayName(l, thisMonth(1)), QString(),
                                             u"22:00–06:00  ·  Pause 30 Min."_s, u"Nacht"_s, u"7 Std. 30 Min."_s}));
    EXPECT_TRUE(screen->printButton()->isEnabled());
    EXPECT_TRUE(screen->emptyState()->isHidden());
}

TEST_F(EmployeeReportScreenTest, PeriodsAndADateRangeFilterTheDays) {
    auto* screen = open();
    screen->periodPicker()->chip(Period::lastMonth)->click();
    drainEvents();
    ASSERT_EQ(screen->days().size(), 1);
    // Last month holds only the shift from 08:00 to 12:00 without a break, hence 240 minutes.
    EXPECT_EQ(screen->days()[0].minutes, 240);

    QTest::mouseClick(screen->rangeButton(), Qt::LeftButton);
    ui::DateRangeDialog* dialog = nullptr;
    // The dialog is looked up on each poll, since it may appear only in a later turn of the event
    // loop. The assignment inside the condition leaves the pointer ready for the lines below.
    ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<ui::DateRangeDialog*>()) && dialog->isVisible(); }));
    // The calendar reaches from 1 January three years back to 31 December of next year; in 2025
    // that would be 2022-01-01 to 2026-12-31.
    EXPECT_EQ(dialog->calendar()->minimumDate(), QDate(today.year() - 3, 1, 1));
    EXPECT_EQ(dialog->calendar()->maximumDate(), QDate(today.year() + 1, 12, 31));
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    dialog->pick(thisMonth(1));
    dialog->pick(thisMonth(2));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->span().has_value(); }));
    EXPECT_EQ(*screen->span(), (DateSpan{thisMonth(1), thisMonth(2)}));
    // Only the night shift on the 1st lies in the range from the 1st to the 2nd. The last-month
    // chip is still selected, yet its own shift is not counted while a range is set.
    ASSERT_EQ(screen->days().size(), 1) << "both ends counted; the period no longer filters";
    const AppL10n l = AppL10nDe();
    const QString label = formatShortDate(l, thisMonth(1)) + u" – "_s + formatShortDate(l, thisMonth(2));
    EXPECT_EQ(screen->rangeButton()->text(), label);
    EXPECT_EQ(screen->periodLabel(), label);
    EXPECT_FALSE(screen->clearRangeButton()->isHidden());

    QTest::mouseClick(screen->clearRangeButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(screen->span().has_value());
    EXPECT_EQ(screen->days().size(), 1) << "the period stays last month";
    EXPECT_EQ(screen->rangeButton()->text(), u"Zeitraum wählen"_s);
    EXPECT_TRUE(screen->clearRangeButton()->isHidden());

    // A cancelled dialog changes nothing; choosing a period removes a span.
    QTest::mouseClick(screen->rangeButton(), Qt::LeftButton);
    // The condition assigns dialog anew before reading it, so the pointer to the first, confirmed
    // dialog is not used again.
    ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<ui::DateRangeDialog*>()) && dialog->isVisible(); }));
    dialog->pick(thisMonth(1));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(screen->span().has_value());
    screen->periodPicker()->chip(Period::all)->click();
    drainEvents();
    // Three shifts of this month and one of last month.
    EXPECT_EQ(screen->days().size(), 4);
}

TEST_F(EmployeeReportScreenTest, ADayRowOpensItsSiteLogOfThatMonth) {
    auto* screen = open();
    const auto rows = screen->dayRows();
    ASSERT_EQ(rows.size(), 3);
    // The second row is the s2 shift. The screen lives in the fixture's window and not in the
    // router's view, so navigating leaves it and the rows list usable for the comparison below.
    QTest::mouseClick(rows[1]->card(), Qt::LeftButton, {}, QPoint(30, 20));
    drainEvents();
    const QDate d = thisMonth(3);
    EXPECT_EQ(router->current().name, u"site"_s);
    EXPECT_EQ(router->current().pathParams.value(u"siteId"_s), rows[1]->day().siteId);
    EXPECT_EQ(router->current().queryParams.value(u"year"_s), QString::number(d.year()));
    EXPECT_EQ(router->current().queryParams.value(u"month"_s), QString::number(d.month()));
}

TEST_F(EmployeeReportScreenTest, AnUnknownEmployeeShowsTheEmptyReport) {
    // None of the emitted shifts carries this id, and there is no employee to take a name from.
    // The title therefore falls back to the general one, and with no rows there is nothing to
    // print.
    auto* screen = open(u"emp-gone"_s);
    drainEvents();
    EXPECT_EQ(screen->title(), u"Stundenbericht"_s);
    EXPECT_TRUE(screen->days().isEmpty());
    EXPECT_FALSE(screen->emptyState()->isHidden());
    EXPECT_EQ(screen->emptyState()->message(), u"In diesem Zeitraum wurden keine Stunden erfasst."_s);
    EXPECT_FALSE(screen->printButton()->isEnabled());
}

TEST_F(EmployeeReportScreenTest, AFailingEntriesStreamShowsTheErrorView) {
    // Does not use open(), which would emit a list of entries before the error.
    auto* screen = show(new EmployeeReportScreen(*container, u"emp-telo"_s));
    entries.addError(std::make_exception_ptr(std::runtime_error("entries unreachable")));
    ASSERT_TRUE(waitUntil([&] { return screen->body()->shown() == AsyncValueView::Shown::error; }));
    QTest::mouseClick(screen->body()->errorView()->retryButton(), Qt::LeftButton);
    drainEvents();
    // After the retry an empty list is enough to leave the error view: no entries still counts as
    // data.
    entries.add({});
    ASSERT_TRUE(waitUntil([&] { return screen->body()->shown() == AsyncValueView::Shown::data; }));
}

TEST_F(EmployeeReportScreenTest, PrintingHandsTheShownRowsToThePrinter) {
    // Set before the screen opens, so the report and its PDF are built in Albanian.
    setLanguage(QLocale::Albanian);
    auto* screen = open();
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(printDialog->jobNames.isEmpty()) << "nothing happens before the firm's profile arrived";

    Company firm;
    firm.name = u"Malerbetrieb Krasniqi"_s;
    firms.add(firm);
    drainEvents();
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    // Asks for the enabled button as well as the job name, so the file is opened once the screen
    // is ready for another print and not merely when a name was noted.
    ASSERT_TRUE(waitUntil([&] { return !printDialog->jobNames.isEmpty() && screen->printButton()->isEnabled(); }));
    EXPECT_EQ(printDialog->jobNames, QStringList{u"Telo Quarnet.pdf"_s});
    QFile file(dir.filePath(u"printed.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    testing_support::PdfReader pdf(file.readAll());
    ASSERT_TRUE(pdf.ok());
    // The flattened page text has no spaces, so the expected texts are written without them, and
    // the month label goes through the same flattening before it is compared.
    const QString text = pdf.flatText(0);
    EXPECT_TRUE(text.contains(u"Raportiiorëve"_s));
    EXPECT_TRUE(text.contains(testing_support::PdfReader::flat(monthYearLabelFor(u"sq"_s, today.year(), today.month()))))
        << "the period label";
    // The total is the same 975 minutes as on the screen, and the 3 beside it equals the number of
    // shift rows.
    EXPECT_TRUE(text.contains(u"Totali:16orë15min·3Ditë"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"HausLindner"_s));
}

TEST_F(EmployeeReportScreenTest, ThePrintJobIsNamedAsTheEmployeesFileWouldBe) {
    // The job's name is the typed name of a person; it may become a file's name.
    await(employees->save(Employee{.id = u"emp-odd"_s, .name = u"Ana/Berg: \u202Eexe"_s}));
    auto* screen = open(u"emp-odd"_s);
    // The entries sent by open() hold no shift for this employee, and the print button stays
    // disabled for an empty report. This list supplies one shift.
    entries.add({entry(thisMonth(3), u"s1"_s, {shift(u"Ana/Berg: \u202Eexe"_s, u"emp-odd"_s, 7 * 60, 15 * 60, 30)})});
    Company firm;
    firm.name = u"Malerbetrieb Krasniqi"_s;
    firms.add(firm);
    ASSERT_TRUE(waitUntil([&] { return screen->printButton()->isEnabled(); }));
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !printDialog->jobNames.isEmpty() && screen->printButton()->isEnabled(); }));
    // The slash and the colon each become an underscore, the space stays, and U+202E, the
    // right-to-left override, is dropped. Kept in a file name, that character could make the
    // ending display reversed.
    EXPECT_EQ(printDialog->jobNames, QStringList{u"Ana_Berg_ exe.pdf"_s});
}

}  // namespace
