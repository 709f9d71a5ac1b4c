/*
 * Checks the list of measure sheets: which sheets a period shows and in what order, the count and
 * sum above them, the ways from a card to the editor, and deleting with its confirmation. Sheets
 * reach the screen from the in-memory store, filled directly through `measures->inner`, or from a
 * held stream that the test feeds itself. The screen then follows its provider, so a test waits
 * for the number of cards before it reads them. Opening a sheet shows only in the fixture's
 * router; the list stays in `window` and can be used further.
 */
#include "measures_fixture.h"

#include "core/widgets/app_pill.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/period_picker.h"
#include "features/measures/presentation/measure_sheets_screen.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/text.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace measure_screens;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace measure_sheets_screen_test {
namespace {

class SheetsScreenTest : public MeasureScreenTest {
protected:
    // Takes the text each card displays, so a sheet without a name appears with its replacement
    // title and not as an empty string.
    QStringList shownNames(MeasureSheetsScreen* s) {
        QStringList out;
        for (auto* card : s->cards()) out << card->nameText()->sourceText();
        return out;
    }
    // Returns the first day of the month `n` months back; year changes are handled by `addMonths`.
    QDate monthsBefore(int n) const { return QDate(today.year(), today.month(), 1).addMonths(-n); }
    // Hidden dialogs are passed over, because one that was answered may still be a child of the
    // window when the next is asked for.
    ui::AppDialog* dialog() const {
        for (auto* d : window->findChildren<ui::AppDialog*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
};

TEST_F(SheetsScreenTest, ListsTheSheetsOfThePeriodNewestMonthFirst) {
    // Fourteen months back always falls into an earlier year, and neither into this month nor the
    // last. That sheet may therefore show only under all periods, at the very end.
    const QDate last = monthsBefore(1), older = monthsBefore(14);
    await(measures->inner.save(sheetOf(u"s-last"_s, last.year(), last.month(), u"Vormonat"_s, {{9, 8}})));
    await(measures->inner.save(sheetOf(u"s-old"_s, older.year(), older.month(), u"Alt"_s, {{1, 1}})));
    await(measures->inner.save(sheetOf(u"s-now"_s, today.year(), today.month(), u""_s, {{1, 1}, {2, 2}, {3, 3}})));
    auto* s = show(new MeasureSheetsScreen(*container));
    // Four sheets are stored, but the period that is preset lets only two through.
    ASSERT_TRUE(waitUntil([&] { return s->cards().size() == 2; }));

    // This month: the demo sheet and the nameless one, in the stream's order.
    EXPECT_EQ(s->period(), Period::thisMonth);
    EXPECT_EQ(shownNames(s), (QStringList{stored()[0].name, u"Neue Berechnung"_s}));
    EXPECT_EQ(s->countPill()->label(), u"2 Berechnungen"_s);
    EXPECT_FALSE(s->sumPill()->isHidden());
    // 172 from the demo sheet plus 1 + 4 + 9 = 14 from the nameless one. The sum has two decimals,
    // the pills on the cards one.
    EXPECT_EQ(s->sumPill()->label(), u"186.00 m²"_s);
    EXPECT_EQ(s->cards()[0]->pillLabels(), (QStringList{u"172.0 m²"_s, u"2× Fläche"_s}));
    EXPECT_EQ(s->cards()[1]->pillLabels(), (QStringList{u"14.0 m²"_s, u"3× Fläche"_s}));

    s->periodPicker()->chip(Period::lastMonth)->click();
    drainEvents();
    EXPECT_EQ(shownNames(s), QStringList{u"Vormonat"_s});
    EXPECT_EQ(s->countPill()->label(), u"1 Berechnung"_s);
    EXPECT_EQ(s->sumPill()->label(), u"72.00 m²"_s);

    s->periodPicker()->chip(Period::all)->click();
    drainEvents();
    // The sheets were saved in the order last month, oldest, this month, so this order comes from
    // their dates and not from the order of saving.
    EXPECT_EQ(shownNames(s), (QStringList{stored()[0].name, u"Neue Berechnung"_s, u"Vormonat"_s, u"Alt"_s}));
    EXPECT_EQ(s->countPill()->label(), u"4 Berechnungen"_s);

    // The same screen is kept, so its labels, including the title that replaces a missing name,
    // have to be renewed on the spot.
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(s->countPill()->label(), u"4 llogaritje"_s);
    EXPECT_EQ(s->cards()[1]->nameText()->sourceText(), u"Llogaritje e re"_s);
    EXPECT_EQ(s->cards()[1]->pillLabels()[1], u"3× Sipërfaqja"_s);
}

// Before a first list the screen looks as it does with an empty one: the message, a count of 0 and
// no sum.
TEST_F(SheetsScreenTest, EmptyUntilTheFirstListAndWithoutAreaNoSum) {
    measures->holdList = true;
    auto* s = show(new MeasureSheetsScreen(*container));
    EXPECT_TRUE(s->cards().isEmpty());
    EXPECT_FALSE(s->emptyState()->isHidden());
    EXPECT_EQ(s->emptyState()->message(), u"Für diesen Monat gibt es noch keine Berechnung."_s);
    EXPECT_EQ(s->countPill()->label(), u"0 Berechnungen"_s);
    EXPECT_TRUE(s->sumPill()->isHidden());

    // Sides of 0 and 4 give an area of 0, so this sheet has a surface but adds nothing to the sum;
    // the other has photos and no surface.
    MeasureSheet blank = sheetOf(u"b"_s, today.year(), today.month(), u"Leer"_s, {{0, 4}});
    MeasureSheet photos = sheetOf(u"p"_s, today.year(), today.month(), u"Fotos"_s, {});
    photos.photos = {MeasurePhoto{.attachment = {.id = u"a"_s}}, MeasurePhoto{.attachment = {.id = u"b"_s}}};
    measures->held->add({blank, photos});
    ASSERT_TRUE(waitUntil([&] { return s->cards().size() == 2; }));
    EXPECT_TRUE(s->sumPill()->isHidden()) << "only sheets of total 0";
    EXPECT_TRUE(s->emptyState()->isHidden());
    // The third pill counts photos and appears only with this sheet's two; the cards of the test
    // before had two pills each.
    EXPECT_EQ(s->cards()[1]->pillLabels(), (QStringList{u"0.0 m²"_s, u"0× Fläche"_s, u"2"_s}));

    // A failure after a list keeps the list.
    measures->held->addError(std::make_exception_ptr(std::runtime_error("offline")));
    drainEvents();
    EXPECT_EQ(s->cards().size(), 2);
}

TEST_F(SheetsScreenTest, CardsOpenTheEditorAndNewGoesToANewSheet) {
    auto* s = show(new MeasureSheetsScreen(*container));
    ASSERT_TRUE(waitUntil([&] { return s->cards().size() == 1; }));
    QTest::mouseClick(s->cards()[0], Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(location(), u"/measure/sheet-1"_s);

    // Puts the location back first; otherwise the next check would be met by the click before and
    // say nothing about the menu.
    router->go(u"/"_s);
    s->cards()[0]->menu()->actions()[0]->trigger();
    drainEvents();
    EXPECT_EQ(location(), u"/measure/sheet-1"_s);

    QTest::mouseClick(s->newButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(location(), u"/measure/new"_s);
}

// Goes through the three outcomes of deleting: cancelled, carried out, and refused by the store.
TEST_F(SheetsScreenTest, DeletingAsksFirst) {
    await(measures->inner.save(sheetOf(u"nameless"_s, today.year(), today.month(), u""_s, {{2, 2}})));
    auto* s = show(new MeasureSheetsScreen(*container));
    ASSERT_TRUE(waitUntil([&] { return s->cards().size() == 2; }));

    // Cancel keeps the sheet.
    s->cards()[1]->menu()->actions()[1]->trigger();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    const auto texts = dialog()->findChildren<ui::Text*>();
    QStringList shown;
    for (auto* t : texts) shown << t->sourceText();
    EXPECT_EQ(shown.count(u"Berechnung löschen"_s), 2) << "a sheet without name: the title twice";
    dialog()->reject();
    drainEvents();
    EXPECT_EQ(s->cards().size(), 2);

    // Yes deletes it through the controller; the list follows the store.
    s->cards()[1]->menu()->actions()[1]->trigger();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    // The button is found by its German label, so this works only while the test runs in German.
    for (auto* b : dialog()->findChildren<QPushButton*>())
        if (b->text() == u"Löschen"_s) QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return s->cards().size() == 1; }));
    EXPECT_EQ(s->cards()[0]->sheet().id, u"sheet-1"_s);
    // Success is silent. This also makes sure that the message awaited below belongs to the
    // refused delete.
    EXPECT_TRUE(snackText().isEmpty());

    // A failed delete keeps the sheet and says so.
    measures->failWrites = true;
    s->cards()[0]->menu()->actions()[1]->trigger();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    for (auto* b : dialog()->findChildren<QPushButton*>())
        if (b->text() == u"Löschen"_s) QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_EQ(s->cards().size(), 1);
}

// 0.125 is exact in binary, a true tie, and goes up to 0.13. 2.675 is stored slightly below its
// written value and so becomes 2.67. The last case shows that thousands are not separated.
TEST(SheetsScreenSum, TwoDecimalsRoundedAsAreasAre) {
    EXPECT_EQ(MeasureSheetsScreen::sumText(172.0), u"172.00 m²"_s);
    EXPECT_EQ(MeasureSheetsScreen::sumText(0.125), u"0.13 m²"_s);
    EXPECT_EQ(MeasureSheetsScreen::sumText(2.675), u"2.67 m²"_s);
    EXPECT_EQ(MeasureSheetsScreen::sumText(1234567.5), u"1234567.50 m²"_s);
}

}  // namespace
}  // namespace measure_sheets_screen_test
