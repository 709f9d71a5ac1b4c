// The whole app on the in-memory backend: the demo foreman opens the receipt
// book, records a receipt with a photo picked in the desktop's panel, and
// finds it in the list with the sums.
#include "app/demo_foreman_app.h"
#include "features/entries/photos/photo_fixtures.h"
#include "features/entries/presentation/photo_grid.h"
#include "features/receipts/presentation/receipt_editor_screen.h"
#include "features/receipts/presentation/receipts_screen.h"
#include "core/widgets/app_pill.h"
#include "routing/app_router.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::DemoForemanApp;
using testing_support::waitUntil;

namespace demo_receipts_test {
namespace {

// Records one expense through the real form and file dialog, then reads it back from the list and
// its sums. A small picture is written to the fixture's folder first, so that the dialog has a
// file to pick. The helper here polls for the dialog after the photo tile is clicked; it searches
// all widgets as well as the top-level ones, because a dialog embedded in another window isn't
// top-level. It returns null if none shows up in time, which the test checks before using it. The
// receipt is saved only after the photo has arrived in the editor.
QFileDialog* visibleFileDialog() {
    QFileDialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) found = d;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) found = d;
        return found != nullptr;
    });
    return found;
}

}  // namespace

TEST_F(DemoForemanApp, RecordsAReceiptWithAPhotoAndSeesItInTheBook) {
    const QString photo = dir.filePath(u"beleg.jpg"_s);
    {
        // The inner block closes the file at its end, so its content is written out before the
        // dialog hands the path on.
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(photo_fixtures::jpeg(photo_fixtures::plain(64, 48)));
    }
    auto& c = container();
    VeltranoApp& window = *this->window;

    c.read(goRouterProvider)->go(u"/receipts"_s);
    ReceiptsScreen* list = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (list = window.findChild<ReceiptsScreen*>()) && list->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 1; })) << "the demo receipt of this month";

    QTest::mouseClick(list->newButton(), Qt::LeftButton);
    ReceiptEditorScreen* editor = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (editor = window.findChild<ReceiptEditorScreen*>()) && editor->isVisible(); }));
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/receipts/new"_s);
    // Typed in lower case on purpose for the later lookup, where the list shows the title with a
    // capital first letter.
    QTest::keyClicks(editor->titleField(), u"schrauben und dichtband"_s);
    QTest::keyClicks(editor->supplierField(), u"eisenwaren kelmendi"_s);
    QTest::keyClicks(editor->grossField(), u"25,50"_s);

    QTest::mouseClick(editor->addPhotoTile(), Qt::LeftButton);
    // The click has to return while the dialog is still open, since the search for it starts only
    // afterwards.
    QFileDialog* panel = visibleFileDialog();
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(dir.path());
    panel->selectFile(photo);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object
    // system, which reaches it as a slot.
    QMetaObject::invokeMethod(panel, "accept");
    // Both conditions matter: the photo has to be in the grid and the editor has to be done with
    // its work, or the save below could come too early.
    ASSERT_TRUE(waitUntil([&] { return editor->photoGrid()->photos().size() == 1 && !editor->isBusy(); }));

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return (list = window.findChild<ReceiptsScreen*>()) && list->isVisible(); }));
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/receipts"_s);
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 2; }));
    ReceiptsScreen::Row* row = nullptr;
    // Rows are matched by title rather than by position, so the sort order doesn't matter. The
    // pointer stays null if the title was stored differently.
    for (auto* r : list->rows())
        if (r->titleText() == u"Schrauben und dichtband"_s) row = r;
    ASSERT_NE(row, nullptr);
    // The amount was typed without a sign, and the book shows it as an expense with a minus.
    EXPECT_EQ(row->amountText(), u"-25,50\u00a0€"_s);
    EXPECT_FALSE(row->photoPill()->isHidden());
    EXPECT_EQ(row->photoPill()->label(), u"1"_s);
    EXPECT_EQ(row->receipt().authorName, u"Jorin Vorarbeiter"_s);
    EXPECT_EQ(list->subtitle(), u"2 Belege"_s);
    // The new 25,50 is part of this sum, which leaves 184,90 for the demo receipt.
    EXPECT_EQ(list->expensesSum()->amountText(), u"-210,40\u00a0€"_s);
    // The balance equals the expenses because neither of the two receipts is an income.
    EXPECT_EQ(list->balanceSum()->amountText(), u"-210,40\u00a0€"_s);

    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        window.grab().save(shots + u"/app-receipts.png"_s);
    }
}

}  // namespace demo_receipts_test
