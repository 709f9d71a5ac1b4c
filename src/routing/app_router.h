#pragma once

#include "router/router.h"
#include "state/providers.h"

#include <memory>

// Where the app starts: "/".
extern const state::Provider<QString> initialLocationProvider;

// The one router of the run. It runs the redirect again whenever the sign-in
// state, the company profile or the sign-up flag changes.
extern const state::Provider<std::shared_ptr<router::Router>> goRouterProvider;

// The redirect, read from the current provider values.
std::optional<QString> appRedirect(state::ProviderContainer& container, const router::RouteMatch& target);

// The route tree in matching order, with the screens that exist.
QList<router::Route> appRoutes(state::ProviderContainer& container);
