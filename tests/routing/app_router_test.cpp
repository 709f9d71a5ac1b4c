/*
 * Drives a router taken from a provider container through sign-in, sign-out and direct navigation,
 * and checks both the current path and the widgets found in the router's view. Every test builds
 * its own fixture, so no sign-in state or settings file passes from one test to another. Changes
 * of the sign-in state reach the router through the event loop, so the tests wait for the path
 * first and drain events before they look for pages. Matching a location and building one from a
 * route name need neither a signed-in user nor a running loop.
 */
#include "core/preferences/shared_preferences.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/data/providers.h"
#include "features/auth/presentation/auth_controller.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The member order matters: `dir` is built first because the settings override takes its path, and
// it is destroyed last, after the container that holds the settings.
struct Fixture {
    QTemporaryDir dir;
    state::ProviderContainer c{{.overrides = {sharedPreferencesProvider.overrideWithValue(
                                    std::make_shared<QSettings>(dir.filePath("p.ini"), QSettings::IniFormat))}}};
    std::shared_ptr<router::Router> router() { return c.read(goRouterProvider); }
};

}  // namespace

TEST(AppRouterTest, SignInStateDrivesTheRedirects) {
    Fixture f;
    auto r = f.router();
    QWidget* view = r->view();
    // While the sign-in state loads the redirect stays at "/", but neither
    // the shell nor the home hub is built for the moment until it leaves.
    EXPECT_TRUE(view->findChildren<QWidget*>(u"appShell"_s).isEmpty());
    EXPECT_TRUE(view->findChildren<QWidget*>(u"homeHubScreen"_s).isEmpty());
    // The redirect comes once the sign-in state has loaded, so the wait has to keep the loop
    // running. It is an ASSERT because the steps below start from the sign-in page.
    ASSERT_TRUE(testing_support::waitUntil([&] { return r->current().path == u"/sign-in"_s; }))
        << r->current().path.toStdString();
    EXPECT_EQ(view->findChildren<SignInScreen*>().size(), 1);

    // There is no wait here: the redirect is expected to be applied by the time `go` returns.
    r->go(u"/offers"_s);
    EXPECT_EQ(r->current().path, u"/sign-in"_s) << "signed out: every page leads to sign-in";

    auto repo = f.c.read(authRepositoryProvider);
    // Signing in goes through the repository and not the form, so the router has to notice the new
    // state by itself. A failed sign-in is rethrown by `await` and ends the test here.
    testing_support::await(repo->signIn(QString::fromLatin1(demo_accounts::workerEmail),
                                        demo_accounts::Passwords::fromEnvironment().worker));
    ASSERT_TRUE(testing_support::waitUntil([&] { return r->current().path == u"/"_s; }))
        << "signing in leaves the sign-in page: " << r->current().path.toStdString();
    // The path can be right before the widgets are. Draining also runs deferred deletions, which
    // matters for the exact counts below.
    testing_support::drainEvents();
    EXPECT_EQ(view->findChildren<QWidget*>(u"appShell"_s).size(), 1);
    EXPECT_EQ(view->findChildren<QWidget*>(u"homeHubScreen"_s).size(), 1);

    testing_support::await(repo->signOut());
    ASSERT_TRUE(testing_support::waitUntil([&] { return r->current().path == u"/sign-in"_s; }));
}

TEST(AppRouterTest, AnUnknownLocationShowsTheNotFoundPage) {
    Fixture f;
    auto r = f.router();
    QWidget* view = r->view();
    auto repo = f.c.read(authRepositoryProvider);
    // Signed out, the unknown location would lead to sign-in and the not-found page would never
    // show.
    testing_support::await(repo->signIn(QString::fromLatin1(demo_accounts::workerEmail),
                                        demo_accounts::Passwords::fromEnvironment().worker));
    ASSERT_TRUE(testing_support::waitUntil([&] { return r->current().path == u"/"_s; }));
    r->go(u"/nowhere/at/all"_s);
    testing_support::drainEvents();
    auto* page = view->findChild<QWidget*>(u"notFoundScreen"_s);
    ASSERT_NE(page, nullptr);
    bool found = false;
    for (auto* l : page->findChildren<QLabel*>()) found = found || l->text() == u"Diese Seite existiert nicht."_s;
    EXPECT_TRUE(found);
}

TEST(AppRouterTest, TheSiteLogRoutesMatchWithTheirParameters) {
    Fixture f;
    auto r = f.router();
    // `match` resolves a location without going there, so the path stays where it is and no
    // redirect gets in the way.
    const auto site = r->match(u"/plan/site/s1?year=2024&month=3"_s);
    EXPECT_EQ(site.name, u"site"_s);
    EXPECT_TRUE(site.inShell);
    EXPECT_EQ(site.pathParams.value(u"siteId"_s), u"s1"_s);
    EXPECT_EQ(site.queryParams.value(u"year"_s), u"2024"_s);
    EXPECT_EQ(site.queryParams.value(u"month"_s), u"3"_s);
    EXPECT_EQ(r->match(u"/plan"_s).name, u"planMonths"_s);
    EXPECT_EQ(r->match(u"/plan/row"_s).name, u"entryNew"_s);
    // The space in the id must come out as %20, and the query is expected with month before year
    // although year is passed first.
    EXPECT_EQ(r->namedLocation(u"site"_s, {{u"siteId"_s, u"s 1"_s}}, {{u"year"_s, u"2024"_s}, {u"month"_s, u"3"_s}}),
              u"/plan/site/s%201?month=3&year=2024"_s);
    EXPECT_FALSE(r->match(u"/plan/site"_s).found()) << "a site needs its id";
    // The editor's routes on a site.
    EXPECT_EQ(r->match(u"/plan/site/s1/row"_s).name, u"entryNewOnSite"_s);
    const auto edit = r->match(u"/plan/site/s1/row/e7?year=2024&month=3"_s);
    EXPECT_EQ(edit.name, u"entryEdit"_s);
    EXPECT_EQ(edit.pathParams.value(u"siteId"_s), u"s1"_s);
    EXPECT_EQ(edit.pathParams.value(u"entryId"_s), u"e7"_s);
    // Without query parameters the location must end at the path, with no trailing question mark.
    EXPECT_EQ(r->namedLocation(u"entryEdit"_s, {{u"siteId"_s, u"s1"_s}, {u"entryId"_s, u"e7"_s}}),
              u"/plan/site/s1/row/e7"_s);

    // Signed in, "/plan" shows the month overview inside the shell.
    QWidget* view = r->view();
    auto repo = f.c.read(authRepositoryProvider);
    testing_support::await(repo->signIn(QString::fromLatin1(demo_accounts::workerEmail),
                                        demo_accounts::Passwords::fromEnvironment().worker));
    ASSERT_TRUE(testing_support::waitUntil([&] { return r->current().path == u"/"_s; }));
    r->goNamed(u"planMonths"_s);
    testing_support::drainEvents();
    EXPECT_EQ(r->current().path, u"/plan"_s);
    EXPECT_EQ(view->findChildren<QWidget*>(u"monthScreen"_s).size(), 1);
    EXPECT_EQ(view->findChildren<QWidget*>(u"appShell"_s).size(), 1);
}
