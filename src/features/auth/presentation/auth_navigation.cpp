/*
 * Reads the app's router from the container and navigates by route name.
 */
#include "features/auth/presentation/auth_navigation.h"

#include "routing/app_router.h"

void goToRoute(state::ProviderContainer& container, const QString& name, const router::Params& queryParams) {
    container.read(goRouterProvider)->goNamed(name, {}, queryParams);
}
