#pragma once

#include "core/l10n/app_l10n.h"
#include "features/company/domain/company.h"
#include "features/entries/domain/work_entry.h"
#include "features/sites/domain/site.h"
#include "state/container.h"
#include "ui/overlay_page.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ErrorView;
class QPushButton;
class QStackedWidget;
class QToolButton;
namespace pdf {
class PdfPreview;
}
namespace ui {
class Text;
}

// The row sheet: a full-window page over the root window with the row's
// weekday and date (and the site's name once it has loaded) in its bar,
// "Zeile bearbeiten", and the work log of this one row in the PDF preview
// once the site and the firm's profile have values (a spinner before; the
// failure with a retry when one of them fails first).
class EntrySheetPage : public ui::OverlayPage {
    Q_OBJECT
public:
    EntrySheetPage(state::ProviderContainer& container, QWidget* window, WorkEntry entry, QString siteId,
                   std::function<void()> onEdit);

    QString title() const;
    QString subtitle() const;
    QPushButton* editButton() const { return edit_; }
    QToolButton* closeButton() const { return closeButton_; }
    pdf::PdfPreview* preview() const { return preview_; }
    ErrorView* errorView() const { return errorView_; }
    bool isLoading() const { return !site_ || !company_; }
    // The name the preview prints and shares under: "{site}-{date}.pdf".
    QString documentName() const;

protected:
    void closing() override;

private:
    void retext();
    void refresh();
    void showError(std::exception_ptr error);

    state::Watcher watcher_;
    WorkEntry entry_;
    QString siteId_;
    std::function<void()> onEdit_;
    AppL10n l10n_;
    std::optional<Site> site_;
    std::optional<Company> company_;

    ui::Text* title_;
    ui::Text* subtitle_;
    QToolButton* closeButton_;
    QPushButton* edit_;
    QStackedWidget* stack_;
    pdf::PdfPreview* preview_ = nullptr;
    ErrorView* errorView_ = nullptr;
};

// Opens the row sheet of `entry` over the window of `context` and completes
// when it is closed. "Zeile bearbeiten" closes it and then runs `onEdit`.
QCoro::Task<void> showEntryDetails(state::ProviderContainer& container, QWidget* context, WorkEntry entry,
                                   std::function<void()> onEdit, QString siteId);
