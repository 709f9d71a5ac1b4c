#pragma once

#include "features/auth/domain/app_user.h"
#include "state/container.h"
#include "ui/dialog.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppL10n;
class AppPill;
class AuthField;
class QAction;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SettingsSection;
namespace ui {
class IconView;
class SegmentedButton;
class Text;
}  // namespace ui

namespace accounts_panel_detail {

// The entries of an account's menu, in menu order.
enum class AccountAction { role, approve, block, password, code, remove };

// One account of the firm: role avatar, name (with "Ihr Konto" on one's own),
// e-mail and foreman, role badge, status pill and the menu. On a compact
// window the badge, pill and menu go to a second line.
class AccountRow : public QWidget {
    Q_OBJECT
public:
    explicit AccountRow(std::function<void(AccountRow*, AccountAction)> onAction, QWidget* parent = nullptr);

    void setAccount(const AppUser& account, bool isMine, bool compact, const AppL10n& l10n);
    const AppUser& account() const { return account_; }
    bool isMine() const { return mine_; }

    ui::Text* nameText() const { return name_; }
    ui::Text* detailText() const { return detail_; }
    ui::Text* ownLabel() const { return own_; }
    AppPill* roleBadge() const { return badge_; }
    AppPill* statusPill() const { return status_; }
    QToolButton* menuButton() const { return menuButton_; }
    QMenu* menu() const { return menu_; }
    // The menu's entry for `action`, or none when it is not offered.
    QAction* action(AccountAction action) const { return actions_.value(int(action)); }
    bool trailingBelow() const { return below_; }

private:
    void place(bool below);
    void rebuildMenu(const AppL10n& l10n);

    std::function<void(AccountRow*, AccountAction)> onAction_;
    AppUser account_;
    bool mine_ = false;
    bool below_ = false;
    QWidget* avatar_;
    ui::IconView* avatarIcon_;
    ui::Text* name_;
    ui::Text* own_;
    ui::Text* detail_;
    AppPill* badge_;
    AppPill* status_;
    QToolButton* menuButton_;
    QMenu* menu_;
    QHash<int, QAction*> actions_;
    QString menuKey_;
    QWidget* trailing_;
    QHBoxLayout* top_;
    QWidget* secondLine_;
};

}  // namespace accounts_panel_detail

// The firm's sign-in accounts on the administration page: one row per
// account in the order of the accounts stream, and the add-account dialog.
class AccountsPanel : public QWidget {
    Q_OBJECT
public:
    using Row = accounts_panel_detail::AccountRow;
    using Action = accounts_panel_detail::AccountAction;

    explicit AccountsPanel(state::ProviderContainer& container, QWidget* parent = nullptr);

    SettingsSection* section() const { return section_; }
    QPushButton* addButton() const { return add_; }
    // The rows shown, in list order.
    QList<Row*> rows() const { return shown_; }
    // Runs a menu entry of `row` as if it had been chosen.
    void trigger(Row* row, Action action);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void retext(const AppL10n& l10n);
    void showMessage(const QString& text);
    QString failureText(std::exception_ptr fallback = {}) const;
    QCoro::Task<void> changeRole(QPointer<Row> row, AppUser account);
    QCoro::Task<void> changeStatus(QPointer<Row> row, AppUser account, MembershipStatus status);
    QCoro::Task<void> setPassword(QPointer<Row> row, AppUser account);
    QCoro::Task<void> sendCode(QPointer<Row> row, AppUser account);
    QCoro::Task<void> removeAccount(QPointer<Row> row, AppUser account);

    state::Watcher watcher_;
    SettingsSection* section_;
    QPushButton* add_;
    QVBoxLayout* rowsLayout_;
    QWidget* body_;
    ui::Text* stale_;
    QHash<QString, Row*> rowsById_;
    QList<Row*> shown_;
    QList<AppUser> accounts_;
    bool compact_ = false;
};

// The "add account" dialog: full name, e-mail, temporary password and the
// role (worker or foreman). The fields are checked only on "Speichern"; a
// failure keeps the dialog open with what was typed and tells why in a snack
// bar of the window below. Both buttons are disabled while an account
// operation runs.
class AccountDialog : public ui::AppDialog {
    Q_OBJECT
public:
    AccountDialog(state::ProviderContainer& container, QWidget* parent);

    AuthField* nameField() const { return name_; }
    AuthField* emailField() const { return email_; }
    AuthField* passwordField() const { return password_; }
    ui::SegmentedButton* roleChoice() const { return role_; }
    UserRole chosenRole() const;
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

    void submit();

private:
    void retext(const AppL10n& l10n);
    void updateBusy();
    static QCoro::Task<void> run(QPointer<AccountDialog> self, QPointer<QWidget> host,
                                 state::ProviderContainer* container, QString email, QString name, QString password,
                                 UserRole role);

    state::Watcher watcher_;
    QPointer<QWidget> host_;
    bool busy_ = false;
    AuthField* name_;
    AuthField* email_;
    AuthField* password_;
    ui::SegmentedButton* role_;
    QPushButton* cancel_;
    QPushButton* save_;
};

// Opens the add-account dialog over `parent`'s window; completes when it closes.
QCoro::Task<void> showAccountDialog(state::ProviderContainer& container, QWidget* parent);

// The set-password dialog: one hidden field; Enter or "Speichern" answer the
// typed text, "Abbrechen" (or closing it) none.
class PasswordDialog : public ui::AppDialog {
    Q_OBJECT
public:
    PasswordDialog(const AppL10n& l10n, QWidget* parent);
    AuthField* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    AuthField* field_;
    QPushButton* cancel_;
    QPushButton* save_;
};
