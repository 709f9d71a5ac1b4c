// The whole app on the in-memory backend: the demo foreman signs in and
// lands on his console, with the crews of today's month and the
// getting-started card of the firm's owner; the demo worker lands on the
// worker's home.
#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "core/widgets/stat_strip.h"
#include "features/auth/data/demo_accounts.h"
#include "features/employees/data/site_crews_provider.h"
#include "features/employees/presentation/crew_card.h"
#include "features/employees/presentation/foreman_console.h"
#include "features/employees/presentation/team_panel.h"
#include "features/home/presentation/getting_started_card.h"
#include "features/home/presentation/home_hub_screen.h"
#include "routing/app_router.h"
#include "support/event_loop.h"
#include "ui/text.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::waitUntil;

namespace {

// Starts a complete app with its own settings directory and window; both tests then sign in with a
// different account and check which page the home hub chose. The members depend on their order:
// the container reference needs the startup object, and the window needs the container.
// Destruction runs the other way, so the window goes first and the directory last. Signing in is
// left to the test and must come before home(), which waits for the hub and returns null if it
// never shows.
struct DemoApp {
    QTemporaryDir dir;
    app::Startup startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    state::ProviderContainer& c = *startup.container;
    VeltranoApp window{c};
    DemoApp() {
        window.resize(1400, 900);
        window.show();
    }
    HomeHubScreen* home() {
        HomeHubScreen* hub = nullptr;
        return waitUntil([&] { return (hub = window.findChild<HomeHubScreen*>()) && hub->isVisible(); }) ? hub
                                                                                                          : nullptr;
    }
};

TEST(DemoForemanConsole, TheForemanLandsOnHisConsole) {
    DemoApp app;
    const auto pw = demo_accounts::Passwords::fromEnvironment();
    ASSERT_TRUE(testing_support::signInOnThePage(app.window, QString::fromLatin1(demo_accounts::foremanEmail), pw.foreman));
    HomeHubScreen* hub = app.home();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->shownPage(), HomeHubScreen::Page::foremanConsole);
    auto* console = hub->findChild<ForemanConsole*>();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->isVisible());
    EXPECT_EQ(console->greeting(), u"Guten Tag, Jorin"_s);

    // The crews of today's month, as many as the month's sites.
    const QDate today = QDate::currentDate();
    // The check for an empty list matters: before anything has loaded, 0 cards would equal 0 crews
    // and the wait would end at once.
    ASSERT_TRUE(waitUntil([&] {
        return !console->crewCards().isEmpty() &&
               console->crewCards().size() == app.c.read(siteCrewsProvider({today.year(), today.month()})).size();
    })) << "the demo rows lie in today's month";
    // The third tile shows the number of crews as text, so three cards would need "3".
    EXPECT_EQ(console->stats()->tiles()[2].value, QString::number(console->crewCards().size()));
    // The team: the demo worker.
    ASSERT_TRUE(waitUntil([&] { return console->teamPanel()->rows().size() == 1; }));
    // The owner's checklist: the demo firm has no logo yet.
    ASSERT_NE(console->gettingStarted(), nullptr);
    // The card exists before it has anything to show, hence a wait on its state after the null
    // check.
    ASSERT_TRUE(waitUntil([&] { return console->gettingStarted()->shows(); }));
    // Steps count from 0, so the first one is highlighted.
    EXPECT_EQ(console->gettingStarted()->highlightedStep(), 0);

    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        app.window.grab().save(shots + u"/app-foreman-console.png"_s);
    }

    // A crew card opens its site's log.
    const QString siteId = console->crewCards()[0]->crew().site.id;
    // The site id was copied out beforehand because the click leaves the console, whose cards may
    // not outlive it. The route is checked without a wait, so it must change while the click is
    // being handled.
    QTest::mouseClick(console->crewCards()[0], Qt::LeftButton);
    EXPECT_EQ(app.c.read(goRouterProvider)->current().location(), u"/plan/site/"_s + siteId);
}

TEST(DemoForemanConsole, TheWorkerLandsOnTheWorkersHome) {
    DemoApp app;
    const auto pw = demo_accounts::Passwords::fromEnvironment();
    ASSERT_TRUE(testing_support::signInOnThePage(app.window, QString::fromLatin1(demo_accounts::workerEmail), pw.worker));
    HomeHubScreen* hub = app.home();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->shownPage(), HomeHubScreen::Page::workerHome);
    // For a worker the console must not exist under the hub at all; a hidden one would fail here.
    EXPECT_EQ(hub->findChild<ForemanConsole*>(), nullptr);
    // Looked up by object name, as the type alone would match whichever text widget came first.
    auto* greeting = hub->findChild<ui::Text*>(u"greeting"_s);
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->sourceText(), u"Guten Tag, Telo"_s);
}

}  // namespace
