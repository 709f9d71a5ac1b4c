/*
 * Lists the accounts in a settings section and carries out what an administrator picks from a
 * row's menu. The watched list lands in accounts_, and render() matches it to one AccountRow per
 * account id. A row reports a menu choice to trigger(), which starts a coroutine for it; most of
 * these go through the shared admin controller, whose state then supplies the error text for a
 * snack bar. Rows and dialogs can disappear during a wait, so the coroutines hold them by QPointer
 * and check before touching them. The dialogs at the end ask for a new account or a new password.
 */
#include "features/admin/presentation/accounts_panel.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/responsive.h"
#include "core/utils/validators.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/avatar.h"
#include "core/widgets/confirm_dialog.h"
#include "features/admin/presentation/admin_controller.h"
#include "features/admin/presentation/stale_list_notice.h"
#include "features/auth/data/providers.h"
#include "features/auth/presentation/auth_error_message.h"
#include "features/auth/presentation/auth_field.h"
#include "features/employees/presentation/employee_error_message.h"
#include "features/settings/presentation/settings_section.h"
#include "log/developer_log.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// pick() takes the German, English and Albanian wording, in that order. The worker case leaves the
// switch and shares the last return, which also covers a value outside the enum.
QString roleText(const AppL10n& l, UserRole role) {
    switch (role) {
    case UserRole::admin: return l.pick(u"Administrator"_s, u"Admin"_s, u"Administrator"_s);
    case UserRole::foreman: return l.pick(u"Vorarbeiter"_s, u"Foreman"_s, u"Kryepunëtor"_s);
    case UserRole::worker: break;
    }
    return l.pick(u"Mitarbeiter"_s, u"Worker"_s, u"Punëtor"_s);
}

QString roleIcon(UserRole role) {
    switch (role) {
    case UserRole::admin: return u"shield"_s;
    case UserRole::foreman: return u"engineering"_s;
    case UserRole::worker: break;
    }
    return u"person"_s;
}

QString savedText(const AppL10n& l) { return l.pick(u"Gespeichert"_s, u"Saved"_s, u"U ruajt"_s); }

// The avatar behind the role icon: the secondary container for an
// administrator, the neutral surface for everybody else.
Avatar::Tone roleTone(UserRole role) {
    if (role == UserRole::admin)
        return {.fill = ui::ColorRole::secondaryContainer,
                .ink = ui::ColorRole::onSecondaryContainer,
                .fillFallback = ui::ColorRole::secondary};
    return {.fill = ui::ColorRole::surfaceContainerHigh,
            .ink = ui::ColorRole::onSurfaceVariant,
            .fillFallback = ui::ColorRole::surface};
}

}  // namespace

namespace accounts_panel_detail {

// Builds the widgets once and leaves the texts empty; setAccount fills them and can be called
// again for each change. The row's actions reach the panel only through `onAction`.
AccountRow::AccountRow(std::function<void(AccountRow*, AccountAction)> onAction, QWidget* parent)
    : QWidget(parent), onAction_(std::move(onAction)) {
    setObjectName(u"accountRow"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(6);

    top_ = new QHBoxLayout;
    top_->setSpacing(14);
    auto* avatar = new Avatar({.tone = roleTone(UserRole::worker), .icon = u"person"_s}, this);
    // setAccount casts avatar_ back to Avatar, so this field has to hold one.
    avatar_ = avatar;
    avatarIcon_ = avatar->iconView();
    top_->addWidget(avatar_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    name_ = new ui::Text({}, ui::TextRole::titleSmall, this);
    name_->setObjectName(u"accountName"_s);
    name_->setElide(true);
    // The name has no stretch and the spacer behind the two labels takes the rest, which keeps the
    // mark for one's own account right beside the name.
    nameLine->addWidget(name_, 0);
    own_ = new ui::Text({}, ui::TextRole::labelSmall, this);
    own_->setObjectName(u"ownAccount"_s);
    own_->setColorRole(ui::ColorRole::secondary);
    nameLine->addWidget(own_, 0, Qt::AlignVCenter);
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    detail_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    detail_->setObjectName(u"accountDetail"_s);
    detail_->setColorRole(ui::ColorRole::onSurfaceVariant);
    detail_->setElide(true);
    texts->addWidget(detail_);
    top_->addLayout(texts, 1);

    // Badge, status pill and menu button share one widget, so that place() can move them between
    // the lines in one step.
    trailing_ = new QWidget(this);
    auto* trailing = new QHBoxLayout(trailing_);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(8);
    badge_ = new AppPill({}, trailing_);
    badge_->setObjectName(u"roleBadge"_s);
    status_ = new AppPill({}, trailing_);
    status_->setObjectName(u"statusPill"_s);
    menuButton_ = ui::makeIconButton(u"more_vert"_s, {}, trailing_);
    menuButton_->setObjectName(u"accountMenu"_s);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    // Hides the arrow a tool button draws when it has a menu.
    menuButton_->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    menu_ = new QMenu(menuButton_);
    menuButton_->setMenu(menu_);
    trailing->addWidget(badge_, 0, Qt::AlignVCenter);
    trailing->addWidget(status_, 0, Qt::AlignVCenter);
    trailing->addWidget(menuButton_, 0, Qt::AlignVCenter);
    top_->addWidget(trailing_, 0, Qt::AlignVCenter);
    column->addLayout(top_);

    secondLine_ = new QWidget(this);
    auto* second = new QHBoxLayout(secondLine_);
    second->setContentsMargins(0, 0, 0, 0);
    // Pushes the trailing widget to the right edge when place() puts it on this line.
    second->addStretch(1);
    secondLine_->hide();
    column->addWidget(secondLine_);
}

// Brings the whole row in line with `account`. It also stores the account and whether it is the
// user's own, which rebuildMenu and the panel's trigger() read back later.
void AccountRow::setAccount(const AppUser& account, bool isMine, bool compact, const AppL10n& l) {
    account_ = account;
    mine_ = isMine;
    auto* avatar = static_cast<Avatar*>(avatar_);
    avatar->setIcon(roleIcon(account.role));
    avatar->setTone(roleTone(account.role));
    name_->setText(account.fullName);
    own_->setText(l.pick(u"Ihr Konto"_s, u"Your account"_s, u"Llogaria juaj"_s));
    own_->setVisible(isMine);
    QString detail = account.email;
    // The foreman is added only when there is a name that is not empty, so the separator never
    // ends the line. The result reads like "email · With name".
    if (account.foremanDisplayName && !account.foremanDisplayName->isEmpty())
        detail += u" · "_s + l.pick(u"Bei "_s, u"With "_s, u"Te "_s) + *account.foremanDisplayName;
    detail_->setText(detail);
    badge_->setLabel(roleText(l, account.role));
    switch (account.status) {
    case MembershipStatus::pending:
        status_->setLabel(l.pick(u"Wartet"_s, u"Waiting"_s, u"Në pritje"_s));
        status_->setTone(PillTone::accent);
        break;
    case MembershipStatus::blocked:
        status_->setLabel(l.pick(u"Gesperrt"_s, u"Blocked"_s, u"Bllokuar"_s));
        status_->setTone(PillTone::danger);
        break;
    // No label or tone is needed here, as the pill is hidden for an active account just below.
    case MembershipStatus::active: break;
    }
    status_->setVisible(!account.isActive());
    menuButton_->setAccessibleName(account.fullName);

    // The menu follows the account: which entries show and which can be
    // chosen. It is rebuilt only when they change, so an open menu stays.
    const QString key = QStringList{roleName(account.role), statusName(account.status), isMine ? u"me"_s : u"other"_s,
                                    l.localeName()}
                            .join(u'|');
    // The key holds what the entries depend on: role, status, own or not, and language. An entry
    // that comes to depend on something else needs that in the key too, or it would go stale. A
    // changed name keeps the menu as it is, and its actions still work on the new data, because
    // they pass the row and trigger() asks it for the current account.
    if (key != menuKey_) {
        menuKey_ = key;
        rebuildMenu(l);
    }
    place(compact);
}

void AccountRow::rebuildMenu(const AppL10n& l) {
    const AppUser& account = account_;
    const bool isMine = mine_;
    // Clearing the menu deletes the actions it owns, so the pointers in actions_ have to go at the
    // same time.
    menu_->clear();
    actions_.clear();
    // Adds one entry, records it under its action and returns it, so that the caller can disable
    // it.
    auto add = [&](AccountAction what, const QString& icon, ui::ColorRole role, const QString& text) {
        QAction* a = menu_->addAction(ui::symbolIcon(icon, role), text);
        connect(a, &QAction::triggered, this, [this, what] {
            if (onAction_) onAction_(this, what);
        });
        actions_.insert(int(what), a);
        return a;
    };
    const auto plain = ui::ColorRole::onSurfaceVariant;
    // Anyone who is not a foreman, an administrator included, is offered the foreman role.
    // changeRole makes the same isForeman() test, and the two must agree for the entry to do what
    // it says. For one's own account the entry is shown but disabled.
    add(AccountAction::role, account.isForeman() ? u"person"_s : u"engineering"_s, plain,
        account.isForeman() ? l.pick(u"Zum Mitarbeiter machen"_s, u"Make worker"_s, u"Bëje punëtor"_s)
                            : l.pick(u"Zum Vorarbeiter machen"_s, u"Make foreman"_s, u"Bëje kryepunëtor"_s))
        ->setEnabled(!isMine);
    // Somebody else's account gets either this entry or the block entry below, never both. Unblock
    // and Approve are the same action: both set the status to active, and only icon and text
    // differ.
    if (!isMine && !account.isActive())
        add(AccountAction::approve, account.status == MembershipStatus::blocked ? u"lock_open"_s : u"check_circle"_s,
            plain,
            account.status == MembershipStatus::blocked ? l.pick(u"Entsperren"_s, u"Unblock"_s, u"Zhblloko"_s)
                                                        : l.pick(u"Freigeben"_s, u"Approve"_s, u"Aprovo"_s));
    if (!isMine && account.isActive()) add(AccountAction::block, u"block"_s, plain, l.pick(u"Sperren"_s, u"Block"_s, u"Blloko"_s));
    add(AccountAction::password, u"password"_s, plain,
        l.pick(u"Passwort setzen"_s, u"Set password"_s, u"Vendos fjalëkalimin"_s));
    add(AccountAction::code, u"pin"_s, plain,
        l.pick(u"Anmeldecode senden"_s, u"Send sign-in code"_s, u"Dërgo kodin e kyçjes"_s));
    add(AccountAction::remove, u"delete"_s, ui::ColorRole::error,
        l.pick(u"Konto löschen"_s, u"Delete account"_s, u"Fshi llogarinë"_s))
        ->setEnabled(!isMine);
}

// Moves the trailing widget to the second line (`below`) or back beside the texts. It runs on
// every setAccount, so it returns early when nothing moves.
void AccountRow::place(bool below) {
    QWidget* host = below ? secondLine_ : this;
    // Compares the real parent as well as the flag, so a flag that does not match the layout
    // cannot skip the move.
    if (below == below_ && trailing_->parentWidget() == host) return;
    below_ = below;
    if (below) {
        top_->removeWidget(trailing_);
        trailing_->setParent(secondLine_);
        static_cast<QHBoxLayout*>(secondLine_->layout())->addWidget(trailing_, 0, Qt::AlignVCenter);
    } else {
        secondLine_->layout()->removeWidget(trailing_);
        trailing_->setParent(this);
        top_->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
    // setParent hides a widget, so it has to be shown again after each move.
    trailing_->show();
    secondLine_->setVisible(below);
}

}  // namespace accounts_panel_detail

using accounts_panel_detail::AccountAction;
using accounts_panel_detail::AccountRow;

// The widgets come first and the watches last: a watch runs its callback at once, and those
// callbacks use the section, the button, the notice and the rows layout.
AccountsPanel::AccountsPanel(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    setObjectName(u"accountsPanel"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(0);
    stale_ = new ui::Text({}, ui::TextRole::bodySmall, body_);
    stale_->setObjectName(u"accountsStale"_s);
    stale_->setColorRole(ui::ColorRole::error);
    stale_->setWordWrap(true);
    stale_->hide();
    column->addWidget(stale_);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(0);
    column->addLayout(rowsLayout_);
    add_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"add"_s, 18);
    add_->setObjectName(u"addAccount"_s);
    connect(add_, &QPushButton::clicked, this, [this] {
        async::spawn(showAccountDialog(watcher_.container(), this), u"the account dialog failed"_s, u"admin"_s);
    });
    section_ = new SettingsSection({.icon = u"key"_s, .action = add_, .child = body_}, this);
    outer->addWidget(section_);

    // Keeps the controller in use while the panel shows, so that the outcome
    // of its operations is kept in its state.
    watcher_.watch(adminControllerProvider, [](const AdminController::Status&) {});
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    // Another signed-in user changes which row counts as one's own, and with it the mark and the
    // menu entries.
    watcher_.watch(currentUserProvider, [this](const std::optional<AppUser>&) { render(); });
    watcher_.watch(accountsStreamProvider, [this](const state::AsyncValue<QList<AppUser>>& value) {
        // A reload and a failed fetch keep the rows there were; a failure
        // says that they may be out of date.
        accounts_ = value.valueOr({});
        // Independent of the rows: after a failed reload the old rows and the notice show
        // together, after a failed first load the notice stands alone.
        stale_->setVisible(value.hasError());
        render();
    });
}

// Renders only when the width crosses the compact limit, not at each step of a resize. compact_ is
// kept for the renders that a change of data or language starts.
void AccountsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool compact = ResponsiveContext::isCompact(this);
    if (compact != compact_) {
        compact_ = compact;
        render();
    }
}

// Matches the rows to accounts_ and reuses the row of an id that is already there, so an open menu
// or a running action on it survives a refresh. Rows are moved, added and removed only where the
// list differs.
void AccountsPanel::render() {
    if (!rowsLayout_) return;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    const auto me = watcher_.read(currentUserProvider);
    QSet<QString> present;
    QList<AccountRow*> shown;
    for (const AppUser& account : accounts_) {
        // The first entry of a repeated id wins. A second pass over the same row would move it
        // again and put the positions below out of step.
        if (present.contains(account.id)) continue;
        present.insert(account.id);
        AccountRow* row = rowsById_.value(account.id);
        if (!row) {
            row = new AccountRow([this](AccountRow* r, AccountAction a) { trigger(r, a); }, body_);
            rowsById_.insert(account.id, row);
        }
        // With nobody signed in, no row counts as one's own.
        row->setAccount(account, me && me->id == account.id, compact_, l10n);
        const int at = int(shown.size());
        // A new row has index -1 and is always inserted. With rows A, B, C and the list C, A, B,
        // only C moves: once it is at 0, A and B already stand at 1 and 2. Rows without an account
        // are pushed behind the ones placed here until the loop below removes them.
        if (rowsLayout_->indexOf(row) != at) {
            rowsLayout_->removeWidget(row);
            rowsLayout_->insertWidget(at, row);
        }
        row->show();
        shown << row;
    }
    // Drops the rows whose account is gone. The row is hidden at once but deleted later, when
    // control is back in the event loop; from then on the QPointers held by waiting coroutines
    // read as null. erase() returns the next entry, so the iterator is not advanced there.
    for (auto it = rowsById_.begin(); it != rowsById_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        rowsLayout_->removeWidget(it.value());
        it.value()->hide();
        it.value()->deleteLater();
        it = rowsById_.erase(it);
    }
    shown_ = shown;
}

void AccountsPanel::retext(const AppL10n& l) {
    section_->setTitle(l.pick(u"Konten"_s, u"Accounts"_s, u"Llogaritë"_s));
    section_->setSubtitle(l.pick(u"Wer sich anmelden kann und mit welcher Rolle."_s,
                                 u"Who can sign in, and with which role."_s,
                                 u"Kush mund të kyçet dhe me çfarë roli."_s));
    add_->setText(l.pick(u"Konto hinzufügen"_s, u"Add account"_s, u"Shto llogari"_s));
    add_->setAccessibleName(add_->text());
    stale_->setText(staleListText(l));
    // Hands the new language to the rows, whose menus are rebuilt because the language is part of
    // their key.
    render();
}

void AccountsPanel::showMessage(const QString& text) {
    // The new message replaces one that is still showing.
    ui::hideSnackBars(this);
    ui::showSnackBar(this, text);
}

// Prefers the error in the admin controller's state, then `fallback`, and otherwise returns an
// empty string. Callers have to handle the empty case: changeRole and removeAccount then stay
// silent, setPassword shows the generic message.
QString AccountsPanel::failureText(std::exception_ptr fallback) const {
    const auto state = watcher_.container().read(adminControllerProvider);
    const AppL10n l10n = watcher_.container().read(appL10nProvider);
    if (state.hasError()) return authErrorMessage(l10n, state.error());
    return fallback ? authErrorMessage(l10n, fallback) : QString();
}

void AccountsPanel::trigger(AccountRow* row, AccountAction action) {
    if (!row) return;
    // One's own role and account cannot be changed here.
    if (row->isMine() && (action == AccountAction::role || action == AccountAction::remove)) return;
    // A copy, so the operation keeps the account as it was when the entry was chosen, even if the
    // list is fetched again during a wait. The coroutines take it by value because they outlive
    // this call.
    const AppUser account = row->account();
    QPointer<AccountRow> alive = row;
    switch (action) {
    case AccountAction::role:
        async::spawn(changeRole(alive, account), u"changing a role failed"_s, u"admin"_s);
        break;
    case AccountAction::approve:
        async::spawn(changeStatus(alive, account, MembershipStatus::active), u"approving an account failed"_s,
                     u"admin"_s);
        break;
    case AccountAction::block:
        async::spawn(changeStatus(alive, account, MembershipStatus::blocked), u"blocking an account failed"_s,
                     u"admin"_s);
        break;
    case AccountAction::password:
        async::spawn(setPassword(alive, account), u"setting a password failed"_s, u"admin"_s);
        break;
    case AccountAction::code:
        async::spawn(sendCode(alive, account), u"sending a sign-in code failed"_s, u"admin"_s);
        break;
    case AccountAction::remove:
        async::spawn(removeAccount(alive, account), u"deleting an account failed"_s, u"admin"_s);
        break;
    }
}

// Nothing of the panel is touched after a wait unless its row still shows
// (a row lives inside the panel).

QCoro::Task<void> AccountsPanel::changeRole(QPointer<AccountRow> row, AppUser account) {
    // Taken before the first wait: afterwards the panel, and watcher_ with it, may be gone. The
    // other coroutines below do the same.
    auto& container = watcher_.container();
    const UserRole target = account.isForeman() ? UserRole::worker : UserRole::foreman;
    auto updating = container.read(adminControllerProvider.notifier()).updateRole(account.id, target);
    const bool ok = co_await std::move(updating);
    // Comes before the check of the row, as the list has to be fetched again even when this row is
    // no longer there. Only the container is touched.
    if (ok) {
        // The role goes through a remote procedure, which refreshes no list by itself.
        container.invalidate(accountsStreamProvider);
        co_return;
    }
    if (!row) co_return;
    if (const QString text = failureText(); !text.isEmpty()) showMessage(text);
}

// Calls the repository directly instead of the admin controller, so the controller's state knows
// nothing of a failure and the exception is caught here. It is logged in any case; the message
// needs the row to be there still. Success shows no message.
QCoro::Task<void> AccountsPanel::changeStatus(QPointer<AccountRow> row, AppUser account, MembershipStatus status) {
    auto& container = watcher_.container();
    const auto repo = container.read(authRepositoryProvider);
    std::exception_ptr failure;
    try {
        auto setting = repo->setStatus(account.id, status);
        co_await std::move(setting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    devlog::write(u"changing an account's status failed"_s, u"admin"_s, failure);
    if (row) showMessage(genericErrorMessage(container.read(appL10nProvider)));
}

// Asks for the password in a dialog, checks it after the dialog has closed and only then stores
// it. A password that fails the check ends the action with a message, and the user has to open the
// dialog again.
QCoro::Task<void> AccountsPanel::setPassword(QPointer<AccountRow> row, AppUser account) {
    auto& container = watcher_.container();
    const AppL10n l10n = container.read(appL10nProvider);
    // The window owns the dialog and may be destroyed during the wait, hence the QPointer.
    QPointer<PasswordDialog> dialog = new PasswordDialog(l10n, window());
    dialog->field()->edit()->setFocus(Qt::OtherFocusReason);
    auto asking = ui::openAndWait(dialog.data());
    const int answer = co_await std::move(asking);
    // Read before deleteLater, while the field still exists. If the dialog is gone the text is
    // empty.
    const QString text = dialog ? dialog->field()->text() : QString();
    if (dialog) dialog->deleteLater();
    if (answer != QDialog::Accepted || !row) co_return;
    // Read again, as the language may have changed while the dialog was open.
    const AppL10n now = container.read(appL10nProvider);
    if (const auto problem = Validators(now).password(text)) {
        showMessage(*problem);
        co_return;
    }
    auto setting = container.read(adminControllerProvider.notifier()).setPassword(account.id, text);
    const bool ok = co_await std::move(setting);
    if (!row) co_return;
    // Three outcomes: the saved text, the controller's error text, or the generic message when the
    // controller has none.
    const QString failure = ok ? QString() : failureText();
    showMessage(ok ? savedText(container.read(appL10nProvider))
                   : (failure.isEmpty() ? genericErrorMessage(container.read(appL10nProvider)) : failure));
}

QCoro::Task<void> AccountsPanel::sendCode(QPointer<AccountRow> row, AppUser account) {
    auto& container = watcher_.container();
    auto sending = container.read(adminControllerProvider.notifier()).sendSignInCode(account.email);
    const std::optional<SignInCode> code = co_await std::move(sending);
    if (!row) co_return;
    const AppL10n l = container.read(appL10nProvider);
    // No code means that it failed; the generic message is shown without asking the controller's
    // state for a reason.
    if (!code) {
        showMessage(genericErrorMessage(l));
        co_return;
    }
    showMessage(l.pick(u"Code für "_s, u"Code for "_s, u"Kodi për "_s) + account.email + u": "_s + code->code);
}

// Asks first and deletes only after a yes, provided the row is still there. The language is read
// before the question; failureText reads the current one for a later error.
QCoro::Task<void> AccountsPanel::removeAccount(QPointer<AccountRow> row, AppUser account) {
    auto& container = watcher_.container();
    const AppL10n l = container.read(appL10nProvider);
    auto asking = askConfirmation(this, l, l.pick(u"Konto löschen"_s, u"Delete account"_s, u"Fshi llogarinë"_s),
                                  l.pick(u"Diesem Konto den Zugang entziehen?"_s, u"Revoke access for this account?"_s,
                                         u"T'i hiqet qasja kësaj llogarie?"_s),
                                  l.pick(u"Löschen"_s, u"Delete"_s, u"Fshi"_s), true);
    const bool yes = co_await std::move(asking);
    if (!yes || !row) co_return;
    auto removing = container.read(adminControllerProvider.notifier()).deleteAccount(account.id);
    const bool ok = co_await std::move(removing);
    // Success shows no message, and a row that is gone ends the action before the panel is
    // touched.
    if (ok || !row) co_return;
    if (const QString text = failureText(); !text.isEmpty()) showMessage(text);
}

// ------------------------------------------------------------------ dialogs

AccountDialog::AccountDialog(state::ProviderContainer& container, QWidget* parent)
    : ui::AppDialog(parent ? parent->window() : nullptr), watcher_(container), host_(parent) {
    // The dialog belongs to the top-level window, while host_ remembers the widget that opened it,
    // where run() later shows an error.
    setObjectName(u"accountDialog"_s);
    auto* form = new QWidget(this);
    form->setFixedWidth(380);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    name_ = new AuthField({.icon = u"person"_s, .capitalizeWords = true}, form);
    email_ = new AuthField({.icon = u"mail"_s}, form);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    password_ = new AuthField({.icon = u"lock"_s, .password = true}, form);
    // The order matters: chosenRole and retext take segment 0 as worker and segment 1 as foreman.
    // An administrator cannot be created here.
    role_ = new ui::SegmentedButton({{QString(), u"person"_s}, {QString(), u"engineering"_s}}, form);
    role_->setShowCheckmark(false);
    role_->setSelected(0);
    for (QWidget* w : std::initializer_list<QWidget*>{name_, email_, password_}) column->addWidget(w);
    column->addWidget(role_, 0, Qt::AlignLeft);
    body()->addWidget(form);

    // Enter leads from name to email to password, and from there submits.
    connect(name_, &AuthField::submitted, this, [this] { email_->edit()->setFocus(Qt::TabFocusReason); });
    connect(email_, &AuthField::submitted, this, [this] { password_->edit()->setFocus(Qt::TabFocusReason); });
    connect(password_, &AuthField::submitted, this, [this] {
        // Enter in the field does not go through the button, so the disabled state has to be
        // checked here.
        if (save_->isEnabled()) submit();
    });

    cancel_ = addAction(ui::ButtonVariant::text, {}, QDialog::Rejected);
    // Not made with addAction and a result like the cancel button, because a click must not close
    // the dialog: submit() may find a bad field, and run() closes it only after success.
    save_ = ui::makeButton(ui::ButtonVariant::filled, {});
    // Otherwise the dialog could take Enter in a field as a click on this button as well.
    save_->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, &AccountDialog::submit);
    addActionWidget(save_);

    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    watcher_.watch(adminControllerProvider, [this](const AdminController::Status&) { updateBusy(); });
    name_->edit()->setFocus(Qt::OtherFocusReason);
}

// Everything but segment 1 counts as worker.
UserRole AccountDialog::chosenRole() const { return role_->selected() == 1 ? UserRole::foreman : UserRole::worker; }

void AccountDialog::retext(const AppL10n& l) {
    setTitle(l.pick(u"Konto hinzufügen"_s, u"Add account"_s, u"Shto llogari"_s));
    name_->setLabel(l.pick(u"Vollständiger Name"_s, u"Full name"_s, u"Emri i plotë"_s));
    email_->setLabel(l.pick(u"E-Mail"_s, u"Email"_s, u"Email"_s));
    password_->setLabel(l.pick(u"Temporäres Passwort"_s, u"Temporary password"_s, u"Fjalëkalim i përkohshëm"_s));
    role_->segment(0)->setText(l.pick(u"Mitarbeiter"_s, u"Worker"_s, u"Punëtor"_s));
    role_->segment(1)->setText(l.pick(u"Vorarbeiter"_s, u"Foreman"_s, u"Kryepunëtor"_s));
    for (int i = 0; i < role_->count(); ++i) {
        role_->segment(i)->setAccessibleName(role_->segment(i)->text());
        // The new text can need another width, so the layout is told to ask again.
        role_->segment(i)->updateGeometry();
    }
    cancel_->setText(l.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s));
    save_->setText(l.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s));
    for (QPushButton* b : {cancel_, save_}) b->setAccessibleName(b->text());
    // The checks are made from validators in the current language, so they are set again with each
    // change of language.
    const Validators v(l);
    name_->setCheck(v.requiredCheck());
    email_->setCheck(v.emailCheck());
    password_->setCheck(v.passwordCheck());
}

// Two sources: busy_ covers this dialog's own run from submit() to its result, the shared
// controller's loading state also covers an operation started elsewhere, such as a role change
// from a row.
void AccountDialog::updateBusy() {
    const bool loading = busy_ || watcher_.read(adminControllerProvider).isLoading();
    save_->setEnabled(!loading);
    cancel_->setEnabled(!loading);
}

void AccountDialog::submit() {
    if (busy_) return;
    bool ok = name_->validate();
    // validate() stands before `&& ok` so that it runs for each field. The other way round, an
    // empty name would keep a bad email and password from being checked.
    ok = email_->validate() && ok;
    ok = password_->validate() && ok;
    if (!ok) return;
    // Set before the task starts, so a second submit returns at the top. run() clears it again.
    busy_ = true;
    updateBusy();
    auto task = run(QPointer<AccountDialog>(this), host_, &watcher_.container(), email_->text(), name_->text(),
                    password_->text(), chosenRole());
    async::spawn(std::move(task), u"creating an account failed"_s, u"admin"_s);
}

// Works on copies and reaches the dialog only through `self`, because the dialog may be destroyed
// while the account is being created. On failure it stays open with its input, ready for another
// try.
QCoro::Task<void> AccountDialog::run(QPointer<AccountDialog> self, QPointer<QWidget> host,
                                     state::ProviderContainer* container, QString email, QString name,
                                     QString password, UserRole role) {
    auto creating = container->read(adminControllerProvider.notifier()).createAccount(email, name, password, role);
    const bool ok = co_await std::move(creating);
    if (!self) co_return;
    self->busy_ = false;
    self->updateBusy();
    if (ok) {
        // Ends the wait in showAccountDialog, which then deletes the dialog.
        self->accept();
        co_return;
    }
    const auto state = container->read(adminControllerProvider);
    if (!state.hasError()) co_return;
    const QString text = employeeErrorMessage(container->read(appL10nProvider), state.error());
    // Prefers the widget that opened the dialog; if that is gone, the window takes its place. With
    // neither there is nowhere to show the message.
    QWidget* anchor = host ? host.data() : self->parentWidget();
    if (!anchor) co_return;
    ui::hideSnackBars(anchor);
    ui::showSnackBar(anchor, text);
}

QCoro::Task<void> showAccountDialog(state::ProviderContainer& container, QWidget* parent) {
    QPointer<AccountDialog> dialog = new AccountDialog(container, parent);
    auto waiting = ui::openAndWait(dialog.data());
    co_await std::move(waiting);
    // Deleted later, not at once: the wait can end from inside accept(), with the dialog's own
    // code still running.
    if (dialog) dialog->deleteLater();
}

// Only collects the text: it neither checks nor stores it, and setPassword reads the field after
// the dialog is accepted. The language is fixed when the dialog is made.
PasswordDialog::PasswordDialog(const AppL10n& l, QWidget* parent) : ui::AppDialog(parent) {
    setObjectName(u"passwordDialog"_s);
    setTitle(l.pick(u"Passwort setzen"_s, u"Set password"_s, u"Vendos fjalëkalimin"_s));
    field_ = new AuthField({.icon = u"lock"_s, .password = true}, this);
    field_->setLabel(l.pick(u"Neues Passwort"_s, u"New password"_s, u"Fjalëkalimi i ri"_s));
    field_->setMinimumWidth(320);
    body()->addWidget(field_);
    // Enter gives the same result as the save button.
    connect(field_, &AuthField::submitted, this, [this] { done(QDialog::Accepted); });
    cancel_ = addAction(ui::ButtonVariant::text, l.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s), QDialog::Rejected);
    save_ = addAction(ui::ButtonVariant::filled, l.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s), QDialog::Accepted);
    for (QPushButton* b : {cancel_, save_}) b->setAccessibleName(b->text());
}
