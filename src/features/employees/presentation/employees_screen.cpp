/*
 * Shows the employees as a searchable column of cards and starts the writes the cards ask for.
 * Changes of language, rights, user, accounts, employees or search text all end in render(), which
 * updates the cards it already has by employee id instead of building the list anew. A card
 * decides from the employee and the viewer what it offers, and hands each click to a handler. The
 * handlers start coroutines of the screen that await the controller or the auth repository, and
 * failures end in a message. The page has to be built before the providers are watched, since the
 * callbacks work on its widgets.
 */
#include "features/employees/presentation/employees_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/responsive.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/avatar.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/list_page.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "features/auth/data/providers.h"
#include "features/employees/data/providers.h"
#include "features/employees/presentation/employee_error_message.h"
#include "features/employees/presentation/employee_form_sheet.h"
#include "features/employees/presentation/employees_controller.h"
#include "log/developer_log.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/flow_layout.h"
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
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Made without a text, because the wording depends on the language; setEmployee supplies it
// through setTooltip.
QToolButton* iconButton(const QString& icon, QWidget* parent) {
    QToolButton* b = ui::makeIconButton(icon, {}, parent);
    return b;
}

// The buttons show an icon alone, so the tooltip text doubles as the name a screen reader speaks.
void setTooltip(QToolButton* button, const QString& text) {
    button->setToolTip(text);
    button->setAccessibleName(text);
}

// The account that belongs to an employee: the same e-mail, any letter case.
std::optional<AppUser> accountOf(const Employee& employee, const QList<AppUser>& accounts) {
    // Without this check an employee who has no e-mail would be paired with the first account
    // whose e-mail is empty too.
    if (employee.email.isEmpty()) return std::nullopt;
    const QString email = employee.email.toLower();
    for (const AppUser& a : accounts)
        if (a.email.toLower() == email) return a;
    return std::nullopt;
}

}  // namespace

namespace employees_screen_detail {

// Builds the widgets once and leaves them without texts; setEmployee fills them and may run any
// number of times afterwards. All five handlers must be set, because they are called without a
// check.
EmployeeCard::EmployeeCard(Handlers handlers, QWidget* parent)
    : AppCard({.insets = {16, 14, 16, 14}}, parent), handlers_(std::move(handlers)) {
    setObjectName(u"employeeCard"_s);
    auto* body = new QWidget(this);
    contentLayout()->addWidget(body);
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);

    topRow_ = new QWidget(body);
    auto* top = new QHBoxLayout(topRow_);
    top->setContentsMargins(0, 0, 0, 0);
    const PersonHeading heading = addPersonHeading(top, topRow_, {.size = 42, .radius = 12});
    avatar_ = heading.avatar;
    name_ = heading.name;
    name_->setObjectName(u"employeeName"_s);
    email_ = heading.line;
    email_->setObjectName(u"employeeEmail"_s);
    column_->addWidget(topRow_);

    pills_ = new QWidget(body);
    auto* pillFlow = new ui::FlowLayout(pills_, 6, 6);
    pillFlow->setContentsMargins(0, 0, 0, 0);
    rolePill_ = new AppPill({}, pills_);
    signInPill_ = new AppPill({.icon = u"key"_s, .tone = PillTone::success}, pills_);
    inactivePill_ = new AppPill({}, pills_);
    pillFlow->addWidget(rolePill_);
    pillFlow->addWidget(signInPill_);
    pillFlow->addWidget(inactivePill_);
    column_->addWidget(pills_);

    belowRow_ = new QWidget(body);
    auto* below = new QHBoxLayout(belowRow_);
    below->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first, so the actions that placeActions appends are pushed to the far end
    // of the row.
    below->addStretch(1);
    column_->addWidget(belowRow_);

    // The actions start in the top row, which matches actionsBelow_ being false: a first
    // placeActions(false) finds nothing to move.
    actions_ = new QWidget(topRow_);
    actions_->setObjectName(u"employeeActions"_s);
    auto* row = new QHBoxLayout(actions_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    role_ = iconButton(u"manage_accounts"_s, actions_);
    menu_ = new QMenu(role_);
    role_->setMenu(menu_);
    // A press opens the menu at once, so this button needs no clicked connection like the others.
    role_->setPopupMode(QToolButton::InstantPopup);
    // Hides the arrow that Qt draws on a button with a menu, so it looks like the plain icon
    // buttons beside it.
    role_->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    report_ = iconButton(u"schedule"_s, actions_);
    invite_ = iconButton(u"mail"_s, actions_);
    active_ = new ui::Switch(actions_);
    active_->setCheckable(true);
    edit_ = iconButton(u"edit"_s, actions_);
    for (QWidget* w : std::initializer_list<QWidget*>{role_, report_, invite_, active_, edit_})
        row->addWidget(w, 0, Qt::AlignVCenter);
    top->addWidget(actions_, 0, Qt::AlignVCenter);

    // The lambdas read employee_ when the click happens, so one connection per button stays right
    // when the card is given newer data.
    connect(report_, &QToolButton::clicked, this, [this] { handlers_.onReport(employee_); });
    connect(invite_, &QToolButton::clicked, this, [this] { handlers_.onInvite(employee_); });
    connect(edit_, &QToolButton::clicked, this, [this] { handlers_.onEdit(employee_); });
    // toggled also fires when code changes the switch, not just on a click; setEmployee therefore
    // blocks signals while it sets the state.
    connect(active_, &QAbstractButton::toggled, this, [this](bool on) { handlers_.onActive(employee_, on); });
    setOnTap([this] { handlers_.onReport(employee_); });
}

// Brings a new or reused card in line with the employee and the viewer. Since the card may have
// shown other data before, each visibility is set in both directions, not just switched on.
void EmployeeCard::setEmployee(const Employee& employee, const Viewer& viewer, const AppL10n& l) {
    employee_ = employee;
    account_ = accountOf(employee, viewer.accounts);
    const QString trimmed = employee.name;
    // The first character in upper case, so "anna" gives "A"; an empty name gives "?".
    static_cast<Avatar*>(avatar_)->setLetter(trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper());
    name_->setText(employee.name);
    email_->setText(employee.email);
    email_->setVisible(!employee.email.isEmpty());

    // Without an account the old label stays in place, which does no harm because the pill is
    // hidden just below.
    if (account_)
        rolePill_->setLabel(account_->isForeman() ? l.pick(u"Vorarbeiter"_s, u"Foreman"_s, u"Kryepunëtor"_s)
                                                  : l.pick(u"Mitarbeiter"_s, u"Worker"_s, u"Punëtor"_s));
    rolePill_->setVisible(account_.has_value());
    signInPill_->setLabel(l.pick(u"Kann sich anmelden"_s, u"Can sign in"_s, u"Mund të kyçet"_s));
    signInPill_->setVisible(employee.hasAccount);
    inactivePill_->setLabel(l.pick(u"Inaktiv"_s, u"Inactive"_s, u"Joaktiv"_s));
    inactivePill_->setVisible(!employee.isActive);
    // An empty pill line takes no room.
    pills_->setVisible((viewer.manager || employee.hasAccount) &&
                       (account_.has_value() || employee.hasAccount || !employee.isActive));

    // A role change is offered when the viewer may manage roles and the employee has an account
    // that is neither the viewer's own nor an admin's. No match by e-mail means no account and
    // thus no role button.
    const bool offersRoles = viewer.me && viewer.me->canManageRoles() && account_ && account_->id != viewer.me->id &&
                             !account_->isAdmin();
    role_->setVisible(offersRoles);
    if (offersRoles) {
        // The menu holds the one change that is possible: a foreman can become a worker, and any
        // other account offered here can become a foreman.
        const bool makeWorker = account_->isForeman();
        const QString label = makeWorker ? l.pick(u"Zum Mitarbeiter machen"_s, u"Make worker"_s, u"Bëje punëtor"_s)
                                         : l.pick(u"Zum Vorarbeiter machen"_s, u"Make foreman"_s, u"Bëje kryepunëtor"_s);
        // setEmployee runs at each render, so without clearing the menu would gain one more entry
        // every time.
        menu_->clear();
        // The action keeps its own copy, so account, target role and label still belong together
        // if account_ is replaced later.
        const AppUser account = *account_;
        const UserRole target = makeWorker ? UserRole::worker : UserRole::foreman;
        menu_->addAction(label, this, [this, account, target, label] { handlers_.onRole(account, target, label); });
    }
    setTooltip(role_, l.pick(u"Vorarbeiter"_s, u"Foreman"_s, u"Kryepunëtor"_s));
    setTooltip(report_, l.pick(u"Stundenbericht"_s, u"Hours report"_s, u"Raporti i orëve"_s));
    setTooltip(invite_, l.pick(u"Einladung senden"_s, u"Send invitation"_s, u"Dërgo ftesën"_s));
    setTooltip(edit_, l.pick(u"Mitarbeiter bearbeiten"_s, u"Edit employee"_s, u"Ndrysho punonjësin"_s));
    active_->setAccessibleName(l.pick(u"Inaktiv"_s, u"Inactive"_s, u"Joaktiv"_s));
    {
        // Without the blocker, setChecked would emit toggled and onActive would write the state
        // that was just loaded back to the store. The braces end the blocking right after the
        // change.
        const QSignalBlocker quiet(active_);
        active_->setChecked(employee.isActive);
    }
    // Hides the role button as well for viewers who are not managers, since it sits inside this
    // widget. It must come before placeActions, which carries the visibility over to the new row.
    actions_->setVisible(viewer.manager);
    placeActions(viewer.compact);
    // The lower row is hidden when it holds no visible actions, so that the column leaves no gap
    // for it.
    belowRow_->setVisible(viewer.manager && viewer.compact);
}

// Moves the one set of actions between the two rows instead of keeping two sets in step. Returns
// early when the actions are already in the wanted row, as on most renders with an unchanged
// width.
void EmployeeCard::placeActions(bool below) {
    if (below == actionsBelow_ && actions_->parentWidget() == (below ? belowRow_ : topRow_)) return;
    actionsBelow_ = below;
    QWidget* host = below ? belowRow_ : topRow_;
    // setParent hides a widget, so its state is noted first and restored at the end. isHidden() is
    // used because isVisible() is also false while the window itself is not shown yet.
    const bool visible = !actions_->isHidden();
    actions_->setParent(host);
    // Changing the parent has already taken the widget out of the old row's layout. Appending puts
    // it after the heading in the top row, or after the stretch in the lower one.
    static_cast<QBoxLayout*>(host->layout())->addWidget(actions_, 0, Qt::AlignVCenter);
    actions_->setVisible(visible);
}

QString EmployeeCard::avatarLetter() const { return static_cast<Avatar*>(avatar_)->letter(); }

QStringList EmployeeCard::pillLabels() const {
    QStringList out;
    // The line can be hidden while single pills are not: a viewer who is no manager sees no pills
    // for an inactive employee without hasAccount. The line is therefore asked before its pills.
    if (pills_->isHidden()) return out;
    for (AppPill* p : {rolePill_, signInPill_, inactivePill_})
        if (!p->isHidden()) out << p->label();
    return out;
}

}  // namespace employees_screen_detail

using employees_screen_detail::EmployeeCard;

// Order matters here: setPage builds the page and, through wrapList, sets list_. The watches come
// after it because their callbacks and list_->watch use both.
EmployeesScreen::EmployeesScreen(state::ProviderContainer& container, QWidget* parent)
    : ListScreen(parent), watcher_(container) {
    setObjectName(u"employeesScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);

    auto* rows = new QWidget;
    cardsLayout_ = new QVBoxLayout(rows);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(12);
    emptyAdd_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"person_add"_s, 18);
    emptyAdd_->setObjectName(u"emptyAddEmployee"_s);
    connect(emptyAdd_, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    setPage({.subtitleWraps = true,
             .action = {.icon = u"person_add"_s,
                        .name = u"addEmployee"_s,
                        .onClick = [this] { openForm(std::nullopt); }},
             .onBack = [this] { watcher_.read(goRouterProvider)->goNamed(u"home"_s); },
             .search = ListPage::Search{.name = u"employeeSearch"_s,
                                        .maxWidth = 360,
                                        .clearButton = true,
                                        .onChange =
                                            [this](const QString& text) {
                                                // Stored trimmed and in lower case, the form
                                                // render() compares with. Typing "  Anna " gives
                                                // "anna", and blanks alone give an empty query,
                                                // which matches everyone.
                                                query_ = text.trimmed().toLower();
                                                render();
                                            }},
             .rows = rows,
             .empty = ListPage::Empty{.icon = u"group"_s, .action = emptyAdd_, .inCard = false},
             // Loading and a failed first load show in place of the list.
             .wrapList =
                 [this, &container](QWidget* list) {
                     // The first callback receives each loaded list; the second one drops the
                     // provider's value so that the employees are loaded anew.
                     list_ = new AsyncValueWidget<QList<Employee>>(
                         container, list,
                         [this](const QList<Employee>& employees) {
                             // The list is kept so that a new search text, width or language can
                             // be drawn without waiting for the stream.
                             employees_ = employees;
                             render();
                         },
                         [this] { watcher_.container().invalidate(employeesStreamProvider); });
                     return list_;
                 }});
    page_->scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The status is not drawn on this page; invite and setActive report from the result they await
    // instead.
    watcher_.watch(employeesControllerProvider, [](const EmployeesController::Status&) {});
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    watcher_.watch(canManageTeamProvider, [this](bool manager) {
        // Stored before render() runs, because viewer() passes manager_ on to the cards.
        manager_ = manager;
        newButton()->setVisible(manager);
        emptyAdd_->setVisible(manager);
        render();
    });
    // This callback and the next ignore their value: viewer() reads user and accounts afresh for
    // every render.
    watcher_.watch(currentUserProvider, [this](const std::optional<AppUser>&) { render(); });
    watcher_.watch(accountsStreamProvider, [this](const state::AsyncValue<QList<AppUser>>&) { render(); });
    list_->watch(employeesStreamProvider);
}

// The cards belong to the page. A pointer from this list may no longer be used once its employee
// has left the list.
QList<EmployeeCard*> EmployeesScreen::cards() const { return shown_; }

void EmployeesScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool compact = ResponsiveContext::isCompact(this);
    // Dragging a window edge sends many resize events; the cards are updated only when the width
    // crosses the compact limit.
    if (compact != compact_) {
        compact_ = compact;
        render();
    }
}

// While the accounts are loading or have failed, the list is empty. Cards then show neither role
// pill nor role button until accountsStreamProvider delivers and render() runs again.
EmployeeCard::Viewer EmployeesScreen::viewer() const {
    auto& c = watcher_.container();
    return {.manager = manager_,
            .compact = compact_,
            .me = c.read(currentUserProvider),
            .accounts = c.read(accountsStreamProvider).valueOr({})};
}

void EmployeesScreen::render() {
    // There is nothing to update until the page exists.
    if (!page_) return;
    const EmployeeCard::Viewer who = viewer();
    const AppL10n l10n = watcher_.read(appL10nProvider);

    QSet<QString> present;
    QList<EmployeeCard*> shown;
    for (const Employee& e : employees_) {
        // Holds the ids of all employees, including those the search hides, so its size also gives
        // the layout position further down.
        present.insert(e.id);
        EmployeeCard* card = cardsById_.value(e.id);
        if (!card) {
            // The handlers get the employee as an argument and capture just the screen, so a card
            // keeps the same ones for its whole life.
            card = new EmployeeCard({.onReport = [this](const Employee& x) {
                                         watcher_.read(goRouterProvider)->goNamed(u"employeeReport"_s, {{u"employeeId"_s, x.id}});
                                     },
                                     .onInvite = [this](const Employee& x) {
                                         async::spawn(invite(x), u"sending an invitation failed"_s, u"employees"_s);
                                     },
                                     .onActive = [this](const Employee& x, bool on) {
                                         async::spawn(setActive(x, on), u"switching an employee failed"_s, u"employees"_s);
                                     },
                                     .onEdit = [this](const Employee& x) { openForm(x); },
                                     .onRole = [this](const AppUser& a, UserRole r, const QString& label) {
                                         async::spawn(changeRole(a, r, label), u"changing a role failed"_s, u"employees"_s);
                                     }},
                                    page_->rows());
            cardsById_.insert(e.id, card);
        }
        // A plain part of the name or e-mail is enough: "ann" finds both "Anna" and "Hannah".
        const bool matches = query_.isEmpty() || e.name.toLower().contains(query_) || e.email.toLower().contains(query_);
        card->setEmployee(e, who, l10n);
        // A card that does not match is hidden but keeps its place in the layout, so positions
        // count all employees and a changed search moves nothing.
        card->setVisible(matches);
        if (matches) shown << card;
        // Keeps the layout in list order; a card already in place stays.
        const int at = int(present.size()) - 1;
        // (itemAt, not indexOf: a search per row would make a long list cost its length squared)
        if (QLayoutItem* item = cardsLayout_->itemAt(at); !item || item->widget() != card) {
            // Cards A, B, C and the new order C, A, B: position 0 holds A, so C is taken out and
            // put in front, after which A and B are already right. Cards of removed employees
            // drift to the end until the loop below takes them out.
            cardsLayout_->removeWidget(card);
            cardsLayout_->insertWidget(at, card);
        }
    }
    // Runs after the loop above because it needs the complete set of ids. erase() returns the next
    // entry, so the iterator is advanced by hand only for cards that stay.
    for (auto it = cardsById_.begin(); it != cardsById_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        cardsLayout_->removeWidget(it.value());
        // Hidden at once so it vanishes now; deleteLater leaves the object alive until events
        // still being handled for it are done.
        it.value()->hide();
        it.value()->deleteLater();
        it = cardsById_.erase(it);
    }
    shown_ = shown;
    page_->showEmpty(shown.isEmpty());
}

void EmployeesScreen::retext(const AppL10n& l) {
    const QString add = l.pick(u"Mitarbeiter hinzufügen"_s, u"Add employee"_s, u"Shto punonjës"_s);
    page_->setTexts(
        l, {.title = l.pick(u"Mitarbeiter"_s, u"Employees"_s, u"Punonjësit"_s),
            .subtitle = l.pick(u"Namen werden beim Ausfüllen vorgeschlagen. Neue Namen werden automatisch übernommen."_s,
                               u"Names are suggested while filling rows. New names are added automatically."_s,
                               u"Emrat sugjerohen gjatë plotësimit. Emrat e rinj shtohen automatikisht."_s),
            .action = add,
            .search = l.pick(u"Mitarbeiter suchen"_s, u"Search employees"_s, u"Kërko punonjës"_s)});
    emptyAdd_->setText(add);
    emptyAdd_->setAccessibleName(add);
    page_->emptyState()->setMessage(l.pick(u"Noch keine Mitarbeiter."_s, u"No employees yet."_s, u"Ende pa punonjës."_s));
    // The cards take their texts in setEmployee, so a new language reaches them only through a
    // render.
    render();
}

// Without an employee the form adds a new one, otherwise it edits the given one. Nothing is
// returned here; the list changes when the employee stream delivers.
void EmployeesScreen::openForm(std::optional<Employee> employee) {
    async::spawn(showEmployeeFormSheet(watcher_.container(), this, std::move(employee)),
                 u"the employee form failed"_s, u"employees"_s);
}

// Earlier messages are removed first, so the newest one is seen right away.
void EmployeesScreen::showMessage(const QString& text) {
    ui::hideSnackBars(this);
    ui::showSnackBar(this, text);
}

// Employee is taken by value: the card passes a reference to its own member, which a render during
// the wait may overwrite or delete.
QCoro::Task<void> EmployeesScreen::invite(Employee employee) {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    // An address of blanks counts as none, and the controller is not called.
    if (employee.email.trimmed().isEmpty()) {
        showMessage(l10n.pick(u"Diese Person hat noch keine E-Mail-Adresse."_s, u"This person has no email address yet."_s,
                              u"Kjo person ende nuk ka adresë e-maili."_s));
        co_return;
    }
    // The screen may be closed during the wait. The pointer then turns null, and no member may be
    // touched after that.
    QPointer<EmployeesScreen> self = this;
    auto sending = watcher_.container().read(employeesControllerProvider.notifier()).invite(employee.email, employee.name);
    const bool sent = co_await std::move(sending);
    if (!self) co_return;
    // Read again because the language may have changed while the invitation was on its way.
    const AppL10n now = watcher_.read(appL10nProvider);
    showMessage(sent ? now.pick(u"Einladung gesendet"_s, u"Invitation sent"_s, u"Ftesa u dërgua"_s)
                     : genericErrorMessage(now));
}

QCoro::Task<void> EmployeesScreen::setActive(Employee employee, bool active) {
    QPointer<EmployeesScreen> self = this;
    auto saving = watcher_.container().read(employeesControllerProvider.notifier()).setActive(employee, active);
    const bool ok = co_await std::move(saving);
    // Success stays silent, since the switch already shows the new state. On failure it still
    // stands where the user put it, although nothing was stored.
    if (!self || ok) co_return;
    // The card goes back to the stored state.
    render();
    showMessage(genericErrorMessage(watcher_.read(appL10nProvider)));
}

// Calls the auth repository directly instead of the controller, so it has to catch and log the
// exception itself. The label is the text of the chosen menu entry and serves as the confirmation.
QCoro::Task<void> EmployeesScreen::changeRole(AppUser account, UserRole role, QString label) {
    QPointer<EmployeesScreen> self = this;
    auto& container = watcher_.container();
    const auto repo = container.read(authRepositoryProvider);
    std::exception_ptr failure;
    try {
        auto updating = repo->updateRole(account.id, role);
        co_await std::move(updating);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the check for the screen, so a failure is recorded even when the page has been
    // closed meanwhile.
    if (failure) devlog::write(u"changing a role failed"_s, u"employees"_s, failure);
    if (!self) co_return;
    if (failure) {
        showMessage(genericErrorMessage(watcher_.read(appL10nProvider)));
        co_return;
    }
    // Loads the accounts anew, so that the role pill and the opposite menu entry follow the
    // change.
    container.invalidate(accountsStreamProvider);
    showMessage(label);
}
