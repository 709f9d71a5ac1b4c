// Writes the firm's profile page and set-up wizard to PNG files in both
// themes, German and Albanian, at 1280 and 600 pixels, for people to look
// at. Runs only when VELTRANO_GALLERY_DIR names a folder.
#include "company_screen_fixture.h"

#include "features/auth/data/demo_accounts.h"
#include "features/auth/data/providers.h"
#include "features/company/data/local_company_repository.h"
#include "support/await.h"

#include "core/widgets/wizard_scaffold.h"
#include "features/auth/presentation/auth_field.h"
#include "features/company/presentation/company_profile_screen.h"
#include "features/company/presentation/company_setup_screen.h"

#include <QDir>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;
using namespace company_screens;

namespace {

// Adds nothing to the fixture; the separate suite name lets a test filter pick the gallery by
// itself.
class Screenshots : public CompanyScreenTest {};

TEST_F(Screenshots, CompanyPages) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    // An unset variable also reads as an empty string, so unset and empty are treated alike and no
    // folder is made.
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    // Two themes, two languages and two widths give eight rounds, and each writes five pictures:
    // the profile page and four wizard steps, 40 files in all. The screens are built anew in each
    // round, after the theme and language are set.
    for (const bool dark : {false, true}) {
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            setLanguage(language);
            for (const int width : {1280, 600}) {
                // The first arg() call fills %1 and %2 together and the second fills %3, for
                // example "dark-sq-600". The tag keeps rounds from overwriting each other's files.
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                // Resizes first, then runs pending events and waits 250 ms, so that layout and
                // painting can settle before the grab. Width and tag are captured from the current
                // round.
                auto shoot = [&](QWidget* w, const QString& name, int height = 860) {
                    w->resize(width, height);
                    testing_support::drainEvents();
                    QTest::qWait(250);
                    w->grab().save(dir + u"/"_s + name + u"-"_s + tag + u".png"_s);
                };

                closeWindow();
                auto* profile = show(new CompanyProfileScreen(*container), width);
                Company company = fullProfile();
                company.logo = pngBytes(QColor(0x0f766e), 120);
                deliver(company);
                // The whole form at once: a window as tall as its content.
                auto* scroll = profile->findChild<QScrollArea*>();
                // The page sits in a scroll area, so a grab at the usual 860 pixels would cut it
                // off. The height follows the content plus 40: content of 1500 pixels gives a
                // window of 1540.
                shoot(profile, u"company-profile"_s, scroll->widget()->sizeHint().height() + 40);

                closeWindow();
                auto* setup = show(new CompanySetupScreen(*container), width);
                deliver(Company{.name = u"Malerei Berisha"_s, .industry = u"Malerei"_s});
                shoot(setup, u"company-setup-0"_s);
                setup->wizard()->primaryButton()->click();
                shoot(setup, u"company-setup-1"_s);
                setup->wizard()->primaryButton()->click();
                // Picked before the third picture so that it shows a chosen swatch.
                setup->swatches()[1]->click();
                shoot(setup, u"company-setup-2"_s);
                setup->wizard()->primaryButton()->click();
                shoot(setup, u"company-setup-3"_s);
            }
        }
    }
}

// The pages as the app shows them: the demo owner signed in over the
// in-memory stores, "/setup" on its own and "/company" inside the shell.
TEST(RoutedScreenshots, CompanyPagesInTheApp) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    ui::Theme::apply(AppTheme::light());
    // Declared before the container, so it is destroyed after it: the settings file is still in
    // place while the container goes away. The temporary folder also keeps the run out of the
    // user's own settings.
    QTemporaryDir prefsDir;
    state::ProviderContainer c{{.overrides = {sharedPreferencesProvider.overrideWithValue(std::make_shared<QSettings>(
                                    prefsDir.filePath(u"p.ini"_s), QSettings::IniFormat))}}};
    auto company = std::dynamic_pointer_cast<LocalCompanyRepository>(c.read(companyRepositoryProvider));
    // Saved before the sign-in, because the unfinished set-up is what sends the owner to "/setup"
    // below.
    testing_support::await(company->saveProfile(LocalCompanyRepository::demoCompany().copyWith({.setupDone = false})));
    auto router = c.read(goRouterProvider);
    // The test owns the view, and as a later local it is destroyed before the router and the
    // container.
    std::unique_ptr<QWidget> view(router->view());
    testing_support::await(c.read(authRepositoryProvider)
                               ->signIn(QString::fromLatin1(demo_accounts::foremanEmail),
                                        demo_accounts::Passwords::fromEnvironment().foreman));
    ASSERT_TRUE(testing_support::waitUntil([&] { return router->current().path == u"/setup"_s; }));
    for (const int width : {1280, 600}) {
        view->resize(width, 860);
        view->show();
        testing_support::drainEvents();
        QTest::qWait(250);
        view->grab().save(dir + u"/app-setup-%1.png"_s.arg(width));
    }
    // Starts from the current profile so that just the done mark changes. The wait for "/"
    // matters: while the set-up counts as open, going to "/company" would lead back to the wizard.
    testing_support::await(company->saveProfile(company->current().copyWith({.setupDone = true})));
    ASSERT_TRUE(testing_support::waitUntil([&] { return router->current().path == u"/"_s; }));
    router->go(u"/company"_s);
    // The view is already visible from the first loop, so resizing is enough here.
    for (const int width : {1280, 600}) {
        view->resize(width, 860);
        testing_support::drainEvents();
        QTest::qWait(250);
        view->grab().save(dir + u"/app-company-%1.png"_s.arg(width));
    }
}

}  // namespace
