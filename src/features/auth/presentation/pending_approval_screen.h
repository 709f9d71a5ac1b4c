#pragma once

#include "router/router.h"
#include "state/container.h"

#include <QWidget>

class AuthScaffold;
class QPushButton;
namespace ui {
class IconView;
}

// The page of a signed-in account that is not active: it waits for a
// manager's approval or has been blocked. Retry reads the account again;
// the router leaves the page once it is active.
class PendingApprovalScreen : public QWidget {
    Q_OBJECT
public:
    explicit PendingApprovalScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    AuthScaffold* scaffold() const { return scaffold_; }
    ui::IconView* statusIcon() const { return icon_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* signOutButton() const { return signOut_; }

private:
    void render();

    state::ProviderContainer& container_;
    state::Watcher watcher_;
    AuthScaffold* scaffold_;
    ui::IconView* icon_;
    QPushButton* retry_;
    QPushButton* signOut_;
};

// The route's page.
QWidget* makePendingApprovalScreen(state::ProviderContainer& container, const router::RouteMatch& match);
