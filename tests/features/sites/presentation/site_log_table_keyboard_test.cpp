/*
 * Checks the site log table by keyboard, through the accessibility tree and through its column
 * header menus. The fixture puts the table between two line edits and gives it actions that only
 * write to a list of calls, so a test can compare both where the focus went and what ran. Entries
 * are handed straight to the table, while custom columns travel through a repository shared with
 * the container and reach the header later. Key presses go to whichever widget has the focus, so
 * the window must be active before the first one.
 */
#include "site_screen_fixture.h"

#include "core/utils/date_format.h"
#include "features/columns/data/local_custom_columns_repository.h"
#include "features/columns/data/providers.h"
#include "features/columns/presentation/column_dialogs.h"
#include "features/sites/presentation/site_log_table.h"
#include "support/shown_text.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

using namespace site_screens;
using site_log_detail::TableRows;
using Part = TableRows::Part;

// Test programs compile their files in batches: this file's names stay its own.
namespace site_log_table_keyboard_test {
namespace {

// A fixed day, so row order and the expected date texts do not depend on when the test runs.
const QDate day(2025, 3, 4);

// A table between two fields, in an active window, its actions recorded.
class SiteLogTableKeyboardTest : public SiteScreenTest {
protected:
    // Builds the container and the window and returns the table, still without entries. Columns
    // saved before this call are picked up on opening, later ones arrive as a refresh.
    SiteLogTable* open(UserRole role = UserRole::worker) {
        makeContainer(userWithRole(role), {customColumnsRepositoryProvider.overrideWithValue(
                                              std::static_pointer_cast<CustomColumnsRepository>(columns))});
        // Each action appends its verb and the entry's id, such as "delete b", so the list shows
        // which row was meant and in what order things ran.
        const SiteLogActions actions{.edit = [this](const WorkEntry& e) { calls << u"edit "_s + e.id; },
                                     .duplicate = [this](const WorkEntry& e) { calls << u"duplicate "_s + e.id; },
                                     .remove = [this](const WorkEntry& e) { calls << u"delete "_s + e.id; },
                                     .open = [this](const WorkEntry& e) { calls << u"open "_s + e.id; }};
        auto* host = new QWidget;
        auto* column = new QVBoxLayout(host);
        // Qt's default tab order follows the order in which widgets are created, not the layout.
        // The three are therefore created as field, table, field, which makes Tab enter the table
        // from one and leave it to the other.
        before = new QLineEdit(host);
        auto* table = new SiteLogTable(*container, actions, host);
        after = new QLineEdit(host);
        column->addWidget(before);
        column->addWidget(table);
        column->addWidget(after);
        column->addStretch(1);
        show(host, 1400);
        window->activateWindow();
        // Without an active window the application reports no focus widget, and every key press
        // below would fail.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return table;
    }

    // Makes an entry with one shift. Photos get numbered ids, so entry "b" with 2 photos holds
    // "b0" and "b1". Their number decides whether the row has a photos part.
    static WorkEntry entry(const QString& id, QDate date, int photos = 0) {
        WorkEntry e{.id = id, .siteId = u"s"_s, .date = date, .shifts = {shift(id + u"s"_s, u"Ana Berg"_s, 420, 900)}};
        for (int i = 0; i < photos; ++i) e.photos << Attachment{.id = id + QString::number(i), .bytes = QByteArray("x")};
        return e;
    }

    // Presses `key` on whatever has the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = {}) {
        // Looked up anew for each key, because the key before may have moved the focus. A failed
        // assertion here ends only this helper, not the calling test.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key(key), modifiers);
        testing_support::drainEvents();
    }

    // Where the table's keyboard point is, as "row part".
    static QString point(TableRows* rows) {
        // The names are indexed by the part's number, so their order must match the Part enum. A
        // part added or moved there needs the same change here.
        static const char* names[] = {"open", "photos", "edit", "duplicate", "delete"};
        if (!rows->hasFocus()) return u"outside"_s;
        return QString::number(rows->focusedRow()) + u' ' + QLatin1StringView(names[int(rows->focusedPart())]);
    }

    // The container holds this same object, so a save made by a test reaches the open table.
    std::shared_ptr<LocalCustomColumnsRepository> columns = std::make_shared<LocalCustomColumnsRepository>();
    QStringList calls;
    // These become null if the window deletes the fields, rather than dangling.
    QPointer<QLineEdit> before;
    QPointer<QLineEdit> after;
};

// One long walk: the focus position carries over from step to step, so a key added or removed
// changes what every later expectation should be.
TEST_F(SiteLogTableKeyboardTest, TabAndTheArrowKeysReachEveryPartOfEveryRowAndRunIt) {
    auto* table = open();
    table->setEntries({entry(u"a"_s, day), entry(u"b"_s, day.addDays(1), 2)});
    testing_support::drainEvents();
    auto* rows = table->rows();

    before->setFocus(Qt::OtherFocusReason);
    QStringList walked;
    // Row "a" has no photos and gives 4 stops, row "b" gives 5. The tenth Tab is the one that
    // leaves.
    for (int i = 0; i < 10; ++i) {
        press(Qt::Key_Tab);
        walked << point(rows);
    }
    EXPECT_EQ(walked, (QStringList{u"0 open"_s, u"0 edit"_s, u"0 duplicate"_s, u"0 delete"_s, u"1 open"_s,
                                   u"1 photos"_s, u"1 edit"_s, u"1 duplicate"_s, u"1 delete"_s, u"outside"_s}));
    EXPECT_EQ(QApplication::focusWidget(), after.data()) << "Tab leaves the table after its last part";

    press(Qt::Key_Backtab);
    EXPECT_EQ(point(rows), u"1 delete"_s) << "Shift+Tab comes back in at the last part";
    // Runs delete on row 1, then Up keeps the part and changes only the row. Return, Space and
    // Enter each get a turn at running a part on this way back.
    press(Qt::Key_Return);
    press(Qt::Key_Up);
    EXPECT_EQ(point(rows), u"0 delete"_s);
    press(Qt::Key_Left);
    press(Qt::Key_Space);
    press(Qt::Key_Left);
    press(Qt::Key_Enter);
    // With no photos in row 0, the part left of edit is open.
    press(Qt::Key_Left);
    EXPECT_EQ(point(rows), u"0 open"_s);
    press(Qt::Key_Left);
    EXPECT_EQ(point(rows), u"0 open"_s) << "no wrap at the row's start";
    press(Qt::Key_Return);
    press(Qt::Key_End);
    EXPECT_EQ(point(rows), u"1 open"_s);
    press(Qt::Key_Home);
    EXPECT_EQ(point(rows), u"0 open"_s);
    press(Qt::Key_Down);
    press(Qt::Key_Backtab);
    EXPECT_EQ(point(rows), u"0 delete"_s) << "Shift+Tab from a row's start goes to the end of the row before";
    // Delete, duplicate, edit, open: three steps reach the row's start, from where Shift+Tab has
    // no earlier row to go to.
    for (int i = 0; i < 3; ++i) press(Qt::Key_Left);
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), before.data()) << "Shift+Tab leaves before the first row";
    // Four runs in the order of the keys above. The moves between them must not have run anything.
    EXPECT_EQ(calls, (QStringList{u"delete b"_s, u"duplicate a"_s, u"edit a"_s, u"open a"_s}));

    // A removed row hands its place to the row after it.
    rows->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    EXPECT_EQ(point(rows), u"0 edit"_s);
    // The focus has to follow the part and not its position: edit came second in row "a", but in
    // row "b" photos comes second and edit third.
    table->setEntries({entry(u"b"_s, day.addDays(1), 2)});
    testing_support::drainEvents();
    EXPECT_EQ(point(rows), u"0 edit"_s);
    calls.clear();
    press(Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{u"edit b"_s});
}

// The tree has three levels: the list, its rows, and the buttons in a row. Opening is not a button
// of its own but the press action of the row.
TEST_F(SiteLogTableKeyboardTest, ScreenReadersSeeEachRowWithItsNamedPressableParts) {
    auto* table = open();
    table->setEntries({entry(u"a"_s, day), entry(u"b"_s, day.addDays(1), 2)});
    testing_support::drainEvents();
    auto* rows = table->rows();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);

    const AppL10n l10n = AppL10nDe();
    QAccessibleInterface* first = list->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(QAccessible::Name), weekdayName(l10n, day) + u", "_s + formatShortDate(l10n, day));
    EXPECT_EQ(first->parent(), list);
    EXPECT_EQ(list->indexOfChild(first), 0);
    // Collects the button names of a row and checks on the way that each child is a button and
    // points back to that row.
    const auto names = [](QAccessibleInterface* row) {
        QStringList out;
        for (int i = 0; i < row->childCount(); ++i) {
            EXPECT_EQ(row->child(i)->role(), QAccessible::Button);
            EXPECT_EQ(row->child(i)->parent(), row);
            out << row->child(i)->text(QAccessible::Name);
        }
        return out;
    };
    EXPECT_EQ(names(first), (QStringList{u"Zeile bearbeiten"_s, u"Zeile duplizieren"_s, u"Zeile löschen"_s}));
    EXPECT_EQ(names(list->child(1)),
              (QStringList{u"Fotos: 2"_s, u"Zeile bearbeiten"_s, u"Zeile duplizieren"_s, u"Zeile löschen"_s}));

    // Pressing a part runs it; the row itself opens the row sheet.
    QAccessibleInterface* remove = first->child(2);
    ASSERT_NE(remove->actionInterface(), nullptr);
    remove->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(calls, (QStringList{u"delete a"_s, u"open a"_s}));

    // The keyboard point is the focused child.
    rows->setFocus(Qt::TabFocusReason);
    testing_support::drainEvents();
    // The focus is on the open part, which has no child of its own, so the row itself is reported.
    EXPECT_EQ(list->focusChild(), first);
    // Once the point is on a real button, the list reports that button, two levels down, instead
    // of the row.
    rows->setFocusAt(1, Part::duplicate);
    ASSERT_NE(list->focusChild(), nullptr);
    EXPECT_EQ(list->focusChild()->text(QAccessible::Name), u"Zeile duplizieren"_s);
    EXPECT_TRUE(list->focusChild()->state().focused);
    EXPECT_FALSE(remove->state().focused);

    // A row that is gone leaves an interface that says so.
    table->setEntries({entry(u"b"_s, day.addDays(1), 2)});
    testing_support::drainEvents();
    // The old pointer is used after its row went away, as a screen reader may do, so the interface
    // object must outlive the row.
    EXPECT_FALSE(remove->isValid());
    EXPECT_EQ(list->childCount(), 1);
}

TEST_F(SiteLogTableKeyboardTest, TheColumnMenuStaysOpenThroughARefreshAndColumnNamesShowAsTyped) {
    testing_support::await(columns->save(CustomColumn{.id = u"c1"_s, .label = u"Wetter & Wind"_s, .sortIndex = 0}));
    testing_support::await(columns->save(CustomColumn{.id = u"c2"_s, .label = u"<b>Lohn</b>"_s, .sortIndex = 1}));
    auto* table = open(UserRole::foreman);
    auto* header = table->header();
    // Columns reach the header asynchronously, so the buttons are awaited before any is taken by
    // index.
    ASSERT_TRUE(testing_support::waitUntil([&] { return header->columnButtons().size() == 2; }));

    QToolButton* wind = header->columnButtons()[0];
    // Qt takes a single & in button text as a shortcut mark and may render tag-like tooltips as
    // rich text. The helpers therefore give what a person would see, not the raw string.
    EXPECT_EQ(testing_support::shownButtonText(wind->text()), u"WETTER & WIND"_s);
    EXPECT_EQ(testing_support::shownToolTip(wind->toolTip()), u"Wetter & Wind"_s);
    EXPECT_EQ(testing_support::shownToolTip(header->columnButtons()[1]->toolTip()), u"<b>Lohn</b>"_s);
    // The first five titles belong to the fixed columns, the custom ones follow.
    EXPECT_EQ(header->titles().mid(5), (QStringList{u"WETTER & WIND"_s, u"<B>LOHN</B>"_s}));

    // The guarded pointer turns null if a refresh deletes the menu. popup() returns at once, so
    // the test can go on saving columns while the menu is open.
    QPointer<QMenu> menu = wind->menu();
    menu->popup(wind->mapToGlobal(QPoint(0, wind->height())));
    ASSERT_TRUE(testing_support::waitUntil([&] { return menu->isVisible(); }));

    // The same columns again (the list comes after every write), then a new
    // column, then a new name for the column whose menu is open.
    testing_support::await(columns->save(CustomColumn{.id = u"c2"_s, .label = u"<b>Lohn</b>"_s, .sortIndex = 1}));
    // An unchanged list gives no visible change to wait for, so the events are simply drained.
    testing_support::drainEvents();
    ASSERT_TRUE(menu) << "a refresh without change keeps the menu";
    EXPECT_TRUE(menu->isVisible());
    testing_support::await(columns->save(CustomColumn{.id = u"c3"_s, .label = u"Kran"_s, .sortIndex = 2}));
    ASSERT_TRUE(testing_support::waitUntil([&] { return header->columnButtons().size() == 3; }));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    // The button must be the same object, not an equal new one, since the open menu belongs to it.
    EXPECT_EQ(header->columnButtons()[0], wind);
    testing_support::await(columns->save(CustomColumn{.id = u"c1"_s, .label = u"Wind"_s, .sortIndex = 0}));
    ASSERT_TRUE(testing_support::waitUntil([&] { return wind->text() == u"WIND"_s; }));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());

    // The menu works on the column as it is now.
    menu->close();
    // The menu was opened under the old name "Wetter & Wind", so the dialog shows "Wind" only if
    // the action looks up the column when it is triggered.
    menu->actions().value(0)->trigger();
    ColumnDialog* dialog = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] { return (dialog = window->findChild<ColumnDialog*>()); }));
    EXPECT_EQ(dialog->labelField()->text(), u"Wind"_s);
    dialog->cancelButton()->click();
    testing_support::drainEvents();
}

}  // namespace
}  // namespace site_log_table_keyboard_test
