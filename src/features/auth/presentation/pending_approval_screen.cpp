/*
 * Shows a signed-in user why the app is not open to them yet, with a button to retry and one to
 * sign out. The constructor builds the widgets without texts, and render() fills in titles, icon
 * and labels from the current language and user. Changes to either provider run render() again, so
 * the page can switch between waiting and blocked while it is open. Neither button changes the
 * page directly: they act on the providers, and the page follows from the resulting state.
 */
#include "features/auth/presentation/pending_approval_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "features/auth/data/providers.h"
#include "features/auth/presentation/auth_controller.h"
#include "features/auth/presentation/auth_scaffold.h"
#include "ui/buttons.h"
#include "ui/icons.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The watches come after the widgets, because render() uses the scaffold, the icon and both
// buttons without checking them.
PendingApprovalScreen::PendingApprovalScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), watcher_(container) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new AuthScaffold(container, this);
    outer->addWidget(scaffold_);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    icon_ = new ui::IconView(u"hourglass_top"_s, 40, ui::ColorRole::secondary, content);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    retry_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"refresh"_s, 18, content);
    // Nothing is awaited here; if the user changes as a result, the watch on currentUserProvider
    // redraws the page.
    connect(retry_, &QPushButton::clicked, this, [this] { container_.invalidate(authStateChangesProvider); });
    column->addWidget(retry_);
    column->addSpacing(8);
    signOut_ = ui::makeButton(ui::ButtonVariant::text, {}, {}, 18, content);
    connect(signOut_, &QPushButton::clicked, this, [this] {
        async::spawn(container_.read(authControllerProvider.notifier()).signOut(), u"sign-out failed"_s, u"auth"_s);
    });
    column->addWidget(signOut_);
    scaffold_->setChildren({content});

    // Keeps the controller alive while its sign-out runs.
    watcher_.watch(authControllerProvider, [](const AuthController::Status&) {});
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { render(); });
    watcher_.watch(currentUserProvider, [this](const std::optional<AppUser>&) { render(); });
}

// Reads both values afresh instead of taking them from the callbacks, since each watch delivers
// just one of the two. Without a user, blocked is false and foreman is empty, so the page shows
// the general waiting text.
void PendingApprovalScreen::render() {
    const AppL10n l = container_.read(appL10nProvider);
    const std::optional<AppUser> user = container_.read(currentUserProvider);
    const bool blocked = user && user->status == MembershipStatus::blocked;
    const QString foreman = user ? user->foremanDisplayName.value_or(QString()) : QString();
    if (blocked) {
        scaffold_->setTitle(l.pick(u"Zugang gesperrt"_s, u"Access blocked"_s, u"Qasja e bllokuar"_s));
        scaffold_->setSubtitle(l.pick(u"Ihr Zugang wurde gesperrt. Bitte wenden Sie sich an Ihren Vorarbeiter."_s,
                                      u"Your access has been blocked. Please talk to your foreman."_s,
                                      u"Qasja juaj është bllokuar. Ju lutemi kontaktoni kryepunëtorin."_s));
        // Both branches set name, style and role of the icon, so nothing of the other state is
        // left behind when the status changes while the page is open.
        icon_->setName(u"block"_s);
        icon_->setIconStyle(ui::IconStyle::outlined);
        icon_->setRole(ui::ColorRole::error);
    } else {
        scaffold_->setTitle(l.pick(u"Warten auf Freigabe"_s, u"Waiting for approval"_s, u"Në pritje të aprovimit"_s));
        // A missing name and an empty one are treated alike, which avoids a sentence that starts
        // with a blank where {foreman} stands.
        if (!foreman.isEmpty())
            scaffold_->setSubtitle(AppL10n::fill(
                l.pick(u"{foreman} muss Ihr Konto noch freigeben. Sobald das passiert ist, können Sie loslegen."_s,
                       u"{foreman} still has to approve your account. You can start as soon as that happens."_s,
                       u"{foreman} duhet ta aprovojë ende llogarinë tuaj. Sapo të ndodhë, mund të filloni."_s),
                {{u"foreman", foreman}}));
        else
            scaffold_->setSubtitle(l.pick(u"Ihr Konto muss noch freigegeben werden."_s,
                                          u"Your account still has to be approved."_s,
                                          u"Llogaria juaj duhet ende të aprovohet."_s));
        icon_->setName(u"hourglass_top"_s);
        icon_->setIconStyle(ui::IconStyle::outlined);
        icon_->setRole(ui::ColorRole::secondary);
    }
    // These labels do not depend on the status; they are set here so that a language change
    // reaches them too.
    const QString retry = l.pick(u"Erneut versuchen"_s, u"Retry"_s, u"Provo sërish"_s);
    retry_->setText(retry);
    retry_->setAccessibleName(retry);
    const QString signOut = l.pick(u"Abmelden"_s, u"Sign out"_s, u"Dil"_s);
    signOut_->setText(signOut);
    signOut_->setAccessibleName(signOut);
}

// The page is created without a parent, so the caller has to take ownership of it.
QWidget* makePendingApprovalScreen(state::ProviderContainer& container, const router::RouteMatch&) {
    return new PendingApprovalScreen(container);
}
