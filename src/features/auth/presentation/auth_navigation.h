#pragma once

#include "router/router.h"
#include "state/container.h"

// Replaces the current location by the route of that name.
void goToRoute(state::ProviderContainer& container, const QString& name, const router::Params& queryParams = {});
