#include "app/shell/app_shell.h"
#include "routing/app_router.h"

// The route tree in matching order. Children are tried in the order listed,
// so "new" wins over an identifier and "<id>/edit" over a bare identifier.
// A feature adds its routes here when its screens exist.
QList<router::Route> appRoutes(state::ProviderContainer& container) {
    auto& c = container;
    QList<router::Route> shell;
    QList<router::Route> top;
    top.append(router::Route::shellRoute([&c] { return new AppShell(c); }, shell));
    return top;
}
