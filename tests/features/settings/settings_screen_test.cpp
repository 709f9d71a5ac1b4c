/*
 * Drives the settings page as a live widget with simulated clicks and checks which rows appear,
 * what they say and what a click changes. The fixture replaces the preference store and the
 * account and firm streams, so a test decides what arrives and when. Changes reach the widgets
 * through the event loop, which is why checks follow a drain or a wait. Opening the page again
 * builds a new container over the same preference file and so stands for a restart. The tests
 * after the fixture cover signing out through the router and two of the page's building blocks on
 * their own.
 */
#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/data/providers.h"
#include "features/company/data/providers.h"
#include "features/reports/presentation/report_schedule_section.h"
#include "features/settings/presentation/settings_section.h"
#include "features/settings/presentation/settings_screen.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/dialog.h"
#include "ui/snack_bar.h"
#include "ui/text.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

// Role and ownership are separate inputs because the page treats them separately: a foreman may or
// may not own the firm.
AppUser person(UserRole role, bool owner, QString name = u"Jana Kovač"_s) {
    return AppUser{.id = u"u1"_s, .fullName = std::move(name), .email = u"jana@bau.at"_s, .role = role,
                   .isCompanyOwner = owner};
}

// A settings page whose signed-in account and firm the test gives, over a
// preference file that survives a restart.
class SettingsScreenTest : public ::testing::Test {
protected:
    // Closes explicitly so that the page goes down in the order close() sets, before the fixture's
    // members are destroyed.
    void TearDown() override { close(); }

    // Builds the page from nothing and may be called repeatedly in one test. Passing no firm
    // leaves the firm stream silent, which is the state of a firm still loading; passing no user
    // sends an explicit "nobody signed in".
    void open(std::optional<AppUser> user, std::optional<Company> company = Company{.name = u"Bau Kovač"_s}) {
        // Has to come first: the overrides of a container that is still open hold raw pointers to
        // the controllers replaced below.
        close();
        users = std::make_unique<async::StreamController<std::optional<AppUser>>>();
        companies = std::make_unique<async::StreamController<Company>>();
        auto prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        auto* u = users.get();
        auto* co = companies.get();
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {
                sharedPreferencesProvider.overrideWithValue(prefs),
                authStateChangesProvider.overrideWith([u](state::Ref&) { return u->stream(); }),
                companyStreamProvider.overrideWith([co](state::Ref&) { return co->stream(); }),
            }});
        users->add(user);
        if (company) companies->add(*company);
        // The callback does nothing; the subscription keeps the account provider listened to while
        // the page is open. The drain that follows lets the account and firm arrive before the
        // screen is built.
        userSub = container->listen(currentUserProvider, [](const std::optional<AppUser>&) {}, false);
        drainEvents();
        screen = std::make_unique<SettingsScreen>(*container);
        screen->resize(1000, 1400);
        screen->show();
        drainEvents();
    }

    // The order matters: the screen refers to the container, so it goes first, then the
    // subscription, then the container. The final drain runs events still queued from the
    // teardown. With nothing open this does no harm, so open() can call it the first time too.
    void close() {
        screen.reset();
        userSub = {};
        container.reset();
        drainEvents();
    }

    // The rows shown, by title, in page order.
    QStringList rows() {
        drainEvents();
        QStringList shown;
        // A row that does not exist and one that is hidden are treated alike. isVisibleTo() asks
        // whether the row would show with the screen, so a row scrolled out of view still counts.
        // Names are collected in the order of the calls below, and expected lists have to follow
        // it.
        auto row = [&](QWidget* w, const QString& name) {
            if (w && w->isVisibleTo(screen.get())) shown << name;
        };
        row(screen->accountCard(), u"account"_s);
        row(screen->setupRow(), u"setup"_s);
        row(screen->companyProfileRow(), u"companyProfile"_s);
        row(screen->reportSchedule(), u"reportSchedule"_s);
        row(screen->adminRow(), u"admin"_s);
        row(screen->guideRow(), u"guide"_s);
        row(screen->employeesRow(), u"employees"_s);
        row(screen->preferences(), u"preferences"_s);
        row(screen->signOutButton(), u"signOut"_s);
        row(screen->deleteAccountButton(), u"deleteAccount"_s);
        return shown;
    }

    // Hidden texts are left out, so a missing entry means the user does not see it, even if the
    // widget exists.
    QStringList texts() {
        QStringList all;
        for (auto* t : screen->findChildren<ui::Text*>())
            if (t->isVisibleTo(screen.get())) all << t->sourceText();
        return all;
    }

    // Lives as long as the test, not the page, so preferences outlast close().
    QTemporaryDir dir;
    // Both controllers are declared above the container and therefore destroyed after it, as its
    // overrides point to them.
    std::unique_ptr<async::StreamController<std::optional<AppUser>>> users;
    std::unique_ptr<async::StreamController<Company>> companies;
    std::unique_ptr<state::ProviderContainer> container;
    async::Subscription userSub;
    std::unique_ptr<SettingsScreen> screen;
};

}  // namespace

TEST_F(SettingsScreenTest, RowsFollowRoleAndOwnership) {
    struct Case {
        const char* name;
        AppUser user;
        bool guideHidden;
        QStringList expected;
    };
    // Owning the firm adds setup, company profile and report schedule. An administrator gets the
    // report schedule without owning, but no account deletion. The guide row needs a hidden guide
    // and a foreman or administrator: the worker has hidden it too and still gets no row.
    const Case cases[] = {
        {"worker", person(UserRole::worker, false), true,
         {"account", "employees", "preferences", "signOut", "deleteAccount"}},
        {"foreman, not the owner", person(UserRole::foreman, false), false,
         {"account", "employees", "preferences", "signOut", "deleteAccount"}},
        {"foreman who hid the guide", person(UserRole::foreman, false), true,
         {"account", "guide", "employees", "preferences", "signOut", "deleteAccount"}},
        {"foreman owning the firm", person(UserRole::foreman, true), false,
         {"account", "setup", "companyProfile", "reportSchedule", "employees", "preferences", "signOut",
          "deleteAccount"}},
        {"administrator", person(UserRole::admin, false), false,
         {"account", "reportSchedule", "admin", "employees", "preferences", "signOut"}},
        {"administrator who hid the guide", person(UserRole::admin, false), true,
         {"account", "reportSchedule", "admin", "guide", "employees", "preferences", "signOut"}},
    };
    for (const auto& tc : cases) {
        {
            // Written for each case, false included, because the file carries over from the case
            // before. The temporary QSettings is destroyed at the end of the statement, which
            // writes the value out before open() reads the file.
            QSettings(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat).setValue(u"guide_dismissed"_s, tc.guideHidden);
        }
        open(tc.user);
        EXPECT_EQ(rows(), tc.expected) << tc.name;
    }
    // The last case left the guide hidden, yet no guide row appears: that row needs an account as
    // well.
    open(std::nullopt);
    EXPECT_EQ(rows(), (QStringList{"employees", "preferences", "signOut"})) << "nobody signed in";
}

TEST_F(SettingsScreenTest, AccountCardShowsRoleInitialAndFacts) {
    // The lower-case umlaut checks that the initial is capitalised beyond ASCII, from "ö" to "Ö".
    AppUser worker = person(UserRole::worker, false, u"ölz Anna"_s);
    worker.foremanDisplayName = u"Jorin Marek"_s;
    open(worker);
    auto* pill = screen->findChild<AppPill*>();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->label(), u"Mitarbeiter"_s);
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains(u"Sie erfassen Ihre eigenen Stunden auf den Baustellen Ihres Vorarbeiters."_s));
    EXPECT_TRUE(shown.contains(u"Bau Kovač"_s));
    EXPECT_TRUE(shown.contains(u"Jorin Marek"_s));
    EXPECT_TRUE(shown.contains(u"Ihr Vorarbeiter"_s));
    // The initial is looked up through accessible names, so the check does not depend on how the
    // avatar draws it.
    const auto names = [&] {
        QStringList n;
        for (auto* w : screen->accountCard()->findChildren<QWidget*>()) n << w->accessibleName();
        return n;
    }();
    EXPECT_TRUE(names.contains(u"Ö"_s)) << "the first letter in capitals";

    // An empty name has no first letter, so the card falls back to "?". The missing firm also
    // tests that its fact is left out instead of shown blank.
    open(person(UserRole::admin, false, u""_s), std::nullopt);
    EXPECT_EQ(screen->findChild<AppPill*>()->label(), u"Administrator"_s);
    EXPECT_FALSE(texts().contains(u"Firma"_s)) << "no firm fact while the firm loads";
    QStringList n;
    for (auto* w : screen->accountCard()->findChildren<QWidget*>()) n << w->accessibleName();
    EXPECT_TRUE(n.contains(u"?"_s));
    EXPECT_FALSE(screen->setupRow()->isVisibleTo(screen.get()));
}

// Pushes two firms into an open page: the row is hidden with no firm, appears with setupDone false
// and goes with setupDone true. An unknown setup state counts as nothing to show.
TEST_F(SettingsScreenTest, SetupRowGoesOnceTheSetupIsDone) {
    open(person(UserRole::foreman, true), std::nullopt);
    EXPECT_FALSE(screen->setupRow()->isVisibleTo(screen.get())) << "hidden while the firm loads";
    companies->add(Company{.name = u"Bau"_s, .setupDone = false});
    drainEvents();
    EXPECT_TRUE(screen->setupRow()->isVisibleTo(screen.get()));
    companies->add(Company{.name = u"Bau"_s, .setupDone = true});
    drainEvents();
    EXPECT_FALSE(screen->setupRow()->isVisibleTo(screen.get()));
}

TEST_F(SettingsScreenTest, ShowingTheGuideAgainRemovesItsRow) {
    {
        QSettings(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat).setValue(u"guide_dismissed"_s, true);
    }
    open(person(UserRole::foreman, false));
    ASSERT_TRUE(screen->guideRow()->isVisibleTo(screen.get()));
    // The click goes to the card inside the row, as that is the part that reacts. It sets the
    // stored flag back to false, and the row disappears without the page being reopened.
    auto* card = screen->guideRow()->findChild<AppCard*>();
    QTest::mouseClick(card, Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(container->read(guideDismissedProvider));
    EXPECT_FALSE(screen->guideRow()->isVisibleTo(screen.get()));
}

TEST_F(SettingsScreenTest, LanguageAndThemeApplyAtOnceAndSurviveARestart) {
    open(person(UserRole::worker, false));
    // Segments are counted from 0 in the order DE, SQ, EN, so clicking segment 1 below picks "sq".
    // With an empty preference file German is selected.
    auto* language = screen->languageChoice();
    QStringList labels;
    for (int i = 0; i < language->buttons()->count(); ++i) labels << language->buttons()->segment(i)->text();
    EXPECT_EQ(labels, (QStringList{"DE", "SQ", "EN"}));
    EXPECT_EQ(language->buttons()->selected(), 0);

    QTest::mouseClick(language->buttons()->segment(1), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(container->read(appL10nProvider).localeName(), u"sq"_s);
    // The screen is still the one opened above, so these texts show that existing widgets are
    // translated in place.
    EXPECT_TRUE(texts().contains(u"Cilësimet"_s));
    EXPECT_TRUE(texts().contains(u"Pamja"_s));
    EXPECT_EQ(screen->signOutButton()->text(), u"Dil"_s);
    EXPECT_EQ(screen->themeChoice()->buttons()->segment(0)->text(), u"Sistemi"_s);

    // Segment 2 is the dark theme; segment 0, read just above, follows the system.
    QTest::mouseClick(screen->themeChoice()->buttons()->segment(2), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(container->read(themeModeControllerProvider), ThemeMode::dark);

    // The first container is gone after this call, so the language and theme found below can come
    // only from the preference file.
    open(person(UserRole::worker, false));
    EXPECT_EQ(container->read(appL10nProvider).localeName(), u"sq"_s);
    EXPECT_EQ(container->read(themeModeControllerProvider), ThemeMode::dark);
    EXPECT_EQ(screen->languageChoice()->buttons()->selected(), 1);
    EXPECT_EQ(screen->themeChoice()->buttons()->selected(), 2);
}

TEST_F(SettingsScreenTest, DeletionAsksFirstAndReportsAFailure) {
    open(person(UserRole::worker, false));
    // Opens the deletion dialog, answers it and returns the texts it showed. They are gathered
    // before the click, because the dialog is gone once answered. An empty label stands for
    // closing it without a choice. The last wait keeps the next call from finding the old dialog.
    auto answer = [&](const QString& button) {
        QTest::mouseClick(screen->deleteAccountButton(), Qt::LeftButton);
        ui::AppDialog* dialog = nullptr;
        // EXPECT followed by a manual return, since ASSERT works only in functions that return
        // void and this lambda returns a list.
        EXPECT_TRUE(waitUntil([&] { return (dialog = screen->findChild<ui::AppDialog*>()) && dialog->isVisible(); }));
        if (!dialog) return QStringList{};
        QStringList shown;
        for (auto* t : dialog->findChildren<ui::Text*>()) shown << t->text();
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == button) QTest::mouseClick(b, Qt::LeftButton);
        if (button.isEmpty()) dialog->reject();
        waitUntil([&] { return !screen->findChild<ui::AppDialog*>(); });
        return shown;
    };
    // Cancelling and closing must have the same outcome: no message appears and the account stays
    // signed in.
    const QStringList shown = answer(u"Abbrechen"_s);
    EXPECT_TRUE(shown.contains(u"Konto endgültig löschen?"_s));
    EXPECT_TRUE(shown.filter(u"Ihr Zugang wird gelöscht"_s).size() == 1);
    answer({});  // closed without an answer
    drainEvents();
    EXPECT_TRUE(ui::snackBarsOf(screen.get()).isEmpty());
    EXPECT_TRUE(container->read(currentUserProvider).has_value());

    // The in-memory service has nobody signed in here, so the deletion fails.
    answer(u"Endgültig löschen"_s);
    // Deletion finishes later than the click, so the message is waited for. A failed wait must end
    // the test here, as first() needs a non-empty list.
    ASSERT_TRUE(waitUntil([&] { return !ui::snackBarsOf(screen.get()).isEmpty(); }));
    EXPECT_EQ(ui::snackBarsOf(screen.get()).first()->message(), u"Das Konto konnte nicht gelöscht werden."_s);
}

// Same dialog as for a worker, with an added warning about the firm. It is rejected at the end, so
// no deletion starts.
TEST_F(SettingsScreenTest, OwnersAreToldTheirFirmGoesToo) {
    open(person(UserRole::foreman, true));
    QTest::mouseClick(screen->deleteAccountButton(), Qt::LeftButton);
    ui::AppDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = screen->findChild<ui::AppDialog*>()) && dialog->isVisible(); }));
    QStringList shown;
    for (auto* t : dialog->findChildren<ui::Text*>()) shown << t->text();
    EXPECT_EQ(shown.filter(u"Ihr Betrieb wird mit gelöscht"_s).size(), 1);
    dialog->reject();
    drainEvents();
}

TEST(SettingsSignOutTest, SignOutLeadsToTheSignInPage) {
    QTemporaryDir dir;
    auto prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
    state::ProviderContainer c(state::ContainerOptions{.overrides = {sharedPreferencesProvider.overrideWithValue(prefs)}});
    // Keeps the account provider listened to, so that the wait below sees the sign-in arrive.
    auto sub = c.listen(currentUserProvider, [](const std::optional<AppUser>&) {}, false);
    await(c.read(authRepositoryProvider)
              ->signIn(QString::fromLatin1(demo_accounts::workerEmail), demo_accounts::Passwords{}.worker));
    // The account reaches the provider through a stream, possibly after signIn() has completed.
    // Waiting here ensures that the settings route is opened with somebody signed in.
    ASSERT_TRUE(waitUntil([&] { return c.read(currentUserProvider).has_value(); }));
    auto router = c.read(goRouterProvider);
    // The test owns the window. Being declared after the container, it is destroyed before it.
    std::unique_ptr<QWidget> window(router->view());
    window->resize(1200, 900);
    window->show();
    router->go(u"/settings"_s);
    SettingsScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = window->findChild<SettingsScreen*>()) != nullptr; }));
    QTest::mouseClick(screen->signOutButton(), Qt::LeftButton);
    // Nothing here navigates after the click: the router itself has to leave the settings page
    // once the account is gone.
    EXPECT_TRUE(waitUntil([&] { return router->current().path == u"/sign-in"_s; }, 3000))
        << router->current().path.toStdString();
    EXPECT_FALSE(c.read(currentUserProvider).has_value());
}

TEST(SettingsSectionTest, ActionMovesBelowTheHeadingOnCompactWindows) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* action = new QPushButton(u"Neu"_s);
    auto* section = new SettingsSection({.title = u"Spalten"_s, .icon = u"tune"_s, .action = action}, &window);
    auto* plain = new SettingsSection({.title = u"Sprache"_s, .icon = u"translate"_s}, &window);
    layout->addWidget(section);
    layout->addWidget(plain);
    window.show();
    // Crosses the limit in both directions, as the button has to move up at 760 and back down at
    // 759. The width set is the window's, not the section's.
    for (int width : {759, 760, 759}) {
        window.resize(width, 600);
        drainEvents();
        EXPECT_EQ(section->actionInHeading(), width >= 760) << width;
        EXPECT_TRUE(action->isVisible());
        // Both positions are converted to the section's coordinates, since the button's parent may
        // differ between the two layouts.
        const QPoint at = action->mapTo(section, QPoint(0, 0));
        const QPoint title = section->title()->mapTo(section, QPoint(0, 0));
        if (width >= 760) {
            EXPECT_GT(at.x(), title.x()) << "at the end of the heading";
        } else {
            // Top plus height minus 1 is the heading's last pixel row: a title at y 10 with height
            // 20 ends at 29, so the button must start at 30 or lower.
            EXPECT_GT(at.y(), title.y() + section->title()->height() - 1) << "below the heading";
        }
    }
    // A section without an action reports none in its heading, and its subtitle widget exists but
    // stays hidden when no subtitle is given.
    EXPECT_FALSE(plain->actionInHeading());
    EXPECT_FALSE(plain->subtitle()->isVisibleTo(plain));
}

// Options are plain values: labelOf turns "de" into the label "DE", while onSelected receives the
// original "de".
TEST(ChoiceRowTest, ReportsOnlyANewChoiceWithoutATick) {
    QStringList picked;
    ChoiceRow<QString> row({.options = {u"de"_s, u"sq"_s, u"en"_s},
                            .selected = u"en"_s,
                            .labelOf = [](const QString& c) { return c.toUpper(); },
                            .onSelected = [&](const QString& c) { picked << c; }});
    row.show();
    EXPECT_EQ(row.buttons()->selected(), 2);
    QTest::mouseClick(row.buttons()->segment(2), Qt::LeftButton);
    EXPECT_TRUE(picked.isEmpty()) << "the selected segment again is no new choice";
    QTest::mouseClick(row.buttons()->segment(0), Qt::LeftButton);
    EXPECT_EQ(picked, QStringList{u"de"_s});
    // The row moves its own selection after a click; the callback above merely records the choice.
    EXPECT_EQ(row.buttons()->selected(), 0);
    // Without a tick the selected segment is as wide as an unselected one of the same label.
    ui::SegmentedButton ticked({{u"DE"_s, {}}});
    // A plain segmented button with the same label, also selected, serves as the measure: its tick
    // makes the segment wider than the one in the row.
    ticked.setSelected(0);
    EXPECT_LT(row.buttons()->segment(0)->sizeHint().width(), ticked.segment(0)->sizeHint().width());
}
