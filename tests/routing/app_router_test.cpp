#include "core/preferences/shared_preferences.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/data/providers.h"
#include "features/auth/presentation/auth_controller.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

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
    ASSERT_TRUE(testing_support::waitUntil([&] { return r->current().path == u"/sign-in"_s; }))
        << r->current().path.toStdString();

    r->go(u"/offers"_s);
    EXPECT_EQ(r->current().path, u"/sign-in"_s) << "signed out: every page leads to sign-in";

    auto repo = f.c.read(authRepositoryProvider);
    testing_support::await(repo->signIn(QString::fromLatin1(demo_accounts::workerEmail),
                                        demo_accounts::Passwords::fromEnvironment().worker));
    ASSERT_TRUE(testing_support::waitUntil([&] { return r->current().path == u"/"_s; }))
        << "signing in leaves the sign-in page: " << r->current().path.toStdString();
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
