#pragma once

#include "features/employees/domain/employee.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class AppL10n;
class AuthField;
class QPushButton;
namespace ui {
class ModalSheet;
class Switch;
class Text;
}  // namespace ui

// Opens the employee form in a bottom sheet of `anchor`'s window: a new
// employee (optionally with a sign-in account and a temporary password)
// when no employee is given, else that employee to edit or delete.
// Completes when the sheet has closed.
QCoro::Task<void> showEmployeeFormSheet(state::ProviderContainer& container, QWidget* anchor,
                                        std::optional<Employee> employee = std::nullopt);

// The form inside the sheet. A failed save keeps the sheet open with what
// was typed and shows the failure's message; a failed delete shows the
// generic error text.
class EmployeeForm : public QWidget {
    Q_OBJECT
public:
    EmployeeForm(state::ProviderContainer& container, ui::ModalSheet* sheet, std::optional<Employee> employee,
                 QWidget* parent = nullptr);

    bool isEditing() const { return employee_.has_value(); }
    ui::Text* title() const { return title_; }
    AuthField* nameField() const { return name_; }
    AuthField* emailField() const { return email_; }
    ui::Switch* passwordSwitch() const { return passwordSwitch_; }  // null when editing
    AuthField* passwordField() const { return password_; }          // null when editing
    QPushButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }           // null for a new employee
    bool busy() const { return busy_; }

    QCoro::Task<void> submit();
    QCoro::Task<void> remove();

private:
    void retext(const AppL10n& l10n);
    void setBusy(bool busy);
    bool validate();
    void showMessage(const QString& text);

    state::Watcher watcher_;
    ui::ModalSheet* sheet_;
    std::optional<Employee> employee_;
    ui::Text* title_;
    AuthField* name_;
    AuthField* email_;
    QWidget* passwordRow_ = nullptr;
    ui::Text* passwordLabel_ = nullptr;
    ui::Switch* passwordSwitch_ = nullptr;
    AuthField* password_ = nullptr;
    QPushButton* save_;
    QPushButton* delete_ = nullptr;
    bool busy_ = false;
};
