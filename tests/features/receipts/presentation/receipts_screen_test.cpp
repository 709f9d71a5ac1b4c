/*
 * Checks the receipt list screen as a user sees it: rows, sums, subtitle, period chips, search,
 * row menus, notices and languages. Receipts go into the in-memory store before or after the
 * screen opens, and the tests wait until the row count matches before they read anything. One demo
 * receipt, an expense of 184.90 dated the third of this month, is there from the start and counts
 * in every expected number unless a test removes it or makes the list fail. Dates are built from
 * the current day, so expectations must hold on any day of a month.
 */
#include "receipt_screens_fixture.h"

#include "core/utils/date_format.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/page_header.h"
#include "core/widgets/period_picker.h"
#include "features/receipts/presentation/receipts_screen.h"
#include "ui/controls.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace receipt_screens;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace receipts_screen_test {
namespace {

class ReceiptsScreenTest : public ReceiptScreenTest {
protected:
    // `rows` is the count expected in this month, which the screen shows at first; the default of
    // one is the demo receipt. A wrong count is reported, but the test goes on, since a method
    // that returns a value cannot use ASSERT.
    ReceiptsScreen* open(int rows = 1, int width = 1000) {
        auto* screen = show(new ReceiptsScreen(*container), width);
        EXPECT_TRUE(waitUntil([&] { return screen->rows().size() == rows; }));
        return screen;
    }
    static QStringList titles(ReceiptsScreen* screen) {
        QStringList out;
        for (auto* row : screen->rows()) out << row->titleText();
        return out;
    }
    // Expenses, income, balance: the same order as in `sumColors`, so the two lists can be read
    // side by side.
    static QStringList sums(ReceiptsScreen* screen) {
        return {screen->expensesSum()->amountText(), screen->incomeSum()->amountText(),
                screen->balanceSum()->amountText()};
    }
    static QList<ui::ColorRole> sumColors(ReceiptsScreen* screen) {
        return {screen->expensesSum()->amountColor(), screen->incomeSum()->amountColor(),
                screen->balanceSum()->amountColor()};
    }
    QDate lastMonth() const { return monthsBack(today); }
    // Writes to `inner` directly, so seeding works even with `failWrites` set and leaves `saved`
    // alone.
    void add(const QString& id, QDate date, ReceiptKind kind, double gross, const QString& title,
             const QString& supplier = {}) {
        await(receipts->inner.save(
            Receipt{.id = id, .kind = kind, .title = title, .supplier = supplier, .date = date, .gross = gross}));
    }
    void choose(ReceiptsScreen* screen, Period period) {
        QTest::mouseClick(screen->periodPicker()->chip(period), Qt::LeftButton);
        drainEvents();
    }
    // Emits `aboutToShow` by hand, so whatever the row does just before its menu opens has been
    // done without a popup taking over the test.
    static QMenu* menuOf(ReceiptsScreen::Row* row) {
        QMenu* menu = row->menuButton()->menu();
        Q_EMIT menu->aboutToShow();
        return menu;
    }
};

}  // namespace

TEST_F(ReceiptsScreenTest, ShowsTheMonthsReceiptsWithCountSumsAndBalance) {
    auto* screen = open();
    // Either form will do: a header without the button or one that hides it.
    EXPECT_TRUE(screen->header()->backButton() == nullptr || screen->header()->backButton()->isHidden());
    EXPECT_EQ(screen->subtitle(), u"1 Beleg"_s);
    EXPECT_EQ(screen->newButton()->text(), u"Neuer Beleg"_s);
    EXPECT_EQ(screen->searchField()->placeholderText(), u"Beleg suchen"_s);
    EXPECT_EQ(screen->periodPicker()->value(), Period::thisMonth);

    ReceiptsScreen::Row* demo = screen->rows()[0];
    EXPECT_EQ(demo->titleText(), u"Farbe und Rollen"_s);
    EXPECT_EQ(demo->detailText(), formatShortDate(AppL10nDe(), QDate(today.year(), today.month(), 3)) +
                                      u" · Baumarkt Drenova"_s);
    EXPECT_EQ(demo->amountText(), u"-184,90\u00a0€"_s);
    EXPECT_EQ(demo->amountColor(), ui::ColorRole::onSurface);
    EXPECT_EQ(demo->avatarIcon(), u"south_west"_s);
    EXPECT_TRUE(demo->photoPill()->isHidden());
    EXPECT_EQ(sums(screen), (QStringList{u"-184,90\u00a0€"_s, u"0,00\u00a0€"_s, u"-184,90\u00a0€"_s}));
    // A negative sum is in the error colour, while an income of zero keeps the plain text colour.
    EXPECT_EQ(sumColors(screen), (QList<ui::ColorRole>{ui::ColorRole::error, ui::ColorRole::onSurface,
                                                      ui::ColorRole::error}));
    EXPECT_EQ(screen->expensesSum()->label(), u"Ausgaben"_s);
    EXPECT_EQ(screen->incomeSum()->label(), u"Einnahmen"_s);
    EXPECT_EQ(screen->balanceSum()->label(), u"Saldo"_s);
    EXPECT_TRUE(screen->emptyCard()->isHidden());
    // Titles and suppliers are free text. With any other format a QLabel could read a title such
    // as "<b>Farbe</b>" as markup instead of showing it as typed.
    for (auto* label : screen->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);

    // Income and a second expense of this month, newest first; a photo count.
    Receipt paid{.id = u"in"_s, .kind = ReceiptKind::income, .title = u"Anzahlung"_s,
                 .date = QDate(today.year(), today.month(), 1), .gross = 500};
    // The pill shows the number of photos, so two attachments with one byte each are enough.
    paid.photos = {Attachment{.id = u"p1"_s, .bytes = QByteArray("x")}, Attachment{.id = u"p2"_s, .bytes = QByteArray("y")}};
    await(receipts->inner.save(paid));
    // The store pushes the new list to the open screen. The income is dated the first and the demo
    // receipt the third, so newest first puts the income at index 1.
    ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 2; }));
    EXPECT_EQ(titles(screen), (QStringList{u"Farbe und Rollen"_s, u"Anzahlung"_s}));
    EXPECT_EQ(screen->subtitle(), u"2 Belege"_s);
    ReceiptsScreen::Row* income = screen->rows()[1];
    EXPECT_EQ(income->amountText(), u"500,00\u00a0€"_s);
    EXPECT_EQ(income->amountColor(), ui::ColorRole::tertiary);
    EXPECT_EQ(income->avatarIcon(), u"north_east"_s);
    EXPECT_FALSE(income->photoPill()->isHidden());
    EXPECT_EQ(income->photoPill()->label(), u"2"_s);
    EXPECT_EQ(income->detailText(), formatShortDate(AppL10nDe(), paid.date)) << "no supplier, no separator";
    // 500.00 income less 184.90 expenses leaves a balance of 315.10.
    EXPECT_EQ(sums(screen), (QStringList{u"-184,90\u00a0€"_s, u"500,00\u00a0€"_s, u"315,10\u00a0€"_s}));
    // The colour of the balance follows its sign, so it has turned from error to tertiary. The
    // income sum stays in the text colour although the income row itself is tertiary.
    EXPECT_EQ(sumColors(screen), (QList<ui::ColorRole>{ui::ColorRole::error, ui::ColorRole::onSurface,
                                                      ui::ColorRole::tertiary}));
}

TEST_F(ReceiptsScreenTest, PeriodAndSearchChooseTheRowsAndTheSums) {
    add(u"old"_s, lastMonth(), ReceiptKind::expense, 100, u"Schrauben"_s, u"Baumarkt Drenova"_s);
    // One day later than the expense, which puts it above that one in the list.
    add(u"oldIn"_s, lastMonth().addDays(1), ReceiptKind::income, 40, u"Rest"_s);
    auto* screen = open();
    EXPECT_EQ(titles(screen), QStringList{u"Farbe und Rollen"_s}) << "last month's receipts are hidden";

    choose(screen, Period::lastMonth);
    EXPECT_EQ(titles(screen), (QStringList{u"Rest"_s, u"Schrauben"_s}));
    // 40.00 less 100.00 gives -60.00; the demo receipt of this month is not counted.
    EXPECT_EQ(sums(screen), (QStringList{u"-100,00\u00a0€"_s, u"40,00\u00a0€"_s, u"-60,00\u00a0€"_s}));

    // The supplier's receipts, in the chosen period only.
    typeInto(screen->searchField(), u"  drenova "_s);
    // Lets the screen take in the typed text before its rows are read.
    drainEvents();
    EXPECT_EQ(titles(screen), QStringList{u"Schrauben"_s});
    // The income "Rest" has no supplier and does not match, so it drops out of the sums as well as
    // the rows.
    EXPECT_EQ(sums(screen), (QStringList{u"-100,00\u00a0€"_s, u"0,00\u00a0€"_s, u"-100,00\u00a0€"_s}));
    EXPECT_EQ(screen->subtitle(), u"1 Beleg"_s);
    // The search text stays in force when the period changes: both Drenova receipts appear, one
    // from each month.
    choose(screen, Period::all);
    EXPECT_EQ(titles(screen), (QStringList{u"Farbe und Rollen"_s, u"Schrauben"_s}));

    typeInto(screen->searchField(), u"xyz"_s);
    drainEvents();
    EXPECT_TRUE(screen->rows().isEmpty());
    EXPECT_FALSE(screen->emptyCard()->isHidden());
    // This wording asks for another filter and differs from the notice for a month without
    // receipts.
    EXPECT_EQ(screen->emptyState()->message(), u"Nichts gefunden. Filter anpassen."_s);
    EXPECT_EQ(screen->subtitle(), u"Kein Beleg"_s);
}

TEST_F(ReceiptsScreenTest, APeriodWithoutExpensesShowsZeroWithoutAMinusInTheTextColour) {
    await(receipts->inner.remove(u"receipt-1"_s));
    // With the demo receipt removed this is the one receipt of the month, which is the single row
    // `open()` waits for.
    add(u"in"_s, today, ReceiptKind::income, 80, u"Anzahlung"_s);
    add(u"zero"_s, lastMonth(), ReceiptKind::expense, 0, {});
    auto* screen = open();
    // The expenses are shown negated; a zero never carries a minus.
    EXPECT_EQ(sums(screen), (QStringList{u"0,00\u00a0€"_s, u"80,00\u00a0€"_s, u"80,00\u00a0€"_s}));
    EXPECT_EQ(sumColors(screen), (QList<ui::ColorRole>{ui::ColorRole::onSurface, ui::ColorRole::onSurface,
                                                      ui::ColorRole::tertiary}));
    choose(screen, Period::lastMonth);
    ASSERT_EQ(screen->rows().size(), 1);
    EXPECT_EQ(screen->rows()[0]->titleText(), u"Belege"_s) << "an empty description shows the book's title";
    EXPECT_EQ(screen->rows()[0]->amountText(), u"0,00\u00a0€"_s);
}

TEST_F(ReceiptsScreenTest, RowsEditAndDeleteThroughTheirMenuAndAChangeKeepsTheRow) {
    add(u"b"_s, today, ReceiptKind::expense, 12, u"Band"_s);
    auto* screen = open(2);
    ReceiptsScreen::Row* demo = nullptr;
    // Found by id, because the position depends on the day the test runs: on the first or second
    // of a month the demo receipt of the third is the newer one.
    for (auto* row : screen->rows())
        if (row->receipt().id == u"receipt-1"_s) demo = row;
    ASSERT_NE(demo, nullptr);
    QMenu* menu = menuOf(demo);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), u"Bearbeiten"_s);
    EXPECT_EQ(menu->actions()[1]->text(), u"Löschen"_s);
    menu->actions()[0]->trigger();
    EXPECT_EQ(location(), u"/receipts/receipt-1"_s);
    // Back to the list address, so that the next check proves the click and not the menu action
    // before it.
    router->go(u"/receipts"_s);
    QTest::mouseClick(demo, Qt::LeftButton, {}, QPoint(120, 12));
    EXPECT_EQ(location(), u"/receipts/receipt-1"_s) << "tapping the card edits it";

    // A change of one receipt updates its row in place.
    await(receipts->inner.save(demo->receipt().copyWith({.title = u"Farbe"_s})));
    ASSERT_TRUE(waitUntil([&] { return demo->titleText() == u"Farbe"_s; }));
    // The very same row object is still in the list. Had the screen rebuilt its rows, `demo` would
    // no longer point to one of them.
    EXPECT_TRUE(screen->rows().contains(demo));

    // A failed delete says so and keeps the row.
    receipts->failWrites = true;
    menuOf(demo)->actions()[1]->trigger();
    drainEvents();
    EXPECT_EQ(screen->rows().size(), 2);
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    // Clears the first message, so that the same text further down can only come from the second
    // delete.
    ui::hideSnackBars(screen);
    receipts->failWrites = false;
    // Kept in a variable and triggered twice with no events handled by the test in between, so the
    // second delete starts while the row is still on screen.
    QAction* remove = menuOf(demo)->actions()[1];
    remove->trigger();
    // Again before the list has caught up: nothing is left to delete.
    remove->trigger();
    ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 1; }));
    EXPECT_EQ(titles(screen), QStringList{u"Band"_s});
    // Writes are allowed again, so this message comes from deleting a receipt that is already
    // gone.
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);

    QTest::mouseClick(screen->newButton(), Qt::LeftButton);
    EXPECT_EQ(location(), u"/receipts/new"_s);
}

TEST_F(ReceiptsScreenTest, AFirmWithoutReceiptsAndAFailedFirstLoadShowTheFirstNotice) {
    // Has to be set before the screen opens, since the store looks at it when the list is first
    // watched.
    receipts->failWatch = true;
    // Zero rows are there at once, so this wait proves nothing about loading; the drain that
    // follows gives the error time to arrive.
    auto* screen = open(0);
    drainEvents();
    EXPECT_FALSE(screen->emptyCard()->isHidden());
    // A failed first load shows the same notice as an empty month, with all sums at zero.
    EXPECT_EQ(screen->emptyState()->message(), u"Noch kein Beleg in diesem Monat."_s);
    EXPECT_EQ(sums(screen), (QStringList{u"0,00\u00a0€"_s, u"0,00\u00a0€"_s, u"0,00\u00a0€"_s}));
    EXPECT_EQ(screen->subtitle(), u"Kein Beleg"_s);
}

TEST_F(ReceiptsScreenTest, SpeaksAlbanianAndEnglish) {
    add(u"b"_s, today, ReceiptKind::expense, 12, u"Band"_s);
    auto* screen = open(2);
    // The screen stays open while the language changes, so its labels and plural forms have to
    // update in place.
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(screen->subtitle(), u"2 dëftesa"_s);
    EXPECT_EQ(screen->newButton()->text(), u"Dëftesë e re"_s);
    EXPECT_EQ(screen->balanceSum()->label(), u"Bilanci"_s);
    setLanguage(QLocale::English);
    EXPECT_EQ(screen->subtitle(), u"2 receipts"_s);
    EXPECT_EQ(screen->searchField()->placeholderText(), u"Search receipt"_s);
    EXPECT_EQ(screen->expensesSum()->label(), u"Expenses"_s);
}

}  // namespace receipts_screen_test
