#pragma once

#include "core/l10n/app_l10n.h"
#include "features/columns/domain/custom_column.h"
#include "features/company/domain/company.h"
#include "features/entries/domain/work_entry.h"
#include "features/sites/domain/site.h"
#include "pdf/pdf_preview.h"
#include "state/container.h"
#include "ui/overlay_page.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ErrorView;
class QStackedWidget;

namespace ui {
class Text;
}

// The full-window preview of a site's work log: the site's name above
// "Vorschau" in the title bar, a close button, and below either a progress
// indicator (until the firm's profile and the site's entries are loaded) or
// the work log in the PDF preview with print and share, or the failure of
// the profile or the entries with a retry. Every change of the
// entries, the custom columns, the profile or the language shows it anew.
class SiteReportPreviewPage : public ui::OverlayPage {
    Q_OBJECT
public:
    // Covers `window` (the root window) as an overlay; call open() to show it.
    SiteReportPreviewPage(state::ProviderContainer& container, QWidget* window, Site site,
                          std::shared_ptr<pdf::PrintDialog> printDialog = std::make_shared<pdf::SystemPrintDialog>(),
                          std::shared_ptr<pdf::SaveFileChooser> chooser =
                              std::make_shared<pdf::SystemSaveFileChooser>());

    // One title line "{site} · Vorschau" in place of the name above "Vorschau".
    void showPreviewInTitle();
    QString title() const;

    // The PDF preview once the data is loaded, else null.
    pdf::PdfPreview* preview() const { return preview_; }
    bool isLoading() const;
    // Shown when the profile or the entries failed before they had a value.
    ErrorView* errorView() const { return errorView_; }

protected:
    void closing() override;

private:
    void retext();
    void refresh();
    void showError(std::exception_ptr error);
    pdf::LayoutFn layoutFn() const;

    state::Watcher watcher_;
    Site site_;
    std::shared_ptr<pdf::PrintDialog> printDialog_;
    std::shared_ptr<pdf::SaveFileChooser> chooser_;
    AppL10n l10n_;
    std::optional<Company> company_;
    std::optional<QList<WorkEntry>> entries_;
    QList<CustomColumn> columns_;
    bool previewInTitle_ = false;

    ui::Text* title_ = nullptr;
    ui::Text* subtitle_ = nullptr;
    QWidget* closeButton_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    pdf::PdfPreview* preview_ = nullptr;
    ErrorView* errorView_ = nullptr;
};

// Shows the work log preview of `site` over the window of `anchor` and
// completes when it is closed.
QCoro::Task<void> showSiteReportPreview(state::ProviderContainer& container, QWidget* anchor, Site site);
