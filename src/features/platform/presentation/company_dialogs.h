#pragma once

#include "core/l10n/app_l10n.h"
#include "features/platform/domain/platform_models.h"
#include "state/async_value.h"
#include "state/container.h"
#include "ui/dialog.h"

#include <QCoro/QCoroTask>

class QLineEdit;
class QPushButton;
class QStackedWidget;
namespace ui {
class Text;
}

// Asks before a firm goes with all its data: what will be lost, and the
// delete button only once the firm's name (its id, shown, when it has none)
// is typed (any case, spaces around it ignored). The dialog deletes the firm
// itself and cannot be closed while it does; a failure shows under the field
// and the dialog stays.
class DeleteCompanyDialog : public ui::AppDialog {
    Q_OBJECT
public:
    DeleteCompanyDialog(QWidget* parent, state::ProviderContainer& container, PlatformCompany firm);

    QLineEdit* nameField() const { return name_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString errorText() const;
    bool busy() const { return busy_; }
    bool matches() const;

    QCoro::Task<void> remove();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateButtons();

    state::ProviderContainer& container_;
    PlatformCompany firm_;
    bool busy_ = false;
    QLineEdit* name_;
    ui::Text* error_;
    QPushButton* cancel_;
    QPushButton* delete_;
};

// True when the firm was deleted; false when the dialog was left otherwise.
QCoro::Task<bool> confirmDeleteCompany(QWidget* parent, state::ProviderContainer& container, PlatformCompany firm);

// One firm in depth: identity, state, six figures, its people and its sites
// by month with their hours. Only reads; asks the service once per opening.
class CompanyDetailDialog : public ui::AppDialog {
    Q_OBJECT
public:
    CompanyDetailDialog(QWidget* parent, state::ProviderContainer& container, QString id);

    // The texts shown (tests): the title or the state's message, pills,
    // figures as "LABEL|value", crew and site rows as "title|subtitle|hours".
    QString message() const;
    QString title() const;
    QStringList pills() const { return pills_; }
    QStringList figures() const { return figures_; }
    QStringList rows() const { return rows_; }
    QStringList sectionTitles() const { return sections_; }
    int figureColumns() const { return columns_; }

    static int columnsFor(int width);

private:
    void display(const state::AsyncValue<std::optional<PlatformCompanyDetail>>& value);
    void showBody(const PlatformCompanyDetail& detail);

    state::Watcher watcher_;
    AppL10n l10n_;
    QStackedWidget* stack_;
    ui::Text* message_;
    QWidget* body_ = nullptr;
    QString title_;
    QStringList pills_, figures_, rows_, sections_;
    int columns_ = 0;
};

// Opens the firm's detail and completes when it closes.
QCoro::Task<void> showCompanyDetail(QWidget* parent, state::ProviderContainer& container, QString id);
