/*
 * Tests the home hub's tile layout, greeting and demo figures on a screen built directly on a
 * small container. The container replaces just the preferences and the current user, so each case
 * controls who is signed in. The screen is filled through the event loop, so the tests run it
 * before they look up widgets by object name or text.
 */
#include "core/preferences/shared_preferences.h"
#include "features/auth/data/providers.h"
#include "features/home/presentation/home_hub_screen.h"
#include "support/event_loop.h"
#include "ui/text.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The directory is declared before the container and so is destroyed after it. The settings file
// inside it stays available for as long as the container may hold the settings.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<state::ProviderContainer> container;
    explicit Fixture(std::optional<AppUser> user) {
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(
                              std::make_shared<QSettings>(dir.filePath("p.ini"), QSettings::IniFormat)),
                          currentUserProvider.overrideWithValue(user)}});
    }
};

// Unlike a visibility check, this also returns the texts of hidden widgets.
QStringList texts(const QWidget& w) {
    QStringList out;
    for (auto* t : w.findChildren<ui::Text*>()) out << t->sourceText();
    return out;
}

}  // namespace

TEST(HomeHubScreenTest, TilesPerLineFollowTheWidth) {
    // The expected counts agree with width / 150 rounded down and kept between 2 and 4: 599 gives
    // 3, 600 gives 4, 1200 would give 8 and is held at 4, and 0 still gives 2.
    const std::pair<double, int> cases[] = {{299, 2}, {300, 2}, {450, 3}, {599, 3}, {600, 4}, {1200, 4}, {0, 2}};
    for (auto [width, expected] : cases) EXPECT_EQ(HomeHubScreen::tilesPerLine(width), expected) << width;
}

TEST(HomeHubScreenTest, GreetsWithTheFirstWordAndShowsTheMonth) {
    struct Case {
        std::optional<QString> fullName;
        QString greeting;
    };
    // The name is cut at the first space and not trimmed before, so " Ana Berisha" has an empty
    // first word and greets like no user at all.
    const Case cases[] = {
        {u"Ana Berisha"_s, u"Guten Tag, Ana"_s},
        {u"Mergim"_s, u"Guten Tag, Mergim"_s},
        {u" Ana Berisha"_s, u"Guten Tag, "_s},
        {std::nullopt, u"Guten Tag, "_s},
    };
    for (const auto& tc : cases) {
        std::optional<AppUser> user;
        if (tc.fullName) {
            user = AppUser{};
            user->fullName = *tc.fullName;
            user->status = MembershipStatus::active;
        }
        // Declared before the screen, so the screen is destroyed first and never outlives its
        // container.
        Fixture f(user);
        HomeHubScreen screen(*f.container);
        testing_support::drainEvents();
        auto* greeting = screen.findChild<ui::Text*>(u"greeting"_s);
        ASSERT_NE(greeting, nullptr);
        EXPECT_EQ(greeting->sourceText(), tc.greeting);
        EXPECT_TRUE(texts(screen).contains(u"Mein Monat"_s));
        EXPECT_EQ(screen.findChild<QWidget*>(u"foremanPill"_s), nullptr);
    }
}

TEST(HomeHubScreenTest, AForemanNameShowsAsAPill) {
    AppUser user;
    user.fullName = u"Ana Berisha"_s;
    // This name is what brings up the pill; the users above leave it unset and must not have one.
    user.foremanDisplayName = u"Telo Quarnet"_s;
    Fixture f(user);
    HomeHubScreen screen(*f.container);
    testing_support::drainEvents();
    EXPECT_NE(screen.findChild<QWidget*>(u"foremanPill"_s), nullptr);
}

TEST(HomeHubScreenTest, TheDemoMonthFillsTheFiguresAndRecentLists) {
    AppUser user;
    user.fullName = u"Ana Berisha"_s;
    Fixture f(user);
    HomeHubScreen screen(*f.container);
    // The heading of the recent list is the sign that the demo rows have arrived; the figures are
    // read after that.
    ASSERT_TRUE(testing_support::waitUntil([&] { return texts(screen).contains(u"Zuletzt erfasst"_s); }));
    QStringList figures;
    for (auto* t : screen.findChildren<ui::Text*>(u"figureValue"_s)) figures << t->sourceText();
    ASSERT_EQ(figures.size(), 4);
    // Only "not zero" is checked, as the demo rows depend on the current date.
    EXPECT_NE(figures[0], u"0 Std."_s) << "the demo rows of today's month have hours";
}
