/*
 * Tests how the app is put together at start: which settings object and backend the container
 * hands out, how a failing provider is logged, and how a stored sign-in is restored. app::prepare
 * builds the container from a settings file in a temporary directory, and providers are then read
 * from it. The last test uses a fake hosted service that records requests, so it can also show
 * when none were sent.
 */
#include "app/run_app.h"
#include "backend/supabase_client.h"
#include "core/data/backend.h"
#include "core/data/local_writes.h"
#include "core/observers/provider_logger.h"
#include "core/preferences/shared_preferences.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "support/fake_hosted_service.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <stdexcept>

TEST(StartupTest, PreferencesReachTheAppThroughTheOverride) {
    QTemporaryDir dir;
    auto settings = std::make_shared<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat);
    auto startup = app::prepare(settings);
    // Compares shared pointers, so the provider must hand out the very same settings object and
    // not another one opened on the same file.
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
    // All four combinations of empty and filled settings: a URL without a key, or a key without a
    // URL, still means the local backend.
    const Case cases[] = {
        {"", "", Backend::local},
        {"https://p.example.test", "", Backend::local},
        {"", "sb_publishable_x", Backend::local},
        {"https://p.example.test", "sb_publishable_x", Backend::supabase},
    };
    for (const auto& tc : cases) {
        // Each case gets its own container, so a backend value read for one configuration cannot
        // be reused for the next.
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
    // The logger only observes: the exception still reaches the caller of read, and the log holds
    // one entry carrying the provider's name, the container's name and the exception text.
    EXPECT_THROW(c.read(broken), std::runtime_error);
    // Stops the test here if nothing was logged, since the lines below index the first entry.
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].message, "goRouterProvider failed");
    EXPECT_EQ(log.entries[0].name, "veltrano");
    EXPECT_EQ(log.entries[0].error, "route table invalid");
}

TEST(StartupTest, AConfiguredBackendRestoresTheStoredSignInWithoutWaitingAndRaisesLocalWrites) {
    testing_support::FakeHostedService service;
    service.on("POST", "/rest/v1/sites", testing_support::FakeReply::empty(201));
    auto store = std::make_shared<backend::MemorySessionStore>();
    // An hour ahead, so the stored access token is still valid and can be used as it is. An
    // expired one would call for a refresh, and the checks for no requests below would no longer
    // fit.
    const qint64 expiresAt = QDateTime::currentSecsSinceEpoch() + 3600;
    testing_support::await(store->save(QJsonDocument(QJsonObject{{"access_token", "access-R"},
                                                                  {"refresh_token", "refresh-R"},
                                                                  {"expires_in", 3600},
                                                                  {"expires_at", expiresAt},
                                                                  {"user", QJsonObject{{"id", "user-1"}}}})
                                           .toJson()));
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath("p.ini"), QSettings::IniFormat),
                                {.config = BackendConfig{service.url(), service.key()}, .sessionStore = store});
    // Preparing the app must not contact the service; the same check after ready() shows that
    // restoring the session sends nothing either.
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(startup.container->read(backendProvider), Backend::supabase);
    auto client = startup.container->read(supabaseClientProvider);
    ASSERT_TRUE(client);

    // The session is dereferenced on the next line, so the restore has to be complete first.
    testing_support::await(client->auth().ready());
    EXPECT_EQ(client->auth().currentSession()->accessToken, "access-R");
    EXPECT_TRUE(service.requests().isEmpty());

    int writes = 0;
    auto sub = localWrites().listen([&](const async::Signal&) { ++writes; });
    testing_support::await(client->from("sites").insert(QJsonObject{{"id", "s1"}}).execute());
    // No request was recorded before the insert, so index 0 is the insert itself, and it must
    // carry the restored token.
    EXPECT_EQ(service.requests().value(0).header("authorization"), "Bearer access-R");
    EXPECT_TRUE(testing_support::waitUntil([&] { return writes == 1; }));
}
