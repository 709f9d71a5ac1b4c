/*
 * Shows an invoice as it will print, either as real PDF pages or as a drawn paper, and keeps it in
 * step with the invoice, its customer, the firm's profile and the language. The PDF widget gathers
 * changes behind a timer, builds the document, and lays it out again only when its content differs
 * from what is shown. Nothing is rendered before the firm's profile arrives; until then a spinner
 * stands in. Zoom is kept as a multiple of the width-fitted size. The outer widget picks PDF or
 * paper once, on construction, and passes new invoices to whichever it made.
 */
#include "features/invoices/presentation/invoice_preview.h"

#include "core/l10n/providers.h"
#include "core/widgets/page_frame.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/invoices/data/providers.h"
#include "features/invoices/presentation/invoices_controller.h"
#include "features/print/document_builders.h"
#include "features/print/document_paper.h"
#include "features/print/pdf_preview_texts.h"
#include "ui/progress.h"
#include "ui/theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPdfView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Relative to the fitted width, not to the paper's real size: at 5 the page is five times as wide
// as when it fits the view.
constexpr double maxScale = 5;

QWidget* progressPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new ui::CircularProgress(36, 3, page), 0, Qt::AlignCenter);
    return page;
}

QColor pagesBackground() {
    const ui::ColorScheme& c = ui::Theme::of().colorScheme;
    return c.surfaceContainerHigh.isValid() ? c.surfaceContainerHigh : c.surface;
}

}  // namespace

InvoicePdfPreview::InvoicePdfPreview(state::ProviderContainer& container, Invoice invoice, QWidget* parent,
                                     pdf::PageFormat format)
    : QWidget(parent),
      watcher_(container),
      invoice_(std::move(invoice)),
      format_(std::move(format)),
      l10n_(container.read(appL10nProvider)),
      customer_(container, [this](const std::optional<Customer>&) { schedule(); }) {
    setObjectName(u"invoicePdfPreview"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    // The first page added to an empty stack becomes the current one, so the spinner shows until
    // refresh() switches to the viewer.
    stack_->addWidget(progressPage(stack_));
    layout->addWidget(stack_);

    // Each start() of a running timer begins the wait anew, so a burst of edits ends in one
    // refresh, debounceMs after the last of them.
    debounce_.setSingleShot(true);
    debounce_.setInterval(debounceMs);
    connect(&debounce_, &QTimer::timeout, this, [this] { refresh(); });

    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        // The viewer's own texts change at once, while the pages, which must be laid out again,
        // wait for the timer.
        if (preview_) preview_->setTexts(pdfPreviewTexts(l10n_));
        schedule();
    });
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& v) {
        // A loading or failed state without a value keeps the last known profile, so pages already
        // shown stay.
        if (!v.hasValue()) return;
        company_ = v.valueOrNull();
        // The first profile shows the pages at once; later ones like any change.
        if (!preview_) refresh();
        else schedule();
    });
    customer_.follow(invoice_.customerId);
}

InvoicePdfPreview::~InvoicePdfPreview() = default;

void InvoicePdfPreview::setInvoice(Invoice invoice) {
    invoice_ = std::move(invoice);
    // Must come after the new invoice is stored, since the customer id is read from it. If this
    // also sets off the customer callback, the timer merely restarts.
    customer_.follow(invoice_.customerId);
    schedule();
}

// Before the viewer exists there is nothing to update: the change is already held in the members,
// and the first refresh() picks it up.
void InvoicePdfPreview::schedule() {
    if (preview_) debounce_.start();
}

// Brings a waiting change onto the pages now; does nothing when no refresh is pending.
void InvoicePdfPreview::flush() {
    if (debounce_.isActive()) {
        debounce_.stop();
        refresh();
    }
}

void InvoicePdfPreview::refresh() {
    if (!company_) return;
    const DocumentPdf document = invoicePdf(l10n_, *company_, customer_.customer(), invoice_);
    // What the pages show: the printed form of the invoice, the firm, the
    // customer and the language. A refresh that changes none of them (a list
    // reloaded, a field typed back to its text) leaves the pages as they are.
    Content content{document.document, document.company, document.customer, document.columns, l10n_.language()};
    if (shown_ && *shown_ == content) return;
    shown_ = std::move(content);
    ++renders_;
    // Captures the document by value because the viewer keeps the function beyond this call, when
    // the local document is gone.
    const pdf::LayoutFn layout = [document](const pdf::PageFormat& format) { return document.layout(format); };
    if (preview_) {
        preview_->setDocumentLayout(layout);
        return;
    }
    preview_ = new pdf::PdfPreview(layout,
                                   {.fileName = invoiceFileName(invoice_),
                                    .actions = false,
                                    .format = format_,
                                    .background = pagesBackground()},
                                   pdfPreviewTexts(l10n_), std::make_shared<pdf::SystemPrintDialog>(),
                                   std::make_shared<pdf::SystemSaveFileChooser>(), stack_);
    // A scroll area gets its mouse and wheel events on the viewport, so the filter sits there and
    // not on the view itself.
    preview_->view()->viewport()->installEventFilter(this);
    stack_->addWidget(preview_);
    stack_->setCurrentWidget(preview_);
}

double InvoicePdfPreview::scale() const { return scale_; }

// The zoom factor of QPdfView at which a page fills the view's width.
double InvoicePdfPreview::fittedFactor() const {
    QPdfView* view = preview_->view();
    const QSizeF page = preview_->document()->pagePointSize(0);
    const QScreen* screen = view->screen() ? view->screen() : QGuiApplication::primaryScreen();
    const double pointsToPixels = (screen ? screen->logicalDotsPerInch() : 96.0) / 72.0;
    // No loaded page has no width; this avoids dividing by zero.
    if (page.width() <= 0) return 1;
    const QMargins m = view->documentMargins();
    // The floor keeps the factor positive when the view is narrower than its margins.
    return std::max(0.05, (view->viewport()->width() - m.left() - m.right()) / (page.width() * pointsToPixels));
}

void InvoicePdfPreview::zoomBy(double factor) { setScale(scale_ * factor); }

void InvoicePdfPreview::setScale(double scale) {
    if (!preview_) return;
    // From 4.8, one wheel step up asks for 5.28 and gets 5.
    scale_ = std::clamp(scale, 1.0, maxScale);
    QPdfView* view = preview_->view();
    if (scale_ <= 1.0) {
        scale_ = 1;
        // At scale 1 the view fits the width by itself, also after a resize, so no factor is
        // computed.
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        return;
    }
    view->setZoomMode(QPdfView::ZoomMode::Custom);
    view->setZoomFactor(fittedFactor() * scale_);
}

void InvoicePdfPreview::toggleZoom() {
    if (!preview_) return;
    // The exact comparison works because setScale() stores exactly 1 whenever the page is fitted.
    if (scale_ != 1) {
        setScale(1);
        return;
    }
    setScale(zoomedScale);
    // Anchored at the top left corner.
    QPdfView* view = preview_->view();
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
}

bool InvoicePdfPreview::eventFilter(QObject* watched, QEvent* event) {
    if (preview_ && watched == preview_->view()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            toggleZoom();
            return true;
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                const int delta = wheel->angleDelta().y();
                if (delta != 0) zoomBy(delta > 0 ? 1.1 : 1 / 1.1);
                // Swallowed even without vertical movement, so the view neither scrolls nor zooms
                // on its own while Ctrl is held.
                return true;
            }
            break;
        }
        case QEvent::Resize:
            // A custom factor does not follow the width, so it is worked out anew to keep the same
            // multiple of the fitted size.
            if (scale_ != 1) preview_->view()->setZoomFactor(fittedFactor() * scale_);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

InvoicePreview::InvoicePreview(state::ProviderContainer& container, Invoice invoice, QWidget* parent)
    : QWidget(parent),
      watcher_(container),
      invoice_(std::move(invoice)),
      l10n_(container.read(appL10nProvider)),
      customer_(container, [this](const std::optional<Customer>&) { refreshPaper(); }) {
    setObjectName(u"invoicePreview"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // In PDF mode the child follows the customer, profile and language itself, so the constructor
    // leaves before setting up the paper and its watchers.
    if (container.read(pdfPreviewEnabledProvider)) {
        pdf_ = new InvoicePdfPreview(container, invoice_, this);
        layout->addWidget(pdf_);
        return;
    }

    // The paper: an empty letterhead until the profile arrives.
    auto* scroll = makeVerticalScroll(this);
    auto* holder = new QWidget(scroll);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(12, 12, 12, 12);
    paper_ = new DocumentPaper(holder);
    holderLayout->addWidget(paper_);
    holderLayout->addStretch(1);
    scroll->setWidget(holder);
    layout->addWidget(scroll);

    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        refreshPaper();
    });
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& v) {
        if (!v.hasValue()) return;
        company_ = *v.valueOrNull();
        refreshPaper();
    });
    customer_.follow(invoice_.customerId);
    refreshPaper();
}

InvoicePreview::~InvoicePreview() = default;

void InvoicePreview::setInvoice(Invoice invoice) {
    invoice_ = std::move(invoice);
    if (pdf_) {
        pdf_->setInvoice(invoice_);
        return;
    }
    customer_.follow(invoice_.customerId);
    refreshPaper();
}

// Redraws at once, without the timer of the PDF pages. In PDF mode there is no paper and the call
// does nothing.
void InvoicePreview::refreshPaper() {
    if (!paper_) return;
    const std::optional<Customer>& customer = customer_.customer();
    paper_->setContent(invoiceDocument(l10n_, invoice_, customer), company_, customer, documentColumns(l10n_), l10n_);
}
