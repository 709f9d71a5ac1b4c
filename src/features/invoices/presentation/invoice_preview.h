#pragma once

#include "features/customers/data/customer_watch.h"
#include "core/l10n/app_l10n.h"
#include "features/company/domain/company.h"
#include "features/customers/domain/customer.h"
#include "features/invoices/domain/invoice.h"
#include "features/print/domain/business_document.h"
#include "pdf/pdf_preview.h"
#include "state/container.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class DocumentPaper;
class QStackedWidget;

// The invoice's real PDF inside the app, page under page on white, zoomable:
// never smaller than its natural width, a double click toggling between the
// natural size and 2.2 times it anchored at the top left, Ctrl and the wheel
// zooming in between. A progress indicator shows until the firm's profile
// has loaded. A new invoice is laid out off the keystroke path: changes
// within `debounceMs` of each other make one render, the newest wins, and a
// render overtaken by a newer one is dropped. Only a change of what the
// pages show (invoice, customer, firm profile, language, design) renders
// again; the pages on show stay until the new ones are ready, which then
// show at the same page and scroll position. Paper: A4, or Letter in the
// Americas' letter countries and without a region.
class InvoicePdfPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int debounceMs = 150;
    static constexpr double zoomedScale = 2.2;

    InvoicePdfPreview(state::ProviderContainer& container, Invoice invoice, QWidget* parent = nullptr,
                      pdf::PageFormat format = pdf::defaultPageFormat());
    ~InvoicePdfPreview() override;

    void setInvoice(Invoice invoice);
    const Invoice& invoice() const { return invoice_; }

    // Null while the profile is loading.
    pdf::PdfPreview* preview() const { return preview_; }
    bool isLoading() const { return preview_ == nullptr; }
    // The zoom relative to the natural (fitted) size: 1 unless zoomed.
    double scale() const;
    void toggleZoom();
    void zoomBy(double factor);
    // 1 is the natural size; clamped to 1..5.
    void setScale(double scale);
    // Renders a pending change at once (tests and benchmarks).
    void flush();
    // How many documents were handed to the PDF preview so far.
    int renders() const { return renders_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void refresh();
    double fittedFactor() const;

    struct Content {
        BusinessDocument document;
        Company company;
        std::optional<Customer> customer;
        DocumentColumns columns;
        AppL10n::Language language;
        bool operator==(const Content&) const = default;
    };

    state::Watcher watcher_;
    Invoice invoice_;
    pdf::PageFormat format_;
    AppL10n l10n_;
    std::optional<Company> company_;
    CustomerWatch customer_;
    QTimer debounce_;
    QStackedWidget* stack_;
    pdf::PdfPreview* preview_ = nullptr;
    double scale_ = 1;
    std::optional<Content> shown_;
    int renders_ = 0;
};

// An invoice's preview: the PDF above, or the on-screen paper when the PDF
// preview is switched off (pdfPreviewEnabledProvider), with an empty
// letterhead while the profile loads.
class InvoicePreview : public QWidget {
    Q_OBJECT
public:
    InvoicePreview(state::ProviderContainer& container, Invoice invoice, QWidget* parent = nullptr);
    ~InvoicePreview() override;

    void setInvoice(Invoice invoice);

    InvoicePdfPreview* pdfPreview() const { return pdf_; }
    DocumentPaper* paper() const { return paper_; }

private:
    void refreshPaper();

    state::Watcher watcher_;
    Invoice invoice_;
    AppL10n l10n_;
    Company company_;
    CustomerWatch customer_;
    InvoicePdfPreview* pdf_ = nullptr;
    DocumentPaper* paper_ = nullptr;
};
