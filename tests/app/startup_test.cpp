#include "app/run_app.h"
#include "core/data/backend.h"
#include "core/observers/provider_logger.h"
#include "core/preferences/shared_preferences.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

TEST(StartupTest, PreferencesReachTheAppThroughTheOverride) {
    QTemporaryDir dir;
    auto settings = std::make_shared<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat);
    auto startup = app::prepare(settings);
    EXPECT_EQ(startup.container->read(sharedPreferencesProvider), settings);
}

TEST(StartupTest, SharedPreferencesWithoutOverrideFailsWithItsMessage) {
    state::ProviderContainer c;
    try {
        c.read(sharedPreferencesProvider);
        FAIL() << "expected an error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "sharedPreferencesProvider must be overridden");
    }
}

TEST(StartupTest, TheDefaultBuildRunsOnTheInMemoryBackend) {
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath("p.ini"), QSettings::IniFormat));
    EXPECT_EQ(startup.container->read(backendProvider), Backend::local);
}

TEST(StartupTest, BackendCountsAsConfiguredOnlyWithBothSettings) {
    struct Case {
        QString url, key;
        Backend expected;
    };
    const Case cases[] = {
        {"", "", Backend::local},
        {"https://p.example.test", "", Backend::local},
        {"", "sb_publishable_x", Backend::local},
        {"https://p.example.test", "sb_publishable_x", Backend::supabase},
    };
    for (const auto& tc : cases) {
        state::ProviderContainer c({.overrides = {backendConfigProvider.overrideWithValue({tc.url, tc.key})}});
        EXPECT_EQ(c.read(backendProvider), tc.expected) << tc.url.toStdString() << " / " << tc.key.toStdString();
    }
}

TEST(StartupTest, AProviderFailureIsLoggedOnceUnderTheContainersName) {
    testing_support::LogCapture log;
    state::ProviderContainer c({.observers = {std::make_shared<ProviderLogger>()}, .name = "veltrano"});
    const auto broken = state::provider<int>("goRouterProvider", [](state::Ref&) -> int {
        throw std::runtime_error("route table invalid");
    });
    EXPECT_THROW(c.read(broken), std::runtime_error);
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].message, "goRouterProvider failed");
    EXPECT_EQ(log.entries[0].name, "veltrano");
    EXPECT_EQ(log.entries[0].error, "route table invalid");
}
