/*
 * Shows one team member and lets the foreman change that member's access. render() is the one
 * place that turns the held user, the language and the theme into texts, pills and button looks;
 * setUser, a language change and a theme change all lead to it. A click works out the next status
 * and starts changeStatus, which asks the account controller for the change but leaves the held
 * user as it is. The new status reaches the row through setUser, while busy_ keeps the button
 * disabled for as long as the request runs.
 */
#include "features/employees/presentation/member_row.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/avatar.h"
#include "features/auth/presentation/auth_controller.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The user is stored before the body runs because the callbacks registered at the end of the
// constructor read it through render().
MemberRow::MemberRow(state::ProviderContainer& container, AppUser user, QWidget* parent)
    : AppCard({.insets = {14, 10, 14, 10}, .radius = 16}, parent), watcher_(container), user_(std::move(user)) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    contentLayout()->addLayout(row);
    avatar_ = new Avatar({.tone = {ui::ColorRole::secondaryContainer, ui::ColorRole::onSecondaryContainer}},
                         this);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    name_ = new ui::Text({}, ui::TextRole::titleSmall, this);
    name_->setElide(true);
    email_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    email_->setColorRole(ui::ColorRole::onSurfaceVariant);
    email_->setElide(true);
    names->addWidget(name_);
    names->addWidget(email_);
    // The stretch of 1 gives the names all spare width; the pills and the button keep their own
    // size, and long names are elided.
    row->addLayout(names, 1);
    pending_ = new AppPill({.icon = u"hourglass_empty"_s, .tone = PillTone::accent}, this);
    blocked_ = new AppPill({.icon = u"block"_s, .tone = PillTone::danger}, this);
    row->addWidget(pending_, 0, Qt::AlignVCenter);
    row->addWidget(blocked_, 0, Qt::AlignVCenter);
    action_ = ui::makeButton(ui::ButtonVariant::filled, {}, {}, 18, this);
    action_->setMinimumHeight(40);
    row->addWidget(action_, 0, Qt::AlignVCenter);
    connect(action_, &QPushButton::clicked, this, [this] {
        // Only an active member gets blocked. Pending and blocked members both become active, so
        // approving and unblocking are the same request.
        const MembershipStatus next =
            user_.status == MembershipStatus::active ? MembershipStatus::blocked : MembershipStatus::active;
        async::spawn(changeStatus(next), u"member status change failed"_s, u"employees"_s);
    });
    // Keeps the account controller in use while a change runs.
    watcher_.watch(authControllerProvider, [](const auto&) {});
    // Registered after all child widgets exist, because render() writes to each of them.
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { render(); });
    ui::onThemeChanged(action_, [this] { render(); });
}

// May be called while a status change is running: render() then keeps the button disabled, since
// busy_ belongs to the row and not to the user.
void MemberRow::setUser(AppUser user) {
    user_ = std::move(user);
    render();
}

// The cast holds because avatar_ is only ever set to an Avatar, in the constructor.
QString MemberRow::initial() const { return static_cast<Avatar*>(avatar_)->letter(); }
QString MemberRow::nameText() const { return name_->sourceText(); }

// Asks isHidden() and not isVisible(), so the answer is right even while the row or a parent has
// not been shown yet. At most one pill is unhidden, as render() ties each to a different status.
QString MemberRow::statusText() const {
    if (!pending_->isHidden()) return pending_->label();
    if (!blocked_->isHidden()) return blocked_->label();
    return {};
}

void MemberRow::render() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    // The initial is the first whole grapheme, so a letter followed by a combining accent is not
    // cut in two: for "e" plus accent plus "lan" the boundary is 2 and both code units are taken,
    // then upper-cased. An empty name keeps the question mark.
    QString initial = u"?"_s;
    if (!user_.fullName.isEmpty()) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, user_.fullName);
        const qsizetype end = finder.toNextBoundary();
        initial = user_.fullName.left(end > 0 ? end : 1).toUpper();
    }
    static_cast<Avatar*>(avatar_)->setLetter(initial);
    name_->setText(user_.fullName);
    email_->setText(user_.email);
    pending_->setLabel(l10n.pick(u"Wartet"_s, u"Waiting"_s, u"Në pritje"_s));
    blocked_->setLabel(l10n.pick(u"Zugang gesperrt"_s, u"Access blocked"_s, u"Qasja e bllokuar"_s));
    pending_->setVisible(user_.status == MembershipStatus::pending);
    blocked_->setVisible(user_.status == MembershipStatus::blocked);

    // The same button serves every status, so each branch sets variant, text, icon and style sheet
    // anew. Leaving one out would let the look of the previous status show through.
    if (user_.status == MembershipStatus::active) {
        ui::setButtonVariant(action_, ui::ButtonVariant::outlined);
        action_->setText(l10n.pick(u"Sperren"_s, u"Block"_s, u"Blloko"_s));
        action_->setIcon(ui::symbolIcon(u"block"_s, ui::ColorRole::error));
        action_->setIconSize(QSize(18, 18));
        // The error colour is written into the style sheet as fixed text, which is why a theme
        // change has to run render() again.
        action_->setStyleSheet(
            u"QPushButton { color: %1; }"_s.arg(ui::cssColor(ui::Theme::of().colorScheme.error)));
    } else {
        ui::setButtonVariant(action_, ui::ButtonVariant::filled);
        // Drops the error text colour left over from the active state.
        action_->setStyleSheet({});
        ui::setButtonIcon(action_, u"check"_s, 18);
        action_->setText(user_.status == MembershipStatus::blocked ? l10n.pick(u"Entsperren"_s, u"Unblock"_s, u"Zhblloko"_s)
                                                                   : l10n.pick(u"Freigeben"_s, u"Approve"_s, u"Aprovo"_s));
    }
    // Adds the member's name, as in "Block – " and the name, so that a screen reader can tell the
    // equal buttons of several rows apart.
    action_->setAccessibleName(action_->text() + u" – "_s + user_.fullName);
    action_->setEnabled(!busy_);
    setAccessibleName(user_.fullName);
}

// Sends the change and waits for the result. A second call during the wait returns at once. The
// row can be deleted before the answer comes, so whatever is needed across the wait is held in
// locals.
QCoro::Task<void> MemberRow::changeStatus(MembershipStatus status) {
    if (busy_) co_return;
    QPointer<MemberRow> self = this;
    auto& container = watcher_.container();
    // A copy, because setUser may replace user_ during the wait.
    const QString id = user_.id;
    busy_ = true;
    action_->setEnabled(false);
    bool ok = false;
    try {
        auto task = container.read(authControllerProvider.notifier()).setStatus(id, status);
        ok = co_await std::move(task);
    } catch (...) {
        // An exception counts the same as a false result: both end in the error message below.
        ok = false;
    }
    // If the row was deleted meanwhile, for example because the member left the team, no member
    // may be touched any more, not even busy_.
    if (!self) co_return;
    busy_ = false;
    action_->setEnabled(true);
    if (!ok)
        ui::showSnackBar(window(), container.read(appL10nProvider)
                                       .pick(u"Etwas ist schiefgelaufen"_s, u"Something went wrong"_s,
                                             u"Diçka shkoi keq"_s));
}
