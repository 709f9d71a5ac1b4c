/*
 * Connects the router to the provider state. A navigation target passes through appRedirect, which
 * gathers the sign-in, sign-up and company values into a RedirectState and leaves the decision to
 * redirectFor. The router provider supplies the routes, the start location and the callbacks, then
 * listens to the same three sources so that a change in one of them refreshes the router.
 */
#include "routing/app_router.h"

#include "features/auth/data/providers.h"
#include "features/auth/presentation/auth_controller.h"
#include "features/company/data/providers.h"
#include "routing/not_found_screen.h"
#include "routing/redirect.h"

using namespace Qt::StringLiterals;

std::optional<QString> appRedirect(state::ProviderContainer& c, const router::RouteMatch& target) {
    RedirectState s;
    const auto auth = c.read(authStateChangesProvider);
    // A reload that still carries an earlier value does not count as loading, so the redirect goes
    // on working with that value.
    s.authLoading = auth.isLoading() && !auth.hasValue();
    // While the sign-in state holds no value there is no user.
    const std::optional<AppUser> user = auth.hasValue() ? c.read(currentUserProvider) : std::nullopt;
    // Without a user the account flags keep their false defaults, and redirectFor tests signedIn
    // before it looks at them.
    if (user) {
        s.signedIn = true;
        s.isActive = user->isActive();
        s.isAdmin = user->isAdmin();
        s.isCompanyOwner = user->isCompanyOwner;
        s.canManageRoles = user->canManageRoles();
        s.isPlatform = user->isPlatform;
    }
    s.signUpInProgress = c.read(signUpInProgressProvider);
    // Without a company value setupDone stays empty, which is not the same as false: only a known
    // false sends an owner to the set-up page.
    if (const auto company = c.read(companyStreamProvider).valueOrNull()) s.setupDone = company->setupDone;
    return redirectFor(s, target.path);
}

const state::Provider<std::shared_ptr<router::Router>> goRouterProvider =
    state::provider<std::shared_ptr<router::Router>>(
        "goRouterProvider",
        [](state::Ref& ref) {
            // The callbacks below keep a reference to the container, so it must outlive the
            // router.
            auto& container = ref.container();
            router::RouterConfig config;
            config.routes = appRoutes(container);
            config.initialLocation = ref.read(initialLocationProvider);
            config.redirect = [&container](const router::RouteMatch& target) { return appRedirect(container, target); };
            // Until the sign-in state is known the redirect stays; the page
            // it will most likely leave (the home hub before the sign-in
            // page) is not built meanwhile.
            config.undecided = [&container] {
                const auto auth = container.read(authStateChangesProvider);
                return auth.isLoading() && !auth.hasValue();
            };
            config.notFound = [&container](const router::RouteMatch&) -> QWidget* {
                return new NotFoundScreen(container);
            };
            auto r = std::make_shared<router::Router>(std::move(config));
            // The listeners hold the router weakly, so they do not keep it alive, and a change
            // that arrives after its end does nothing.
            std::weak_ptr<router::Router> weak = r;
            auto bump = [weak](const auto&) {
                if (auto live = weak.lock()) live->refresh();
            };
            ref.listen(authStateChangesProvider, bump);
            ref.listen(companyStreamProvider, bump);
            ref.listen(signUpInProgressProvider, bump);
            return r;
        },
        state::keepAlive);

const state::Provider<QString> initialLocationProvider =
    state::provider<QString>("initialLocationProvider", [](state::Ref&) { return QStringLiteral("/"); }, state::keepAlive);
