// The whole app on the in-memory backend: the demo administrator lands on the
// platform console, searches the firms and opens one, which shows the viewed
// firm's band with the firm's sections until he leaves it; the demo worker
// never reaches the firm's profile.
#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "core/widgets/stat_strip.h"
#include "features/auth/data/demo_accounts.h"
#include "features/company/presentation/company_profile_screen.h"
#include "features/home/presentation/home_hub_screen.h"
#include "features/platform/presentation/platform_console.h"
#include "routing/app_router.h"
#include "support/event_loop.h"
#include "ui/text.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::waitUntil;

namespace demo_platform_console_test {
namespace {

// The visible button or navigation entry with this text, or none.
QAbstractButton* visibleButton(QWidget& window, const QString& text) {
    // Several pages can hold buttons with the same text at once, so hidden ones are passed over
    // and the first visible match is returned. The result is null when nothing fits, which lets
    // callers poll until the button turns up.
    for (auto* b : window.findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// Checks the console in two states, first with all firms and then narrowed by the search field.
// The rows have to be loaded before the typing starts, or a single row could just mean that
// loading hadn't finished.
TEST(DemoAdministrator, LandsOnThePlatformConsole) {
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    auto& c = *startup.container;
    VeltranoApp window(c);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::adminEmail),
                                                 demo_accounts::Passwords::fromEnvironment().admin));
    PlatformConsole* console = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (console = window.findChild<PlatformConsole*>()) && console->isVisible(); }));
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/"_s);
    ASSERT_TRUE(waitUntil([&] { return console->firmRows().size() == 3; }));
    // value(0) yields a default tile when the list is empty, so a missing tile makes the check
    // fail instead of reading out of range.
    EXPECT_EQ(console->stats()->tiles().value(0).value, u"2/3");

    QTest::keyClicks(console->searchField(), u"linz"_s);
    // There is no wait here, so the list has to be filtered by the time the last key has been
    // handled. The typed word isn't part of the title found, so the search looks at more than the
    // title.
    ASSERT_EQ(console->firmRows().size(), 1);
    EXPECT_EQ(console->firmRows()[0]->titleText(), u"Elektro Kordel");

    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        // The search is cleared so that the picture shows the full list again.
        console->searchField()->clear();
        QTest::qWait(300);
        window.grab().save(shots + u"/app-platform-console.png"_s);
    }
}

// Follows the band through a whole visit: hidden at first, shown once a firm is opened, kept on
// the firm's pages and hidden again after leaving. The same band pointer is used throughout, so
// the test relies on the band staying alive across route changes, while pages are looked up anew.
TEST(DemoAdministrator, OpensAFirmSeesItsBandAndSectionsAndLeavesIt) {
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    auto& c = *startup.container;
    VeltranoApp window(c);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::adminEmail),
                                                 demo_accounts::Passwords::fromEnvironment().admin));
    PlatformConsole* console = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (console = window.findChild<PlatformConsole*>()) && console->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return console->firmRows().size() == 3; }));
    // findChild also returns hidden widgets, so the band can be found before any firm is opened,
    // and its visibility is checked separately.
    auto* band = window.findChild<QWidget*>(u"viewingFirmBar"_s);
    ASSERT_NE(band, nullptr);
    EXPECT_FALSE(band->isVisible()) << "the own firm at start";

    QTest::mouseClick(console->firmRows()[1]->openButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return band->isVisible(); }));
    // Opening a firm leaves the location at the root. The visible band, not the route, tells that
    // a firm is being viewed.
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/"_s);
    QPushButton* leave = window.findChild<QPushButton*>(u"leaveFirmButton"_s);
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(leave->text(), u"Zurück zu meiner Firma"_s);
    bool namesTheFirm = false;
    // The band may hold several texts, so the results are joined with "or" and one exact match is
    // enough.
    for (auto* text : band->findChildren<ui::Text*>()) namesTheFirm |= text->sourceText() == u"Sie sehen gerade Bau Quarnet";
    EXPECT_TRUE(namesTheFirm);

    // The firm's sections lead into its pages with the band kept.
    QAbstractButton* plan = nullptr;
    // The section entry may appear a little later than the band, so the search is repeated until
    // it is visible.
    ASSERT_TRUE(waitUntil([&] { return (plan = visibleButton(window, u"Arbeitsplan"_s)) != nullptr; }));
    QTest::mouseClick(plan, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return c.read(goRouterProvider)->current().location() == u"/plan"_s; }));
    EXPECT_TRUE(band->isVisible());

    QTest::mouseClick(leave, Qt::LeftButton);
    // Leaving has two effects, checked in turn: the band disappears, and the location becomes the
    // administration route rather than the page the firm was left from.
    ASSERT_TRUE(waitUntil([&] { return !band->isVisible(); }));
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/admin"_s);

    // Back on the console, nothing is viewed any more.
    QAbstractButton* home = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (home = visibleButton(window, u"Dashboard"_s)) != nullptr; }));
    QTest::mouseClick(home, Qt::LeftButton);
    // The console is fetched again, because the one found at the start may have been replaced
    // during the visit.
    ASSERT_TRUE(waitUntil([&] { return (console = window.findChild<PlatformConsole*>()) && console->isVisible(); }));
    EXPECT_FALSE(band->isVisible());
}

// Requests the profile route directly, as a link would, and expects to end up at the root with no
// profile page in the window.
TEST(DemoWorker, FollowingTheFirmProfileLinkLandsOnTheHomeHub) {
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    auto& c = *startup.container;
    VeltranoApp window(c);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::workerEmail),
                                                 demo_accounts::Passwords::fromEnvironment().worker));
    HomeHubScreen* home = nullptr;
    // The worker has to be on the home page before the route is requested. Otherwise the
    // navigation after signing in could lead to the same end and hide a failing redirect.
    ASSERT_TRUE(waitUntil([&] { return (home = window.findChild<HomeHubScreen*>()) && home->isVisible(); }));

    c.read(goRouterProvider)->go(u"/company"_s);
    // Start and end share the same location, so there is no change to wait for. Handling the
    // pending events first gives a redirect or a newly built page time to show.
    testing_support::drainEvents();
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/"_s);
    EXPECT_EQ(window.findChild<CompanyProfileScreen*>(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return (home = window.findChild<HomeHubScreen*>()) && home->isVisible(); }));
}

}  // namespace
}  // namespace demo_platform_console_test
