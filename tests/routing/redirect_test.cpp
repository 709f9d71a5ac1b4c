/*
 * Checks the redirect decision as a plain function of a state and a location, without a router or
 * widgets, and then the helpers that read route parameters and name routes. The states are built
 * from a signed-in base account by changing a few fields, so each table row shows which field
 * makes the difference. An empty optional stands for staying on the requested page.
 */
#include "routing/app_route.h"
#include "routing/redirect.h"
#include "routing/route_params.h"

#include <gtest/gtest.h>

namespace {

// An active account with set-up done and no special role, which the table treats as the ordinary
// worker.
RedirectState member() {
    RedirectState s;
    s.signedIn = true;
    s.isActive = true;
    s.setupDone = true;
    return s;
}
// `setupDone` has three cases: true, false, and nullopt for a profile that has not loaded. Only
// false may lead to set-up; nullopt must not, or an owner would be sent there before the answer is
// known.
RedirectState owner(std::optional<bool> setupDone) {
    RedirectState s = member();
    s.isCompanyOwner = true;
    s.canManageRoles = true;
    s.setupDone = setupDone;
    return s;
}

}  // namespace

TEST(RedirectTest, RulesInOrder) {
    struct Case {
        const char* name;
        RedirectState state;
        QString location;
        std::optional<QString> expected;
    };
    RedirectState signedOut;
    // Differs from `signedOut` in `authLoading` alone. On "/offers" one stays and the other goes
    // to "/sign-in", so the loading rule has to come before the signed-out rule.
    RedirectState loading;
    loading.authLoading = true;
    RedirectState pendingUser = member();
    pendingUser.isActive = false;
    // Set-up is not done here, so without `isPlatform` the location "/plan" would give "/setup",
    // as the plain owner row shows.
    RedirectState platform = owner(false);
    platform.isPlatform = true;
    RedirectState signingUp = owner(false);
    signingUp.signUpInProgress = true;
    // Can manage roles without being the company owner, which shows that the firm profile and the
    // set-up redirect are not for owners alone.
    RedirectState admin = member();
    admin.isAdmin = true;
    admin.canManageRoles = true;

    const std::optional<QString> stay;
    const Case cases[] = {
        {"loading stays anywhere", loading, "/offers", stay},
        {"signed out to sign-in", signedOut, "/offers", "/sign-in"},
        {"signed out stays on sign-up", signedOut, "/sign-up", stay},
        {"signed out stays on sign-in", signedOut, "/sign-in", stay},
        {"pending account to the waiting page", pendingUser, "/", "/pending"},
        {"pending account stays waiting", pendingUser, "/pending", stay},
        {"active account leaves the waiting page", member(), "/pending", "/"},
        {"worker opening set-up lands home", member(), "/setup", "/"},
        {"worker opening the firm profile lands home", member(), "/company", "/"},
        {"owner opens the firm profile", owner(true), "/company", stay},
        {"admin opens the firm profile", admin, "/company", stay},
        {"worker stays on the settings page", member(), "/settings", stay},
        {"owner without set-up to set-up", owner(false), "/plan", "/setup"},
        {"owner without set-up stays on set-up", owner(false), "/setup", stay},
        {"owner whose profile has not loaded leaves set-up", owner(std::nullopt), "/setup", "/"},
        {"owner whose profile has not loaded stays", owner(std::nullopt), "/plan", stay},
        {"owner with set-up done leaves set-up", owner(true), "/setup", "/"},
        {"no set-up redirect while signing up", signingUp, "/plan", stay},
        {"platform operator never to set-up", platform, "/plan", stay},
        {"admin without firm set-up to set-up", [&] { auto s = admin; s.setupDone = false; return s; }(), "/", "/setup"},
        {"active user on sign-in goes home", member(), "/sign-in", "/"},
        {"active user on sign-up goes home", member(), "/sign-up", "/"},
        {"active user stays elsewhere", member(), "/offers/o1", stay},
    };
    for (const auto& tc : cases) {
        // EXPECT lets the remaining rows run after a failure, and the name tells which row failed.
        EXPECT_EQ(redirectFor(tc.state, tc.location), tc.expected) << tc.name;
    }
}

TEST(RouteParamsTest, YearAndMonthFallBackWhenAbsentNotANumberOrOutOfRange) {
    router::RouteMatch m;
    m.queryParams = {{"year", "2024"}, {"month", "3"}};
    EXPECT_EQ(intParam(m, "year", 1), 2024);
    EXPECT_EQ(intParam(m, "month", 1), 3);
    // The query still holds month 3 at this point, so 11 can only come from the path.
    m.pathParams = {{"month", "11"}};
    EXPECT_EQ(intParam(m, "month", 1), 11) << "the path parameter wins";

    // 0 and 13 lie just outside the months, 3.5 is no whole number, the sixth entry is a digit
    // three outside ASCII, and the last is too large for a 32-bit int.
    const char* badMonths[] = {"0", "13", "x", "", "3.5", "٣", "99999999999"};
    for (const char* bad : badMonths) {
        router::RouteMatch b;
        b.queryParams = {{"month", bad}};
        // The fallback 7 differs from what a lenient parser would make of these texts, such as 3
        // from "3.5".
        EXPECT_EQ(intParam(b, "month", 7), 7) << bad;
    }
    router::RouteMatch y;
    y.queryParams = {{"year", "abc"}};
    EXPECT_EQ(yearParam(y), QDate::currentDate().year());
    // Zero parses as a number, so this covers the range check, while "abc" above covers the
    // parsing.
    y.queryParams = {{"year", "0"}};
    EXPECT_EQ(yearParam(y), QDate::currentDate().year());
}

TEST(AppRouteTest, NamesPathsAndTextForm) {
    EXPECT_EQ(routeName(AppRoute::measureMonths), "measureMonths");
    EXPECT_EQ(routePath(AppRoute::receiptMonths), "/receipts");
    EXPECT_EQ(routePath(AppRoute::home), "/");
    EXPECT_EQ(toString(AppRoute::admin), "AppRoute.admin");
}
