/*
 * Checks which page the home hub shows for each role, first through the pure mapping and then on a
 * live hub while the signed-in user changes. The hub is built once and has to swap its page by
 * itself, which happens through the event loop and is waited for. The last test replaces the clock
 * to carry the worker's home across a year's end.
 */
#include "features/platform/presentation/platform_console.h"
#include "features/employees/console/console_fixture.h"

#include "core/utils/date_format.h"
#include "features/employees/presentation/foreman_console.h"
#include "features/home/presentation/home_hub_screen.h"
#include "support/manual_clock.h"
#include "ui/text.h"

using namespace console_testing;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

class HomeHubRolesTest : public ConsoleTest {};

// Visibility is judged relative to `w`, so a text counts unless it or a widget between it and `w`
// is hidden, even if `w` itself isn't on screen.
QStringList shownTexts(const QWidget& w) {
    QStringList out;
    for (auto* t : w.findChildren<ui::Text*>())
        if (t->isVisibleTo(&w)) out << t->sourceText();
    return out;
}

}  // namespace

TEST(HomeHubPages, TheRoleChoosesThePage) {
    const struct {
        std::optional<UserRole> role;
        HomeHubScreen::Page page;
    } cases[] = {{UserRole::foreman, HomeHubScreen::Page::foremanConsole},
                 {UserRole::worker, HomeHubScreen::Page::workerHome},
                 {UserRole::admin, HomeHubScreen::Page::platformConsole},
                 {std::nullopt, HomeHubScreen::Page::workerHome}};
    for (const auto& c : cases) {
        // Without a role no user is made at all, so the last case stands for being signed out,
        // which leads to the worker's home.
        std::optional<AppUser> user;
        if (c.role) user = AppUser{.id = u"u"_s, .role = *c.role};
        EXPECT_EQ(HomeHubScreen::pageOf(user), c.page);
    }
}

TEST_F(HomeHubRolesTest, AForemanGetsTheConsoleAndAWorkerTheHomeOnSignInChanges) {
    signInForeman();
    auto* hub = show(new HomeHubScreen(*container));
    EXPECT_EQ(hub->shownPage(), HomeHubScreen::Page::foremanConsole);
    EXPECT_NE(hub->findChild<ForemanConsole*>(), nullptr);
    EXPECT_FALSE(shownTexts(*hub).contains(u"Mein Monat"_s));

    signInWorker();
    ASSERT_TRUE(waitUntil([&] { return hub->shownPage() == HomeHubScreen::Page::workerHome; }));
    // The old console has to be gone, not merely covered. This is waited for separately, because
    // the page value may change before the widget is destroyed.
    ASSERT_TRUE(waitUntil([&] { return hub->findChild<ForemanConsole*>() == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return shownTexts(*hub).contains(u"Mein Monat"_s); }))
        << shownTexts(*hub).join(u" | "_s).toStdString();

    signInAdmin();
    ASSERT_TRUE(waitUntil([&] { return hub->shownPage() == HomeHubScreen::Page::platformConsole; }));
    EXPECT_NE(hub->findChild<PlatformConsole*>(), nullptr);
}

TEST_F(HomeHubRolesTest, TheWorkersHomeMovesToTheNewMonthAtItsNextRebuild) {
    auto clock = std::make_shared<testing_support::ManualClock>(QDateTime(QDate(2026, 12, 31), QTime(23, 55)));
    // The container is made anew with the test's clock before signing in and before the hub
    // exists, so both use it. The cast gives the provider the base type it holds.
    makeContainer({clockProvider.overrideWithValue(std::static_pointer_cast<async::Clock>(clock))});
    signInWorker();
    auto* hub = show(new HomeHubScreen(*container));
    EXPECT_TRUE(shownTexts(*hub).contains(monthYearLabelFor(u"de"_s, 2026, 12)));
    // Ten minutes later it is a new month and year. Moving the clock isn't relied on to refresh
    // the page; the inserts below cause the rebuild that picks up January.
    clock->setNow(QDateTime(QDate(2027, 1, 1), QTime(0, 5)));
    sites.insert(site(u"jan"_s, u"Neujahr"_s, QDate(2027, 1, 1)));
    entries.insert(row(u"r1"_s, u"jan"_s, QDate(2027, 1, 1), {u"Telo Quarnet"_s}));
    ASSERT_TRUE(waitUntil([&] { return shownTexts(*hub).contains(monthYearLabelFor(u"de"_s, 2027, 1)); }));
    // The figures are January's: one row of four hours.
    EXPECT_TRUE(waitUntil([&] { return shownTexts(*hub).contains(u"4 Std."_s); }));
}
