/*
 * Shows one work entry as a PDF preview in a page over the window. The constructor builds the bar
 * and a stack that starts with a spinner, then watches the texts, the site, the company and the
 * custom columns. Their callbacks store what they need and call refresh(), which does nothing
 * until both site and company are there; the first complete refresh creates the preview and later
 * ones give it a new layout. A site or company that fails before it has a value brings up an error
 * view, whose retry asks for it again.
 */
#include "features/sites/presentation/entry_sheet.h"

#include "core/l10n/providers.h"
#include "core/utils/date_format.h"
#include "core/widgets/error_view.h"
#include "features/columns/data/providers.h"
#include "features/company/data/providers.h"
#include "features/print/pdf_preview_texts.h"
#include "features/print/print_dialog_provider.h"
#include "features/print/site_report_printer.h"
#include "features/sites/data/providers.h"
#include "pdf/pdf_preview.h"
#include "ui/buttons.h"
#include "ui/progress.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EntrySheetPage::EntrySheetPage(state::ProviderContainer& container, QWidget* window, WorkEntry entry, QString siteId,
                               std::function<void()> onEdit)
    : ui::OverlayPage(window),
      watcher_(container),
      entry_(std::move(entry)),
      siteId_(std::move(siteId)),
      onEdit_(std::move(onEdit)),
      l10n_(container.read(appL10nProvider)) {
    setObjectName(u"entrySheetPage"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 8, 16, 8);
    barLayout->setSpacing(8);
    closeButton_ = ui::makeIconButton(u"close"_s, QString(), bar);
    connect(closeButton_, &QToolButton::clicked, this, &EntrySheetPage::close);
    barLayout->addWidget(closeButton_);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    title_ = new ui::Text(QString(), ui::TextRole::titleLarge, bar);
    title_->setElide(true);
    subtitle_ = new ui::Text(QString(), ui::TextRole::labelSmall, bar);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subtitle_->setElide(true);
    // Hidden until the site is known, so no empty line stands under the title.
    subtitle_->hide();
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    barLayout->addLayout(titles, 1);
    edit_ = ui::makeButton(ui::ButtonVariant::text, QString(), u"edit"_s, 18, bar);
    connect(edit_, &QPushButton::clicked, this, [this] {
        // Close first, then edit: the edit leaves the page under the sheet.
        auto edit = onEdit_;
        // The copy taken above keeps the callback usable even if closing ends the page that owns
        // onEdit_.
        close();
        if (edit) edit();
    });
    barLayout->addWidget(edit_);
    layout->addWidget(bar);

    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ui::CircularProgress(36, 3, loading), 0, Qt::AlignCenter);
    // The spinner is added first and so has index 0, which the retry in showError() relies on.
    stack_->addWidget(loading);
    layout->addWidget(stack_, 1);

    // The watches come after all widgets are made, because their callbacks set texts and switch
    // the stack.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        retext();
        refresh();
    });
    // A source that fails before it has a value shows the failure with a
    // retry instead of a spinner for ever.
    watcher_.watch(siteStreamProvider(siteId_), [this](const state::AsyncValue<std::optional<Site>>& v) {
        if (!v.hasValue()) {
            if (v.hasError()) showError(v.error());
            return;
        }
        // An answer of none leaves site_ as it is, so a site deleted while the sheet is open keeps
        // its name and its log here.
        if (const auto site = v.requireValue()) site_ = *site;
        retext();
        refresh();
    });
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& v) {
        if (!v.hasValue()) {
            if (v.hasError()) showError(v.error());
            return;
        }
        company_ = v.requireValue();
        refresh();
    });
    // The value is ignored because refresh() reads the columns itself and takes an empty list
    // while there are none; columns therefore never hold the preview back.
    watcher_.watch(customColumnsStreamProvider, [this](const state::AsyncValue<QList<CustomColumn>>&) { refresh(); });
}

QString EntrySheetPage::title() const { return title_->sourceText(); }
// isHidden() tells whether the label itself was hidden; isVisible() would also be false while the
// page is not on screen.
QString EntrySheetPage::subtitle() const { return subtitle_->isHidden() ? QString() : subtitle_->sourceText(); }

QString EntrySheetPage::documentName() const {
    return (site_ ? site_->name : QString()) + u"-"_s + formatShortDate(l10n_, entry_.date) + u".pdf"_s;
}

// Sets all texts again from l10n_, entry_ and site_, so it has to run after the language or the
// site changes.
void EntrySheetPage::retext() {
    title_->setText(weekdayName(l10n_, entry_.date) + u", "_s + formatShortDate(l10n_, entry_.date));
    subtitle_->setText(site_ ? site_->name : QString());
    subtitle_->setVisible(site_.has_value());
    const QString edit = l10n_.pick(u"Zeile bearbeiten"_s, u"Edit row"_s, u"Ndrysho rreshtin"_s);
    edit_->setText(edit);
    edit_->setAccessibleName(edit);
    closeButton_->setToolTip(l10n_.pick(u"Schließen"_s, u"Close"_s, u"Mbyll"_s));
    closeButton_->setAccessibleName(closeButton_->toolTip());
    if (preview_) preview_->setTexts(pdfPreviewTexts(l10n_));
}

// Once there is a preview it stays, and a later failure does not replace it. The error view is
// made on the first failure and given the new error on the next.
void EntrySheetPage::showError(std::exception_ptr error) {
    if (isClosed() || preview_) return;
    if (!errorView_) {
        errorView_ = new ErrorView(watcher_.container(), error, [this] {
            auto& c = watcher_.container();
            // Only a source that still lacks a value is asked again; one that has already
            // delivered is left alone. The spinner then returns until the next value or failure.
            if (!site_) c.invalidate(siteStreamProvider(siteId_));
            if (!company_) c.invalidate(companyStreamProvider);
            stack_->setCurrentIndex(0);
        }, stack_);
        stack_->addWidget(errorView_);
    } else {
        errorView_->setError(error);
    }
    stack_->setCurrentWidget(errorView_);
}

void EntrySheetPage::refresh() {
    // This check is what makes it valid to dereference company_ and site_ below.
    if (isLoading() || isClosed()) return;
    auto& c = watcher_.container();
    const SiteReportPrinter printer = c.read(siteReportPrinterProvider);
    // The input holds copies of all the report needs, with this entry as its only row. The layout
    // function therefore never reaches back into the page and can run again for another page
    // format.
    SiteReportPrinter::Input input{c.read(customColumnsStreamProvider).valueOr({}), *company_, {entry_}, l10n_,
                                   l10n_.localeName(), *site_};
    pdf::LayoutFn layout = [printer, input = std::move(input)](const pdf::PageFormat& format) {
        return printer.layout(input, format);
    };
    if (!preview_) {
        preview_ = new pdf::PdfPreview(std::move(layout), {.fileName = documentName()}, pdfPreviewTexts(l10n_),
                                       c.read(printDialogProvider), std::make_shared<pdf::SystemSaveFileChooser>(),
                                       stack_);
        stack_->addWidget(preview_);
        // Takes the place of the spinner, or of the error view when a retry has succeeded.
        stack_->setCurrentWidget(preview_);
        return;
    }
    // The same preview widget is kept and only its layout function is swapped, so the stack never
    // holds a second one.
    preview_->setDocumentLayout(std::move(layout));
}

// Ends the watches, so that no later change of a provider calls back into a page that is closing.
void EntrySheetPage::closing() { watcher_.clear(); }

QCoro::Task<void> showEntryDetails(state::ProviderContainer& container, QWidget* context, WorkEntry entry,
                                   std::function<void()> onEdit, QString siteId) {
    QPointer<EntrySheetPage> page =
        new EntrySheetPage(container, context, std::move(entry), std::move(siteId), std::move(onEdit));
    page->open();
    // Suspends until the page emits closed(), which is what completes the task for the caller.
    co_await qCoro(page.data(), &EntrySheetPage::closed);
}
