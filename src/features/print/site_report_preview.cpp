/*
 * Shows a site's work log in a preview that follows its data. The constructor builds the widgets,
 * then watches the language, the firm, the site's entries and the custom columns; each callback
 * stores its value and calls refresh(). The first refresh with both firm and entries creates the
 * preview, and later ones give it a new layout function. A failure before that goes to
 * showError(), whose retry asks again for what is still absent. Closing ends the watching.
 */
#include "features/print/site_report_preview.h"

#include "core/l10n/providers.h"
#include "core/widgets/error_view.h"
#include "features/columns/data/providers.h"
#include "features/company/data/providers.h"
#include "features/entries/data/providers.h"
#include "features/print/pdf_preview_texts.h"
#include "features/print/site_report_printer.h"
#include "ui/buttons.h"
#include "ui/progress.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The language is read at once so that the first retext() has its texts. Title, subtitle, close
// button and stack must exist before the watches are set up, because the callbacks use them.
SiteReportPreviewPage::SiteReportPreviewPage(state::ProviderContainer& container, QWidget* window, Site site,
                                             std::shared_ptr<pdf::PrintDialog> printDialog,
                                             std::shared_ptr<pdf::SaveFileChooser> chooser)
    : ui::OverlayPage(window),
      watcher_(container),
      site_(std::move(site)),
      printDialog_(std::move(printDialog)),
      chooser_(std::move(chooser)),
      l10n_(container.read(appL10nProvider)) {
    setObjectName(u"sitePreviewPage"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 8, 16, 8);
    barLayout->setSpacing(8);
    auto* close = ui::makeIconButton(u"close"_s, QString(), bar);
    connect(close, &QToolButton::clicked, this, &SiteReportPreviewPage::close);
    closeButton_ = close;
    barLayout->addWidget(close);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    title_ = new ui::Text(site_.name, ui::TextRole::titleLarge, bar);
    title_->setElide(true);
    subtitle_ = new ui::Text(QString(), ui::TextRole::labelSmall, bar);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    barLayout->addLayout(titles, 1);
    layout->addWidget(bar);

    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ui::CircularProgress(36, 3, loading), 0, Qt::AlignCenter);
    // Added first and so at index 0, which the retry in showError() relies on to bring the
    // progress indicator back.
    stack_->addWidget(loading);
    layout->addWidget(stack_, 1);

    retext();

    // The new language is stored before the other two calls, since both read it: retext() for the
    // labels, refresh() for the text inside the document.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        retext();
        refresh();
    });
    // A stream that fails before it has a value shows the failure (with a
    // retry) instead of waiting for ever; a value that is already there stays.
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& v) {
        if (!v.hasValue()) {
            if (v.hasError()) showError(v.error());
            return;
        }
        company_ = v.valueOrNull();
        refresh();
    });
    watcher_.watch(siteEntriesStreamProvider(site_.id), [this](const state::AsyncValue<QList<WorkEntry>>& v) {
        if (!v.hasValue()) {
            if (v.hasError()) showError(v.error());
            return;
        }
        entries_ = v.valueOrNull();
        refresh();
    });
    // Custom columns are optional: while they load or after they fail the list is empty, and the
    // log is shown without them. This is why isLoading() does not ask for them.
    watcher_.watch(customColumnsStreamProvider, [this](const state::AsyncValue<QList<CustomColumn>>& v) {
        columns_ = v.valueOrNull().value_or(QList<CustomColumn>{});
        refresh();
    });
}

// An empty list of entries counts as loaded; only an absent one keeps the page waiting.
bool SiteReportPreviewPage::isLoading() const { return !company_ || !entries_; }

void SiteReportPreviewPage::showPreviewInTitle() {
    previewInTitle_ = true;
    retext();
}

QString SiteReportPreviewPage::title() const { return title_->sourceText(); }

// Sets every text of the page that depends on the language or the title style, and can be called
// repeatedly. For a site named "Nord" the single-line title reads "Nord · Vorschau", and the
// subtitle is hidden because it would say the same again.
void SiteReportPreviewPage::retext() {
    subtitle_->setText(l10n_.pick(u"Vorschau"_s, u"Preview"_s, u"Parapamje"_s));
    subtitle_->setVisible(!previewInTitle_);
    title_->setText(previewInTitle_ ? AppL10n::fill(l10n_.pick(u"{site} · Vorschau"_s, u"{site} · Preview"_s,
                                                               u"{site} · Parapamje"_s),
                                                    {{u"site", site_.name}})
                                    : site_.name);
    closeButton_->setToolTip(l10n_.pick(u"Schließen"_s, u"Close"_s, u"Mbyll"_s));
    closeButton_->setAccessibleName(closeButton_->toolTip());
    // There is no preview yet when the constructor calls this.
    if (preview_) preview_->setTexts(pdfPreviewTexts(l10n_));
}

// Call it only when isLoading() is false, because firm and entries are dereferenced. The function
// returned holds copies of the current data, so it stays valid on its own but does not see later
// changes; refresh() therefore makes a new one each time.
pdf::LayoutFn SiteReportPreviewPage::layoutFn() const {
    const SiteReportPrinter printer = watcher_.container().read(siteReportPrinterProvider);
    SiteReportPrinter::Input input{columns_, *company_, *entries_, l10n_, l10n_.localeName(), site_};
    return [printer, input = std::move(input)](const pdf::PageFormat& format) { return printer.layout(input, format); };
}

// Once a preview exists, errors are ignored and the document stays on screen. There is one error
// view: a second failure replaces its error and brings it to the front again.
void SiteReportPreviewPage::showError(std::exception_ptr error) {
    if (isClosed() || preview_) return;
    if (!errorView_) {
        errorView_ = new ErrorView(watcher_.container(), error, [this] {
            auto& c = watcher_.container();
            // A source that already has its value is left alone, so a retry after a failed firm
            // profile does not load the entries again.
            if (!company_) c.invalidate(companyStreamProvider);
            if (!entries_) c.invalidate(siteEntriesStreamProvider(site_.id));
            stack_->setCurrentIndex(0);
        }, stack_);
        stack_->addWidget(errorView_);
    } else {
        errorView_->setError(error);
    }
    stack_->setCurrentWidget(errorView_);
}

// Safe to call after any change: it does nothing until both required values are there, or once the
// page is closed. The preview is created once and then updated in place, which keeps the pointer
// given out by preview() the same. Making it the current widget also replaces an error view shown
// earlier.
void SiteReportPreviewPage::refresh() {
    if (isLoading() || isClosed()) return;
    if (!preview_) {
        preview_ = new pdf::PdfPreview(layoutFn(), {.fileName = SiteReportPrinter::documentName(site_)},
                                       pdfPreviewTexts(l10n_), printDialog_, chooser_, stack_);
        stack_->addWidget(preview_);
        stack_->setCurrentWidget(preview_);
        return;
    }
    preview_->setDocumentLayout(layoutFn());
}

// Dropping the watches stops further callbacks into a page that is going away.
void SiteReportPreviewPage::closing() { watcher_.clear(); }

// The page is opened before the wait for its closed signal starts. The site is taken by value, so
// the caller's copy need not outlive the call, and the page is not touched again after the wait.
QCoro::Task<void> showSiteReportPreview(state::ProviderContainer& container, QWidget* anchor, Site site) {
    QPointer<SiteReportPreviewPage> page = new SiteReportPreviewPage(container, anchor, std::move(site));
    page->open();
    co_await qCoro(page.data(), &SiteReportPreviewPage::closed);
}
