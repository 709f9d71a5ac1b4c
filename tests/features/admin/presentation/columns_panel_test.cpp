/*
 * Drives the column administration panel in a shown window, on top of the shared admin fixture.
 * Columns get into the store in two ways: tests save them straight to the inner repository behind
 * the panel, or they click the panel's buttons and fill in its dialogs. Either way the panel
 * catches up asynchronously, so a test waits for the rows before it reads them. Failures are
 * switched on in the wrapper around the inner repository, separately for loading the list and for
 * writing. Signing in comes before the panel is built from the container.
 */
#include "admin_fixture.h"

#include "features/admin/presentation/columns_panel.h"
#include "features/columns/presentation/column_dialogs.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace admin_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

class ColumnsPanelTest : public AdminTest {
protected:
    // Writes to the inner repository directly, so the panel has to notice the new columns by
    // itself. The id is made from the label, so labels must differ within a test. Numbering
    // restarts at 0 on each call, so a second call hands out sort indexes that are already taken.
    void addColumns(const QStringList& labels) {
        int i = 0;
        // The type is read from i before sortIndex increments it, because braced initializers run
        // from left to right. Three labels therefore become text 0, number 1, text 2, and the icon
        // checks below count on that alternation.
        for (const QString& label : labels)
            await(columns->inner.save(CustomColumn{.id = u"c-"_s + label,
                                                   .label = label,
                                                   .type = i % 2 ? CustomColumnType::number : CustomColumnType::text,
                                                   .sortIndex = i++}));
    }
    // Reads the captions in row order, so one comparison covers both the number of rows and their
    // sequence.
    static QStringList labels(ColumnsPanel* panel) {
        QStringList out;
        for (auto* row : panel->rows()) out << row->labelText()->sourceText();
        return out;
    }
};

TEST_F(ColumnsPanelTest, WithoutColumnsItSaysSoAndASingleColumnCannotMove) {
    signInAdmin();
    auto* panel = show(new ColumnsPanel(*container));
    // The list arrives asynchronously, so pending events run before the empty state is judged.
    drainEvents();
    EXPECT_TRUE(panel->rows().isEmpty());
    EXPECT_TRUE(panel->emptyText()->isVisible());
    EXPECT_EQ(panel->emptyText()->sourceText(), u"Noch keine eigenen Spalten."_s);
    EXPECT_EQ(panel->addButton()->text(), u"Spalte"_s);

    addColumns({u"Material"_s});
    // This must be an ASSERT, since rows().first() below needs a row to exist.
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 1; }));
    EXPECT_FALSE(panel->emptyText()->isVisible());
    auto* row = panel->rows().first();
    // A single row is first and last at once, so both arrows are off while editing stays possible.
    EXPECT_FALSE(row->upButton()->isEnabled());
    EXPECT_FALSE(row->downButton()->isEnabled());
    EXPECT_TRUE(row->editButton()->isEnabled());
    EXPECT_EQ(row->upButton()->toolTip(), u"Nach oben"_s);
    EXPECT_EQ(row->downButton()->toolTip(), u"Nach unten"_s);
    EXPECT_EQ(row->editButton()->toolTip(), u"Bearbeiten"_s);
    EXPECT_EQ(row->deleteButton()->toolTip(), u"Spalte löschen"_s);
    // The first column made by addColumns is a text column, hence this icon; a number column shows
    // "tag".
    EXPECT_EQ(row->typeIcon()->name(), u"short_text"_s);
}

TEST_F(ColumnsPanelTest, AFailedReloadKeepsTheColumnsAndSaysTheyMayBeOutOfDate) {
    signInAdmin();
    addColumns({u"Material"_s, u"Gerüst"_s});
    auto* panel = show(new ColumnsPanel(*container));
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 2; }));
    // The notice is found by its object name and exists even while hidden, so visibility is what
    // tells the states apart.
    auto* stale = panel->findChild<ui::Text*>(u"columnsStale"_s);
    ASSERT_NE(stale, nullptr);
    EXPECT_FALSE(stale->isVisible());
    // The error reaches the list after a good load, so the panel has rows it could wrongly drop.
    columns->listFailures.add(u"offline"_s);
    drainEvents();
    EXPECT_EQ(labels(panel), (QStringList{u"Material"_s, u"Gerüst"_s})) << "the columns stay";
    EXPECT_TRUE(stale->isVisible());
    EXPECT_FALSE(panel->emptyText()->isVisible());

    // This second call gives the new column sort index 0, the same as the first one. Its place
    // among the rows is therefore left open and just the count is checked.
    addColumns({u"Kilometer"_s});
    ASSERT_TRUE(waitUntil([&] { return !stale->isVisible(); })) << "a fresh list is current again";
    EXPECT_EQ(panel->rows().size(), 3);
}

TEST_F(ColumnsPanelTest, WithoutColumnsAFailedLoadDoesNotClaimThereAreNone) {
    signInAdmin();
    auto* panel = show(new ColumnsPanel(*container));
    drainEvents();
    // No column was ever saved here, so the panel has to tell an empty list from a failed one: the
    // notice appears and the "none yet" text must go.
    columns->listFailures.add(u"offline"_s);
    drainEvents();
    auto* stale = panel->findChild<ui::Text*>(u"columnsStale"_s);
    ASSERT_NE(stale, nullptr);
    EXPECT_TRUE(stale->isVisible());
    EXPECT_FALSE(panel->emptyText()->isVisible());
}

TEST_F(ColumnsPanelTest, ColumnsMoveUpAndDownInTheStoredOrder) {
    signInAdmin();
    addColumns({u"Material"_s, u"Gerüst"_s, u"Kilometer"_s});
    auto* panel = show(new ColumnsPanel(*container));
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 3; }));
    EXPECT_EQ(labels(panel), (QStringList{u"Material"_s, u"Gerüst"_s, u"Kilometer"_s}));
    // The second column has index 1, which addColumns turns into a number column.
    EXPECT_EQ(panel->rows()[1]->typeIcon()->name(), u"tag"_s);
    EXPECT_FALSE(panel->rows()[0]->upButton()->isEnabled());
    EXPECT_TRUE(panel->rows()[0]->downButton()->isEnabled());
    EXPECT_TRUE(panel->rows()[1]->upButton()->isEnabled());
    EXPECT_FALSE(panel->rows()[2]->downButton()->isEnabled());

    // The pointer is kept across the move and used again afterwards. That works because the panel
    // reorders its row widgets; rebuilding them would leave it dangling.
    auto* material = panel->rows()[0];
    QTest::mouseClick(material->downButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return labels(panel) == QStringList{u"Gerüst"_s, u"Material"_s, u"Kilometer"_s}; }));
    EXPECT_EQ(panel->rows()[1], material) << "the row is kept, not made again";
    EXPECT_TRUE(material->upButton()->isEnabled());
    // The last row moves up past the middle one, so the order goes from Gerüst, Material,
    // Kilometer to Gerüst, Kilometer, Material.
    QTest::mouseClick(panel->rows()[2]->upButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return labels(panel) == QStringList{u"Gerüst"_s, u"Kilometer"_s, u"Material"_s}; }));
    // Looks at the store rather than the panel: after two moves the columns must come back in
    // order with indexes 0, 1, 2, without gaps or repeats.
    const auto stored = await(columns->inner.fetchColumns());
    for (int i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].sortIndex, i);

    // A refused move keeps the order and says so.
    columns->failing = true;
    QTest::mouseClick(panel->rows()[0]->downButton(), Qt::LeftButton);
    // The order is compared after the message has appeared, when the refused move is over; checked
    // earlier, it would match simply because nothing had happened yet.
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_EQ(labels(panel), (QStringList{u"Gerüst"_s, u"Kilometer"_s, u"Material"_s}));
}

TEST_F(ColumnsPanelTest, ColumnsAreAddedEditedAndDeletedThroughTheDialogs) {
    signInAdmin();
    addColumns({u"Material"_s});
    auto* panel = show(new ColumnsPanel(*container));
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 1; }));

    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    auto* dialog = openDialog<ColumnDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Neue Spalte"_s);
    dialog->labelField()->setText(u"Kilometer"_s);
    // Segment 1 is the number type, which the "tag" icon of the new row confirms below.
    dialog->typeChoice()->segment(1)->click();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 2; }));
    EXPECT_EQ(labels(panel), (QStringList{u"Material"_s, u"Kilometer"_s}));
    EXPECT_EQ(panel->rows()[1]->typeIcon()->name(), u"tag"_s);
    // The edit step opens a dialog of the same class, so the first one has to be gone before the
    // next is looked up.
    ASSERT_TRUE(waitUntil([&] { return window->findChild<ColumnDialog*>() == nullptr; }));

    QTest::mouseClick(panel->rows()[0]->editButton(), Qt::LeftButton);
    dialog = openDialog<ColumnDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Spaltenname"_s);
    EXPECT_EQ(dialog->labelField()->text(), u"Material"_s);
    dialog->labelField()->setText(u"Baustoff"_s);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Renaming keeps the column in first place; the comparison would fail if it were saved as a
    // new column at the end.
    ASSERT_TRUE(waitUntil([&] { return labels(panel) == QStringList{u"Baustoff"_s, u"Kilometer"_s}; }));
    ASSERT_TRUE(waitUntil([&] { return window->findChild<ColumnDialog*>() == nullptr; }));

    QTest::mouseClick(panel->rows()[1]->deleteButton(), Qt::LeftButton);
    // Deleting asks for confirmation, and the row goes after the dialog's own button is pressed.
    ASSERT_TRUE(pressInDialog(u"Löschen"_s));
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 1; }));
    EXPECT_EQ(labels(panel), QStringList{u"Baustoff"_s});
}

}  // namespace
