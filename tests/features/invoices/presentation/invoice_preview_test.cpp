/*
 * Drives the invoice preview widgets through a provider container in which the test itself
 * supplies the customer list, the company profile, the language and the switch between PDF and
 * paper. A test builds the container, shows a widget, then pushes a profile into a stream and
 * waits on the event loop until the inner PDF preview reports that it is ready. From there it
 * edits the invoice or the profile and checks render counts, scroll position, zoom and the text
 * read back from the finished PDF. The container has to exist before a widget is made, and the
 * widget has to go before the container.
 */
#include "features/invoices/presentation/invoice_preview.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/invoices/data/providers.h"
#include "features/print/document_paper.h"
#include "support/event_loop.h"
#include "support/pdf_reader.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QPdfPageNavigator>
#include <QPdfView>
#include <QStackedWidget>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::PdfReader;
using testing_support::waitUntil;

namespace invoice_preview_test {
namespace {

Invoice draft(const QString& number, int positions = 1) {
    // Equal arguments give equal invoices, which the test for unchanged documents relies on. The
    // position count steers the length: the tests that need to scroll pass 60 to get past one
    // page.
    Invoice inv{.id = u"i1"_s, .number = number, .customerName = u"Hausverwaltung Venmoor"_s,
                .date = QDate(2026, 3, 5)};
    for (int i = 0; i < positions; ++i)
        inv.positions.append(InvoicePosition{.id = QString::number(i), .description = u"Spachteln %1"_s.arg(i + 1),
                                             .quantity = 2, .unit = u"m²"_s, .unitPrice = 12.5, .vatRate = 20});
    return inv;
}

// The reader loses the hyphens Inter sets in their contextual forms beside
// capitals and digits: compare without them.
QString searchable(const QString& text) {
    // Expected strings must be written without spaces or hyphens: the title "Rechnung" followed by
    // "RE-6" is searched for as "RechnungRE6".
    QString out = PdfReader::flat(text);
    out.removeIf([](QChar c) { return c == u'-' || !c.isPrint(); });
    return out;
}

class InvoicePreviewTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Theme::apply(AppTheme::light()); }
    void TearDown() override {
        // The widget was built on the container, so it is destroyed first, then the subscriptions,
        // and the container last.
        window.reset();
        keep.clear();
        c.reset();
    }

    void makeContainer(bool pdf = true) {
        // A lambda cannot capture a member by itself, so the overrides hold plain pointers to the
        // stream controllers. These must outlive the container.
        auto* cu = &customers;
        auto* co = &companies;
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {customersProvider.overrideWith([cu](state::Ref&) { return cu->stream(); }),
                          companyStreamProvider.overrideWith([co](state::Ref&) { return co->stream(); }),
                          appL10nProvider.overrideWithValue(AppL10nDe()),
                          pdfPreviewEnabledProvider.overrideWithValue(pdf)}});
        // The subscriptions are kept in a member because the tests add values at different times,
        // some before any widget exists.
        keep.push_back(c->listen(customersProvider, [](const state::AsyncValue<QList<Customer>>&) {}));
        keep.push_back(c->listen(companyStreamProvider, [](const state::AsyncValue<Company>&) {}));
    }
    template <typename W>
    W* show(W* widget) {
        // The fixture takes ownership here, and the returned pointer is valid only until TearDown
        // or the next call. The fixed size gives the scroll and zoom checks a known viewport.
        window.reset(widget);
        window->resize(700, 900);
        window->show();
        return widget;
    }
    static Company firm() {
        Company company;
        company.name = u"Malerbetrieb Krasniqi"_s;
        return company;
    }

    // Declared ahead of the container, so that the controllers its overrides point to are
    // destroyed after it.
    async::StreamController<QList<Customer>> customers;
    async::StreamController<Company> companies;
    std::unique_ptr<state::ProviderContainer> c;
    std::vector<async::Subscription> keep;
    std::unique_ptr<QWidget> window;
};

TEST_F(InvoicePreviewTest, ShowsProgressUntilTheProfileThenTheInvoicesPdf) {
    makeContainer();
    auto* preview = show(new InvoicePdfPreview(*c, draft(u"RE-2026-004"_s), nullptr, pdf::PageFormat::a4()));
    // Handling the pending events without a profile must not end the loading state; only the
    // profile added below does.
    testing_support::drainEvents();
    EXPECT_TRUE(preview->isLoading());
    companies.add(firm());
    ASSERT_TRUE(waitUntil([&] { return preview->preview() && preview->preview()->state() == pdf::PdfPreview::State::ready; }));
    EXPECT_FALSE(preview->preview()->options().actions) << "no print or share bar";
    PdfReader reader(preview->preview()->pdf());
    EXPECT_TRUE(PdfReader::flat(reader.allText()).contains(u"HausverwaltungVenmoor"_s))
        << "without a customer record the stored name is the recipient";
    // A4 is 210 by 297 mm, about 595.3 by 841.9 points, which toSize() rounds to 595 by 842.
    EXPECT_EQ(reader.pageSize(0).toSize(), QSize(595, 842));
}

TEST_F(InvoicePreviewTest, QuickChangesMakeOneRenderOfTheNewest) {
    makeContainer();
    companies.add(firm());
    auto* preview = show(new InvoicePdfPreview(*c, draft(u"RE-1"_s), nullptr, pdf::PageFormat::a4()));
    ASSERT_TRUE(waitUntil([&] { return preview->preview() && preview->preview()->state() == pdf::PdfPreview::State::ready; }));
    // Counting starts after the first document is ready, so that its own render is not included.
    int renders = 0;
    QObject::connect(preview->preview(), &pdf::PdfPreview::stateChanged, [&](pdf::PdfPreview::State s) {
        if (s == pdf::PdfPreview::State::rendering) ++renders;
    });
    // The five changes, RE-2 to RE-6, follow each other without returning to the event loop, so no
    // debounce timer can fire between them.
    for (int i = 2; i <= 6; ++i) preview->setInvoice(draft(u"RE-%1"_s.arg(i)));  // typing
    EXPECT_EQ(renders, 0) << "nothing is laid out on the keystroke";
    ASSERT_TRUE(waitUntil([&] { return renders == 1 && preview->preview()->state() == pdf::PdfPreview::State::ready; }));
    // Waits past one more debounce period, so that a late second render would be counted.
    QTest::qWait(InvoicePdfPreview::debounceMs + 50);
    EXPECT_EQ(renders, 1);
    PdfReader reader(preview->preview()->pdf());
    EXPECT_TRUE(searchable(reader.allText()).contains(u"RechnungRE6"_s)) << reader.allText().toStdString();
}

TEST_F(InvoicePreviewTest, AnEditKeepsPageTwoAndItsScrollPositionAndTheOldPagesUntilTheNewAreReady) {
    makeContainer();
    companies.add(firm());
    auto* preview = show(new InvoicePdfPreview(*c, draft(u"RE-1"_s, 60), nullptr, pdf::PageFormat::a4()));
    const auto ready = [&] { return preview->preview() && preview->preview()->state() == pdf::PdfPreview::State::ready; };
    ASSERT_TRUE(waitUntil(ready));
    ASSERT_GE(preview->preview()->document()->pageCount(), 2);
    QPdfView* view = preview->preview()->view();
    QStackedWidget* pages = preview->preview()->findChild<QStackedWidget*>();
    ASSERT_TRUE(pages);
    // Page indexes start at 0, so 1 is the second page. The events are handled before the scroll
    // bar is read.
    view->pageNavigator()->jump(1, QPointF(), 0);
    testing_support::drainEvents();
    // The extra 40 tell a kept scroll position from a plain jump back to the top of page 2.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 40);  // into page 2
    const int scrolled = view->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    Invoice edited = draft(u"RE-1"_s, 60);
    edited.positions[0].unitPrice = 99;
    preview->setInvoice(edited);
    // flush() starts the render without waiting for the debounce, so the next three checks see the
    // time in between, before the event loop can deliver the new pages.
    preview->flush();
    EXPECT_EQ(preview->preview()->state(), pdf::PdfPreview::State::rendering);
    EXPECT_EQ(pages->currentWidget(), view) << "the old pages stay while the new ones are made";
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    ASSERT_TRUE(waitUntil(ready));
    testing_support::drainEvents();
    EXPECT_EQ(pages->currentWidget(), view);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled) << "the same place on page 2";
    // One render for the first document and one for the edit.
    EXPECT_EQ(preview->renders(), 2);
    PdfReader reader(preview->preview()->pdf());
    EXPECT_TRUE(searchable(reader.allText()).contains(u"99,00"_s)) << "the new pages are on show";
}

TEST_F(InvoicePreviewTest, OnlyAChangedDocumentRendersAgain) {
    makeContainer();
    companies.add(firm());
    auto* preview = show(new InvoicePdfPreview(*c, draft(u"RE-1"_s), nullptr, pdf::PageFormat::a4()));
    const auto ready = [&] { return preview->preview() && preview->preview()->state() == pdf::PdfPreview::State::ready; };
    ASSERT_TRUE(waitUntil(ready));
    ASSERT_EQ(preview->renders(), 1);
    // Counts the state changes as a second measure beside renders(), so a rendering state without
    // a counted render would show up too.
    int rendering = 0;
    QObject::connect(preview->preview(), &pdf::PdfPreview::stateChanged, [&](pdf::PdfPreview::State s) {
        if (s == pdf::PdfPreview::State::rendering) ++rendering;
    });

    // The same invoice again (a list reloaded), the same profile again, a
    // customer list that changes nothing printed: nothing is rendered.
    preview->setInvoice(draft(u"RE-1"_s));
    preview->flush();
    companies.add(firm());
    // The invoice has no customer id, so a record with the id "other" cannot affect its recipient.
    customers.add({Customer{.id = u"other"_s, .firmName = u"Anderer Kunde"_s}});
    // Stream values arrive through the event loop, so the test waits beyond the debounce and then
    // flushes whatever might still be pending.
    QTest::qWait(InvoicePdfPreview::debounceMs + 50);
    preview->flush();
    EXPECT_EQ(preview->renders(), 1);
    EXPECT_EQ(rendering, 0);

    // What is printed changed: the design, the firm, the language.
    Invoice designed = draft(u"RE-1"_s);
    designed.design.accent = 0xFF0000FF;
    preview->setInvoice(designed);
    preview->flush();
    EXPECT_EQ(preview->renders(), 2);
    Company renamed = firm();
    renamed.name = u"Malerbetrieb Krasniqi & Söhne"_s;
    // The profile comes through the stream, so the test waits instead of flushing. The third
    // render follows the first document and the changed design.
    companies.add(renamed);
    ASSERT_TRUE(waitUntil([&] { return preview->renders() == 3; }));
    ASSERT_TRUE(waitUntil(ready));
}

TEST_F(InvoicePreviewTest, DoubleClickTogglesAZoomAnchoredTopLeftAndNeverShrinksBelowNatural) {
    makeContainer();
    companies.add(firm());
    auto* preview = show(new InvoicePdfPreview(*c, draft(u"RE-1"_s, 60), nullptr, pdf::PageFormat::a4()));
    ASSERT_TRUE(waitUntil([&] { return preview->preview() && preview->preview()->state() == pdf::PdfPreview::State::ready; }));
    QPdfView* view = preview->preview()->view();
    EXPECT_EQ(view->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    // Starts halfway down, so that the zero expected after the zoom proves a move to the top.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);

    QTest::mouseDClick(view->viewport(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(preview->scale(), InvoicePdfPreview::zoomedScale);
    EXPECT_EQ(view->zoomMode(), QPdfView::ZoomMode::Custom);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());  // panned

    QTest::mouseDClick(view->viewport(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(preview->scale(), 1);
    EXPECT_EQ(view->zoomMode(), QPdfView::ZoomMode::FitToWidth);

    // Halving the natural scale of 1 leaves it at 1. The 1.5 after the next call shows that the
    // refused step left nothing behind.
    preview->zoomBy(0.5);
    EXPECT_DOUBLE_EQ(preview->scale(), 1) << "never smaller than natural";
    preview->zoomBy(1.5);
    EXPECT_DOUBLE_EQ(preview->scale(), 1.5);
}

TEST_F(InvoicePreviewTest, ThePaperShowsAnEmptyLetterheadWhileTheProfileLoads) {
    // With the PDF switch off, the preview uses the paper widget and has no PDF preview at all.
    makeContainer(false);
    auto* preview = show(new InvoicePreview(*c, draft(u"RE-1"_s)));
    EXPECT_EQ(preview->pdfPreview(), nullptr);
    ASSERT_NE(preview->paper(), nullptr);
    testing_support::drainEvents();
    EXPECT_GE(preview->paper()->sheetHeight(), DocumentPaper::minimumSheetHeight) << "the document at once";
    EXPECT_FALSE(preview->paper()->hasFooterBand());
    // firm() sets only a name. The footer band is awaited with a profile that also carries bank
    // details.
    Company full = firm();
    full.iban = u"AT61 1904 3002 3457 3201"_s;
    companies.add(full);
    ASSERT_TRUE(waitUntil([&] { return preview->paper()->hasFooterBand(); }));
}

}  // namespace
}  // namespace invoice_preview_test
