/*
 * Tests the calendar from its parts up to the whole screen: first the month grid's arithmetic and
 * the texts of a row, then the screen with clicks and typing as a user would do them. The screen
 * runs on the fixture's container, whose calendar holds two demo appointments for today. Writes
 * and dialogs finish later, so the tests wait for a visible result before they check it. The
 * selected day and the shown month are separate states, and several tests depend on that.
 */
#include "features/customers/presentation/customer_screen_fixture.h"

#include "core/l10n/app_l10n.h"
#include "core/utils/date_format.h"
#include "core/widgets/app_card.h"
#include "features/calendar/presentation/calendar_screen.h"
#include "features/customers/presentation/customer_picker.h"
#include "ui/date_time_pickers.h"
#include "ui/suggestion_field.h"
#include "ui/text.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace customer_screens;
using calendar_screen_detail::AppointmentRow;
using calendar_screen_detail::MonthGrid;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

TEST(CalendarMonthGrid, LeadingBlanksAndRowsMondayFirst) {
    // lead is the number of blank cells before the 1st, and rows the number of weeks needed for
    // blanks and days together, rounded up. August 2026 has 5 + 31 = 36 cells, one more than five
    // weeks hold, so it needs 6 rows; February 2026 has 6 + 28 = 34 and fits in 5.
    const struct {
        QDate month;
        int lead;
        int rows;
    } cases[] = {
        {QDate(2026, 6, 1), 0, 5},   // starts on a Monday
        {QDate(2026, 2, 1), 6, 5},   // starts on a Sunday, 28 days
        {QDate(2026, 8, 1), 5, 6},   // starts on a Saturday, 31 days
        {QDate(2021, 2, 1), 0, 4},   // Monday, 28 days: four rows
        {QDate(2026, 3, 15), 6, 6},  // any day of the month stands for the month
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MonthGrid::leadOf(c.month), c.lead) << c.month.toString().toStdString();
        EXPECT_EQ(MonthGrid::rowsOf(c.month), c.rows) << c.month.toString().toStdString();
    }
    MonthGrid grid;
    // Month, selected day, today and the counts by day of the month. Selected day and today
    // differ, so mixing them up would fail the checks below.
    grid.set(QDate(2026, 2, 1), QDate(2026, 2, 3), QDate(2026, 2, 10), {{3, 2}}, {});
    const QList<calendar_screen_detail::DayCell*> cells = grid.cells();
    // Five rows of seven. Six blanks put the 1st at index 6, and one cell is left over after the
    // 28th.
    ASSERT_EQ(cells.size(), 35);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(cells[i]->day().has_value());
    EXPECT_EQ(cells[6]->day(), QDate(2026, 2, 1));
    EXPECT_EQ(grid.cellOf(3)->count(), 2);
    EXPECT_TRUE(grid.cellOf(3)->isSelectedDay());
    EXPECT_EQ(grid.cellOf(4)->count(), 0);
    EXPECT_TRUE(grid.cellOf(10)->isToday());
    EXPECT_FALSE(grid.cellOf(3)->isToday());
}

TEST(CalendarAppointmentRow, TimeTitleAndTheCustomerAndSiteLine) {
    AppointmentRow row;
    // Markup in a title must come out as typed and not be taken as formatting. The missing time is
    // shown as a dash.
    row.set(Appointment{.id = u"a"_s, .day = QDate(2026, 1, 2), .title = u"<b>Dach</b>"_s, .siteName = u"Haus Berg"_s,
                        .customerName = u"Venmoor"_s});
    EXPECT_EQ(row.timeText(), u"—"_s);
    EXPECT_EQ(row.titleText(), u"<b>Dach</b>"_s);
    // The customer stands before the site, whatever the order of the fields; with neither name, as
    // below, the line is empty.
    EXPECT_EQ(row.detailText(), u"Venmoor · Haus Berg"_s);
    row.set(Appointment{.id = u"b"_s, .day = QDate(2026, 1, 2), .timeOfDay = u"07:15"_s, .title = u"Dach"_s});
    EXPECT_EQ(row.timeText(), u"07:15"_s);
    EXPECT_EQ(row.detailText(), QString());
}

class CalendarScreenTest : public CustomerScreenTest {
protected:
    // Shows the screen and waits until the demo appointments have arrived, so tests can start from
    // two rows. ASSERT_TRUE cannot be used in a function that returns a value, so after a timeout
    // the test goes on with a failure noted.
    CalendarScreen* open(int width = 1000) {
        auto* screen = show(new CalendarScreen(*container), width, 1000);
        EXPECT_TRUE(waitUntil([&] { return screen->dayPanel()->rows().size() == 2; }));
        return screen;
    }
    // Joins time and title, so one comparison covers both the content and the order of the rows.
    static QStringList titles(DayPanel* panel) {
        QStringList out;
        for (auto* r : panel->rows()) out << r->timeText() + u" "_s + r->titleText();
        return out;
    }
};

TEST_F(CalendarScreenTest, OpensOnTodayWithTheDemoAppointmentsCounted) {
    auto* screen = open();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(screen->shownMonth(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(screen->selectedDay(), today);
    EXPECT_EQ(screen->monthLabel(), monthYearLabel(AppL10nDe(), today.year(), today.month()));
    EXPECT_EQ(screen->grid()->cellOf(today.day())->count(), 2);
    EXPECT_TRUE(screen->grid()->cellOf(today.day())->isSelectedDay());
    DayPanel* panel = screen->dayPanel();
    EXPECT_EQ(panel->heading(), weekdayName(AppL10nDe(), today) + u", "_s + formatShortDate(AppL10nDe(), today));
    EXPECT_EQ(titles(panel), (QStringList{u"08:00 Baustelle Prishtinë — Material liefern"_s,
                                          u"14:30 Kunde Venmoor — Besichtigung"_s}));
    EXPECT_TRUE(panel->emptyText()->isHidden());

    // Another day: nothing there, the count of today stays in the grid.
    const QDate other = today.day() == 1 ? today.addDays(1) : today.addDays(-1);
    QTest::mouseClick(screen->grid()->cellOf(other.day()), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(screen->selectedDay(), other);
    EXPECT_TRUE(panel->rows().isEmpty());
    EXPECT_FALSE(panel->emptyText()->isHidden());
    EXPECT_EQ(panel->emptyText()->sourceText(), u"Nichts an diesem Tag."_s);
    // The counts belong to the month, so choosing another day must not change them.
    EXPECT_EQ(screen->grid()->cellOf(today.day())->count(), 2);
}

TEST_F(CalendarScreenTest, StepsAcrossYearsWithoutChangingTheSelectedDay) {
    auto* screen = open();
    const QDate today = QDate::currentDate();
    // As many clicks as the month's number always end in December of the year before: from March
    // they pass February and January.
    for (int i = 0; i < today.month(); ++i) QTest::mouseClick(screen->previousButton(), Qt::LeftButton);
    EXPECT_EQ(screen->shownMonth(), QDate(today.year() - 1, 12, 1));
    EXPECT_EQ(screen->monthLabel(), monthYearLabel(AppL10nDe(), today.year() - 1, 12));
    EXPECT_EQ(screen->selectedDay(), today);
    EXPECT_EQ(screen->dayPanel()->rows().size(), 2) << "the selected day's panel stays";
    QTest::mouseClick(screen->nextButton(), Qt::LeftButton);
    EXPECT_EQ(screen->shownMonth(), QDate(today.year(), 1, 1));
    // Twelve more steps from January reach the next January, crossing the year forwards this time.
    for (int i = 1; i <= 12; ++i) QTest::mouseClick(screen->nextButton(), Qt::LeftButton);
    EXPECT_EQ(screen->shownMonth(), QDate(today.year() + 1, 1, 1));
}

TEST_F(CalendarScreenTest, AddsAnAppointmentWithACustomerAndDeletesIt) {
    Site site{.id = u"site-1"_s, .name = u"Haus Berg"_s, .year = 2026, .month = 1};
    auto* screen = open();
    sites.add({site});
    DayPanel* panel = screen->dayPanel();

    // A blank title adds nothing.
    typeInto(panel->titleField(), u"   "_s);
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(panel->rows().size(), 2);

    QTest::mouseClick(panel->moreButton(), Qt::LeftButton);
    ASSERT_TRUE(panel->expanded());
    ASSERT_TRUE(panel->customerPicker()->isVisible());
    // The entry for no site plus the one just added. The sites arrive later, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return panel->siteField()->count() == 2; }));
    EXPECT_EQ(panel->siteField()->itemText(0), u"Keine Baustelle"_s);
    EXPECT_EQ(panel->siteField()->itemText(1), u"Haus Berg"_s);
    panel->siteField()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which QComboBox sends on a user's choice, so the
    // test emits it to have the panel take the site.
    Q_EMIT panel->siteField()->activated(1);
    EXPECT_EQ(panel->chosenSiteId(), u"site-1"_s);

    QLineEdit* customer = panel->customerPicker()->edit();
    typeInto(customer, u"quarnet"_s);
    drainEvents();
    // Return takes the suggestion found for the lower-case part of the name. The chosen id, not
    // the typed text, is what gets saved.
    QTest::keyClick(customer, Qt::Key_Return);
    EXPECT_EQ(panel->chosenCustomerId(), u"customer-2"_s);

    typeInto(panel->titleField(), u"fliesen pruefen. danach abrechnen"_s);
    // The field raises the first letter of each sentence while typing, also after the full stop.
    EXPECT_EQ(panel->titleField()->text(), u"Fliesen pruefen. Danach abrechnen"_s);
    QTest::keyClick(panel->titleField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 3; }));
    AppointmentRow* added = panel->rows().last();
    EXPECT_EQ(added->timeText(), u"—"_s) << "no time sorts last";
    EXPECT_EQ(added->titleText(), u"Fliesen pruefen. Danach abrechnen"_s);
    EXPECT_EQ(added->detailText(), u"Selvar Quarnet"_s) << "the in-memory store keeps no site name";
    EXPECT_EQ(added->appointment().siteId, u"site-1"_s);
    EXPECT_EQ(added->appointment().customerId, u"customer-2"_s);
    EXPECT_EQ(added->appointment().day, QDate::currentDate());
    // A successful save clears the whole form: title, site and customer are reset and the extra
    // fields fold up again.
    EXPECT_TRUE(panel->titleField()->text().isEmpty());
    EXPECT_FALSE(panel->expanded());
    EXPECT_EQ(panel->siteField()->currentText(), u"Keine Baustelle"_s);
    EXPECT_FALSE(panel->chosenCustomerId().has_value());
    EXPECT_EQ(screen->grid()->cellOf(QDate::currentDate().day())->count(), 3);

    // The row may be gone once the deletion is through, so added is not used after this line.
    QTest::mouseClick(added->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 2; }));
    EXPECT_TRUE(snackText().isEmpty()) << "no question, no message";
}

TEST_F(CalendarScreenTest, TheTimeComesFromThePickerAndOrdersTheDay) {
    auto* screen = open();
    DayPanel* panel = screen->dayPanel();
    // Typing is ruled out, which keeps times in the picker's form; a click opens the dialog.
    EXPECT_TRUE(panel->timeField()->isReadOnly());
    QTest::mouseClick(panel->timeField(), Qt::LeftButton);
    ui::TimePickerDialog* dialog = nullptr;
    // The single equals sign is an assignment: the wait stores the dialog for the steps below and
    // ends once it is visible.
    ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<ui::TimePickerDialog*>()) && dialog->isVisible(); }));
    EXPECT_EQ(dialog->time().hour(), QTime::currentTime().hour()) << "the current time preset";
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Looks the dialog up again before touching the pointer, because closing may have deleted it
    // already.
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<ui::TimePickerDialog*>() || !dialog->isVisible(); }));
    drainEvents();
    EXPECT_TRUE(panel->timeField()->text().isEmpty()) << "cancelling leaves the field";

    panel->pickTime();
    ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<ui::TimePickerDialog*>()) && dialog->isVisible(); }));
    // The one-digit hour and minute must be padded to "09:05". Since times sort as text, the
    // padding is what puts the entry between 08:00 and 14:30.
    dialog->setTime(QTime(9, 5));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->timeField()->text() == u"09:05"_s; }));
    typeInto(panel->titleField(), u"Abnahme"_s);
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 3; }));
    EXPECT_EQ(titles(panel), (QStringList{u"08:00 Baustelle Prishtinë — Material liefern"_s, u"09:05 Abnahme"_s,
                                          u"14:30 Kunde Venmoor — Besichtigung"_s}));
    EXPECT_TRUE(panel->timeField()->text().isEmpty());
}

TEST_F(CalendarScreenTest, FailedWritesShowTheGenericErrorAndKeepTheInput) {
    auto* screen = open();
    DayPanel* panel = screen->dayPanel();
    // Makes the store refuse saves and removals from here on, after the screen has loaded its two
    // rows.
    calendar->failWrites = true;
    typeInto(panel->titleField(), u"Geruest abbauen"_s);
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    // A failed save adds the reason to the general message; the failed deletion below shows the
    // message without one.
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen — save refused"_s);
    // The text stays and the button is usable again, so the user can retry without typing anew.
    EXPECT_EQ(panel->titleField()->text(), u"Geruest abbauen"_s);
    EXPECT_TRUE(panel->addButton()->isEnabled());

    QTest::mouseClick(panel->rows().first()->deleteButton(), Qt::LeftButton);
    // Waits for the exact text, since the message of the failed save may still be showing and a
    // check for any message would pass too early.
    ASSERT_TRUE(waitUntil([&] { return snackText() == u"Etwas ist schiefgelaufen"_s; }));
    EXPECT_EQ(panel->rows().size(), 2) << "the row stays";
}

}  // namespace
