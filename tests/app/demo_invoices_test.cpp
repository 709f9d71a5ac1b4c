// The whole app on the in-memory backend: the demo foreman writes a new
// invoice and mails it, and marks the demo invoice paid in the invoice book.
#include "app/demo_foreman_app.h"
#include "features/customers/presentation/customer_picker.h"
#include "features/invoices/presentation/invoice_design_panel.h"
#include "features/invoices/presentation/invoice_detail_screen.h"
#include "features/invoices/presentation/invoice_editor_screen.h"
#include "features/invoices/presentation/invoice_preview.h"
#include "features/invoices/presentation/invoices_screen.h"
#include "features/invoices/presentation/position_editor.h"
#include "routing/app_router.h"
#include "support/event_loop.h"
#include "support/pdf_reader.h"
#include "ui/sheet.h"
#include "ui/snack_bar.h"
#include "ui/controls.h"
#include "ui/suggestion_field.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::DemoForemanApp;
using testing_support::waitUntil;

namespace {

// Wide enough for the invoice beside the editor's form.
class DemoInvoices : public DemoForemanApp {
protected:
    // An override that doesn't call its base skips the base set-up, so that call comes first. The
    // new size is then applied to the window held by the base fixture.
    void SetUp() override {
        DemoForemanApp::SetUp();
        window->resize(1400, 900);
    }
};

// Reads the two sums of the invoice book before and after one status change and compares them. The
// first sum is the open amount and the second the paid amount, so the old value at index 0 has to
// turn up at index 1.
TEST_F(DemoInvoices, MarkingTheDemoInvoicePaidMovesItsAmountFromOpenToPaid) {
    router().go(u"/invoices"_s);
    auto* book = page<InvoicesScreen>();
    ASSERT_TRUE(book);
    ASSERT_TRUE(waitUntil([&] { return book->rows().size() == 1; }));
    const QStringList before = book->sums();
    // If both sums started out equal, the last check would pass without anything having moved.
    EXPECT_NE(before[0], before[1]) << before.join(u" / ").toStdString();
    QTest::mouseClick(book->rows()[0]->card(), Qt::LeftButton);

    auto* detail = page<InvoiceDetailScreen>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->showsInvoice(); }));
    EXPECT_EQ(detail->statusText(), u"Gesendet");
    QTest::mouseClick(detail->markPaidButton(), Qt::LeftButton);
    // The new status arrives through the event loop. Waiting for it here means that the book is
    // opened again only after the change has reached the detail page.
    ASSERT_TRUE(waitUntil([&] { return detail->statusText() == u"Bezahlt"; }));

    router().go(u"/invoices"_s);
    // The pointer is fetched anew after the route change, because the earlier screen may have been
    // destroyed with its route.
    book = page<InvoicesScreen>();
    ASSERT_TRUE(book);
    ASSERT_TRUE(waitUntil([&] { return book->rows().size() == 1; }));
    EXPECT_EQ(book->sums()[0], u"0,00\u00A0€") << "nothing open any more";
    EXPECT_EQ(book->sums()[1], before[0]) << "what was open is paid";
}

// Follows one invoice from the empty form to the sent mail, each step building on the one before.
// The checks read the editor's draft and totals while the form is filled, then the detail page and
// the text of its PDF once the invoice is saved.
TEST_F(DemoInvoices, WritesANewInvoiceAndLandsOnItsPage) {
    router().go(u"/invoices"_s);
    auto* book = page<InvoicesScreen>();
    ASSERT_TRUE(book);
    QTest::mouseClick(book->newButton(), Qt::LeftButton);
    auto* editor = page<InvoiceEditorScreen>();
    ASSERT_TRUE(editor);
    // The form is touched only once the editor reports the editing state. Earlier clicks and keys
    // could reach a form that isn't ready.
    ASSERT_TRUE(waitUntil([&] { return editor->state() == InvoiceEditorScreen::State::editing; }));

    // The customer, picked from the suggestions.
    QLineEdit* customer = editor->customerPicker()->edit();
    // Typing goes to the active window: the console the foreman landed on may
    // have left none active.
    window->activateWindow();
    // Keyboard focus belongs to the active window, so the wait has to come before setFocus and the
    // typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    customer->setFocus();
    QTest::keyClicks(customer, u"venmoor"_s);
    // Return picks a suggestion only while the popup is up, so the key has to wait for it.
    ASSERT_TRUE(waitUntil([&] { return editor->customerPicker()->field()->popupShown(); }));
    // The first suggestion is highlighted; the create entry comes after the matches.
    QTest::keyClick(customer, Qt::Key_Return);
    // The draft's customer is an optional that stays empty until a pick arrives. Waiting for a
    // value keeps the next check from comparing against an empty one.
    ASSERT_TRUE(waitUntil([&] { return editor->draft()->customerId.has_value(); }));
    EXPECT_EQ(editor->draft()->customerId, u"customer-1"_s) << "the demo customer, not a new one named as typed";

    // Two positions.
    PositionEditor* positions = editor->positionEditor();
    // The editor already offers one position, so the add button is needed only for the second.
    auto* first = positions->rows()[0];
    QTest::keyClicks(first->description()->edit(), u"Spachteln"_s);
    // Selecting the whole field makes the typed text replace what is there. Without it the digits
    // would be inserted next to the existing content.
    first->quantity()->selectAll();
    QTest::keyClicks(first->quantity(), u"12,5"_s);
    first->unitPrice()->selectAll();
    QTest::keyClicks(first->unitPrice(), u"18"_s);
    QTest::mouseClick(positions->addButton(), Qt::LeftButton);
    // Stops the test before rows()[1] could read past the end of the list.
    ASSERT_EQ(positions->rows().size(), 2);
    auto* second = positions->rows()[1];
    // The second position gets no quantity here and keeps the preset one, which the expected net
    // total counts as 1.
    QTest::keyClicks(second->description()->edit(), u"Abdecken"_s);
    second->unitPrice()->selectAll();
    QTest::keyClicks(second->unitPrice(), u"1.234,50"_s);
    // 12,5 × 18 is 225,00, and the second position adds 1.234,50, which makes 1.459,50. Reading
    // the dot in the typed price as a decimal point would give a different sum.
    EXPECT_TRUE(editor->totalsLines().contains(u"Netto|1.459,50\u00A0€"_s)) << editor->totalsLines().join(u" / ").toStdString();

    // The design.
    QTest::mouseClick(editor->segments()->segment(1), Qt::LeftButton);
    // The layout tiles are reached through the design segment, so the segment is clicked first.
    // The draft then shows whether the click on the tile took effect.
    QTest::mouseClick(editor->designPanel()->layoutTile(2), Qt::LeftButton);
    EXPECT_EQ(editor->draft()->design.layout, u"minimal");

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    auto* detail = page<InvoiceDetailScreen>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->showsInvoice(); }));
    EXPECT_TRUE(detail->titleText().startsWith(u"Rechnung "_s));
    EXPECT_EQ(detail->statusText(), u"Entwurf");
    EXPECT_EQ(router().current().name, u"invoiceDetail");

    // The saved invoice's page shows the price as typed.
    InvoicePdfPreview* shown = detail->preview()->pdfPreview();
    ASSERT_TRUE(shown);
    // The inner preview may not exist yet, so it is tested for null before its state is read. The
    // PDF is taken only in the ready state.
    ASSERT_TRUE(waitUntil([&] { return shown->preview() && shown->preview()->state() == pdf::PdfPreview::State::ready; }));
    testing_support::PdfReader reader(shown->preview()->pdf());
    // The expected text has no space before the euro sign, unlike the totals line above, because
    // it is compared with the flattened text of the PDF.
    EXPECT_TRUE(testing_support::PdfReader::flat(reader.allText()).contains(u"1.234,50€"_s))
        << reader.allText().toStdString();

    // Mailed on the in-memory backend: nothing leaves the machine, the draft is sent.
    ASSERT_TRUE(waitUntil([&] { return detail->mailButton()->isEnabled(); }));
    // A disabled button ignores clicks, hence the wait for it to be enabled just before.
    QTest::mouseClick(detail->mailButton(), Qt::LeftButton);
    ui::ModalSheet* sheet = nullptr;
    // The lookup is repeated inside the condition, since the sheet appears some time after the
    // click. If it never opens, the last snack bar's message is printed as a hint; the empty check
    // is needed because last() must not be called on an empty list.
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<ui::ModalSheet*>()) && sheet->isOpen(); }))
        << (ui::snackBarsOf(window.get()).isEmpty() ? std::string("no message")
                                              : ui::snackBarsOf(window.get()).last()->message().toStdString());
    QTest::mouseClick(sheet->findChild<QPushButton*>(u"sendNow"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return detail->statusText() == u"Gesendet"; }));
    const QList<ui::SnackBar*> bars = ui::snackBarsOf(detail);
    // Guards the call to last() on the next line, which needs at least one element.
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_TRUE(bars.last()->message().startsWith(u"Rechnung gesendet"_s)) << bars.last()->message().toStdString();
}

// Opens the full preview from the editor, then changes the route from outside while the preview is
// still showing. The preview page is looked up by object name in the window's whole widget tree,
// so a page left behind anywhere below the window would be found.
TEST_F(DemoInvoices, TheFullPreviewGoesWithTheEditorWhenTheRouteChanges) {
    router().go(u"/invoices"_s);
    auto* book = page<InvoicesScreen>();
    ASSERT_TRUE(book);
    QTest::mouseClick(book->newButton(), Qt::LeftButton);
    auto* editor = page<InvoiceEditorScreen>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(waitUntil([&] { return editor->state() == InvoiceEditorScreen::State::editing; }));
    QTest::mouseClick(editor->previewButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<QWidget*>(u"invoicePreviewPage"_s) != nullptr; }));

    router().go(u"/invoices"_s);  // as a sign-out or a firm switch would
    // The lookup is polled because a widget released with deleteLater stays in the tree until the
    // event loop gets to it.
    EXPECT_TRUE(waitUntil([&] { return window->findChild<QWidget*>(u"invoicePreviewPage"_s) == nullptr; }))
        << "the page belongs to the editor";
}

}  // namespace
