#pragma once

#include "core/widgets/app_card.h"
#include "core/widgets/list_page.h"
#include "features/auth/domain/app_user.h"
#include "features/employees/domain/employee.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppL10n;
class AppPill;
class EmptyState;
class PageHeader;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
template <typename T>
class AsyncValueWidget;
namespace ui {
class Switch;
class Text;
}  // namespace ui

namespace employees_screen_detail {

// One employee of the list: avatar, name, e-mail, the account's role, whether
// the employee can sign in and is active, and for managers the actions.
// Tapping it anywhere else opens the employee's hour report.
class EmployeeCard : public AppCard {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const Employee&)> onReport;
        std::function<void(const Employee&)> onInvite;
        std::function<void(const Employee&, bool)> onActive;
        std::function<void(const Employee&)> onEdit;
        std::function<void(const AppUser& account, UserRole role, const QString& label)> onRole;
    };
    struct Viewer {
        bool manager = false;
        bool compact = false;
        std::optional<AppUser> me;
        QList<AppUser> accounts;
    };
    explicit EmployeeCard(Handlers handlers, QWidget* parent = nullptr);

    void setEmployee(const Employee& employee, const Viewer& viewer, const AppL10n& l10n);
    const Employee& employee() const { return employee_; }

    QString avatarLetter() const;
    ui::Text* nameText() const { return name_; }
    ui::Text* emailText() const { return email_; }
    // The pills shown, in order.
    QStringList pillLabels() const;
    QWidget* actions() const { return actions_; }
    QToolButton* roleButton() const { return role_; }
    QMenu* roleMenu() const { return menu_; }
    QToolButton* reportButton() const { return report_; }
    QToolButton* inviteButton() const { return invite_; }
    ui::Switch* activeSwitch() const { return active_; }
    QToolButton* editButton() const { return edit_; }
    // Whether the actions stand below the pills (compact) or beside the name.
    bool actionsBelow() const { return actionsBelow_; }

private:
    void placeActions(bool below);

    Handlers handlers_;
    Employee employee_;
    std::optional<AppUser> account_;
    QWidget* avatar_;
    ui::Text* name_;
    ui::Text* email_;
    QWidget* pills_;
    AppPill* rolePill_;
    AppPill* signInPill_;
    AppPill* inactivePill_;
    QWidget* actions_;
    QToolButton* role_;
    QMenu* menu_;
    QToolButton* report_;
    QToolButton* invite_;
    ui::Switch* active_;
    QToolButton* edit_;
    QVBoxLayout* column_;
    QWidget* topRow_;
    QWidget* belowRow_;
    bool actionsBelow_ = false;
};

}  // namespace employees_screen_detail

// The firm's employees ("/employees"): a search over names and e-mails, one
// card per employee, and for managers adding, editing, switching employees
// on and off, role changes and invitations.
class EmployeesScreen : public ListScreen {
    Q_OBJECT
public:
    using Card = employees_screen_detail::EmployeeCard;

    explicit EmployeesScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QPushButton* addButton() const { return newButton(); }
    // The cards shown, in list order.
    QList<Card*> cards() const;
    AsyncValueWidget<QList<Employee>>* listView() const { return list_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void retext(const AppL10n& l10n);
    Card::Viewer viewer() const;
    void openForm(std::optional<Employee> employee);
    void showMessage(const QString& text);
    QCoro::Task<void> invite(Employee employee);
    QCoro::Task<void> setActive(Employee employee, bool active);
    QCoro::Task<void> changeRole(AppUser account, UserRole role, QString label);

    state::Watcher watcher_;
    AsyncValueWidget<QList<Employee>>* list_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    QPushButton* emptyAdd_ = nullptr;
    QHash<QString, Card*> cardsById_;
    QList<Card*> shown_;

    QList<Employee> employees_;
    QString query_;
    bool manager_ = false;
    bool compact_ = false;
};
