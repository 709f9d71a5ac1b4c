#include "app/shell/app_shell.h"
#include "features/auth/presentation/pending_approval_screen.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/auth/presentation/sign_up_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "routing/app_router.h"

// The route tree in matching order. Children are tried in the order listed,
// so "new" wins over an identifier and "<id>/edit" over a bare identifier.
// A feature adds its routes here when its screens exist.
QList<router::Route> appRoutes(state::ProviderContainer& container) {
    auto& c = container;
    QList<router::Route> shell;
    shell.append({.path = QStringLiteral("/settings"), .name = QStringLiteral("settings"),
                  .screen = [&c](const router::RouteMatch&) -> QWidget* { return new SettingsScreen(c); }});
    QList<router::Route> top;
    top.append({.path = QStringLiteral("/sign-in"), .name = QStringLiteral("signIn"),
                .screen = [&c](const router::RouteMatch& m) { return makeSignInScreen(c, m); }});
    top.append({.path = QStringLiteral("/sign-up"), .name = QStringLiteral("signUp"),
                .screen = [&c](const router::RouteMatch& m) { return makeSignUpScreen(c, m); }});
    top.append({.path = QStringLiteral("/pending"), .name = QStringLiteral("pending"),
                .screen = [&c](const router::RouteMatch& m) { return makePendingApprovalScreen(c, m); }});
    top.append(router::Route::shellRoute([&c] { return new AppShell(c); }, shell));
    return top;
}
