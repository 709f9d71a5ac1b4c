// The way of a firm owner through the set-up wizard, with the real router,
// redirects and in-memory stores.
#include "core/preferences/shared_preferences.h"
#include "core/widgets/wizard_scaffold.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/data/providers.h"
#include "features/company/data/local_company_repository.h"
#include "features/company/data/providers.h"
#include "features/company/presentation/company_profile_screen.h"
#include "features/company/presentation/company_setup_screen.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::waitUntil;

namespace {

// Holds a provider container over temporary settings, the router and its visible view, with the
// demo firm's set-up still open. A test signs in, waits with at() for the redirect, and then works
// the wizard that it finds in the widget tree.
class SetupRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto company = std::dynamic_pointer_cast<LocalCompanyRepository>(c.read(companyRepositoryProvider));
        // The cast gives null if the provider holds another kind of repository. A fatal failure in
        // SetUp keeps the test body from running, so the tests can rely on the cast afterwards.
        ASSERT_TRUE(company);
        // The demo firm before its owner finished the set-up.
        testing_support::await(company->saveProfile(LocalCompanyRepository::demoCompany().copyWith({.setupDone = false})));
        // Read after the profile is stored, so the router starts out with the set-up already
        // marked as open.
        router = c.read(goRouterProvider);
        view.reset(router->view());
        view->resize(1200, 900);
        view->show();
    }

    // The view goes first, while the router and the container it was built from still exist;
    // events it left behind are then run before the members are destroyed.
    void TearDown() override {
        view.reset();
        testing_support::drainEvents();
    }

    void signInAs(const char* email, const QString& password) {
        testing_support::await(c.read(authRepositoryProvider)->signIn(QString::fromLatin1(email), password));
    }

    // The sign-in may complete before the redirect has taken place, so the path is polled. A
    // timeout gives false, and the caller can then print the path it got stuck on.
    bool at(const QString& path) {
        return waitUntil([&] { return router->current().path == path; });
    }

    // Pending events run first so that the page of the current path is in place. Null means that
    // the view holds no wizard, which the first test uses to show that it has gone.
    CompanySetupScreen* wizard() {
        testing_support::drainEvents();
        return view->findChild<CompanySetupScreen*>();
    }

    bool setupDone() {
        return std::dynamic_pointer_cast<LocalCompanyRepository>(c.read(companyRepositoryProvider))->current().setupDone;
    }

    // Stands before the container so that it is destroyed after it, and the settings file outlives
    // its user.
    QTemporaryDir dir;
    state::ProviderContainer c{{.overrides = {sharedPreferencesProvider.overrideWithValue(
                                    std::make_shared<QSettings>(dir.filePath("p.ini"), QSettings::IniFormat))}}};
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> view;
    demo_accounts::Passwords passwords = demo_accounts::Passwords::fromEnvironment();
};

TEST_F(SetupRoutingTest, AnOwnerFinishesTheSetUpAndLandsHome) {
    signInAs(demo_accounts::foremanEmail, passwords.foreman);
    ASSERT_TRUE(at(u"/setup"_s)) << router->current().path.toStdString();
    router->go(u"/settings"_s);
    // Checked without waiting: the redirect has to be settled by the time go() returns.
    EXPECT_EQ(router->current().path, u"/setup"_s) << "every page leads to the wizard meanwhile";

    CompanySetupScreen* screen = wizard();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->showsWizard(); }));
    // Stops on the last step, since the click there saves instead of advancing. With four steps,
    // three clicks lead from 0 to 3 and the separate click after the loop finishes.
    while (screen->step() < CompanySetupScreen::stepCount - 1)
        QTest::mouseClick(screen->wizard()->primaryButton(), Qt::LeftButton);
    QTest::mouseClick(screen->wizard()->primaryButton(), Qt::LeftButton);

    ASSERT_TRUE(at(u"/"_s)) << router->current().path.toStdString();
    EXPECT_TRUE(setupDone());
    testing_support::drainEvents();
    EXPECT_EQ(wizard(), nullptr);
    router->go(u"/setup"_s);
    EXPECT_EQ(router->current().path, u"/"_s) << "a finished set-up sends the owner away from the wizard";
    router->go(u"/company"_s);
    EXPECT_EQ(router->current().name, u"companyProfile"_s);
    testing_support::drainEvents();
    EXPECT_NE(view->findChild<CompanyProfileScreen*>(), nullptr);
}

// A logo stored while the wizard is open survives the wizard's final save of
// its working copy.
TEST_F(SetupRoutingTest, TheLogoUploadedInTheWizardIsKeptWhenItFinishes) {
    signInAs(demo_accounts::foremanEmail, passwords.foreman);
    ASSERT_TRUE(at(u"/setup"_s));
    CompanySetupScreen* screen = wizard();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->showsWizard(); }));
    auto company = std::dynamic_pointer_cast<LocalCompanyRepository>(c.read(companyRepositoryProvider));
    // Stored straight in the repository after the wizard has taken its working copy, so that copy
    // does not contain the logo. The final save must therefore not wipe it.
    testing_support::await(company->saveLogo(QByteArray("logo-jpeg")));
    testing_support::drainEvents();
    while (screen->step() < CompanySetupScreen::stepCount - 1)
        QTest::mouseClick(screen->wizard()->primaryButton(), Qt::LeftButton);
    QTest::mouseClick(screen->wizard()->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(at(u"/"_s)) << router->current().path.toStdString();
    EXPECT_TRUE(setupDone());
    // Compares the bytes themselves, so a replaced logo would fail as well as a lost one.
    EXPECT_EQ(company->current().logo, QByteArray("logo-jpeg"));
}

TEST_F(SetupRoutingTest, DoThisLaterAlsoEndsTheWizard) {
    signInAs(demo_accounts::foremanEmail, passwords.foreman);
    ASSERT_TRUE(at(u"/setup"_s));
    CompanySetupScreen* screen = wizard();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->showsWizard(); }));
    // Pressed on the first page, without walking through the steps; the redirect home still needs
    // the set-up to be marked as done.
    QTest::mouseClick(screen->laterButton(), Qt::LeftButton);
    ASSERT_TRUE(at(u"/"_s)) << router->current().path.toStdString();
    EXPECT_TRUE(setupDone());
}

TEST_F(SetupRoutingTest, AWorkerNeverSeesTheWizard) {
    signInAs(demo_accounts::workerEmail, passwords.worker);
    // The firm's set-up is still open here, as SetUp left it, so it is the worker's account that
    // makes the difference: the sign-in leads home, and asking for "/setup" leads there too.
    ASSERT_TRUE(at(u"/"_s));
    router->go(u"/setup"_s);
    EXPECT_EQ(router->current().path, u"/"_s);
}

}  // namespace
