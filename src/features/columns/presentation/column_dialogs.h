#pragma once

#include "features/columns/domain/custom_column.h"
#include "state/container.h"
#include "ui/dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QPushButton;
namespace ui {
class SegmentedButton;
class Text;
}  // namespace ui

// The dialog that adds a custom column (without a column) or changes the
// label and type of one. "Speichern" trims the label; an empty label is
// ignored. A failed save keeps the dialog open with what was typed and says
// so inside it. Both actions are disabled while any column operation runs.
class ColumnDialog : public ui::AppDialog {
    Q_OBJECT
public:
    ColumnDialog(state::ProviderContainer& container, QWidget* parent, std::optional<CustomColumn> column = std::nullopt);

    QLineEdit* labelField() const { return label_; }
    ui::SegmentedButton* typeChoice() const { return type_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The failure line; hidden unless the last save failed.
    ui::Text* errorText() const { return error_; }
    CustomColumnType chosenType() const;

    void submit();

private:
    void retext();
    void updateBusy();
    void failed();
    static QCoro::Task<void> run(QPointer<ColumnDialog> self, state::ProviderContainer* container,
                                 std::optional<CustomColumn> column, QString label, CustomColumnType type);

    state::Watcher watcher_;
    std::optional<CustomColumn> column_;
    bool busy_ = false;
    QLineEdit* label_;
    ui::Text* fieldLabel_;
    ui::SegmentedButton* type_;
    ui::Text* error_;
    QPushButton* cancel_;
    QPushButton* save_;
};

// Opens the column dialog over `parent`'s window and completes when it closes.
QCoro::Task<void> showColumnDialog(state::ProviderContainer& container, QWidget* parent,
                                   std::optional<CustomColumn> column = std::nullopt);

// Asks whether to delete the column (its label as the question) and deletes
// it on yes. A failed delete shows the generic error text in a snack bar.
QCoro::Task<void> confirmDeleteColumn(state::ProviderContainer& container, QWidget* parent, CustomColumn column);
