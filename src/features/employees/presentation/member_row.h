#pragma once

#include "core/widgets/app_card.h"
#include "features/auth/domain/app_user.h"
#include "state/container.h"

#include <QCoro/QCoroTask>

class AppPill;
class QPushButton;
namespace ui {
class Text;
}  // namespace ui

// One team member: initial, name over e-mail, a pill for a pending or
// blocked member, and the button that approves, unblocks or blocks. The row
// changes when the account list publishes the new status; a failed change
// shows the generic error text. Updated in place by setUser.
class MemberRow : public AppCard {
    Q_OBJECT
public:
    MemberRow(state::ProviderContainer& container, AppUser user, QWidget* parent = nullptr);

    void setUser(AppUser user);
    const AppUser& user() const { return user_; }

    // What the row shows (for tests).
    QString initial() const;
    QString nameText() const;
    // The label of the status pill shown; empty for none.
    QString statusText() const;
    QPushButton* actionButton() const { return action_; }

private:
    void render();
    QCoro::Task<void> changeStatus(MembershipStatus status);

    state::Watcher watcher_;
    AppUser user_;
    bool busy_ = false;
    QWidget* avatar_;
    ui::Text* name_;
    ui::Text* email_;
    AppPill* pending_;
    AppPill* blocked_;
    QPushButton* action_;
};
