#pragma once

#include "backend/supabase_client.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "support/fake_hosted_service.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

// A client against the fake hosted service with an in-memory session and a
// clock that moves only when the test advances it.
class HostedTest : public ::testing::Test {
protected:
    using FakeReply = testing_support::FakeReply;

    testing_support::FakeHostedService service;
    std::shared_ptr<testing_support::ManualClock> clock = std::make_shared<testing_support::ManualClock>();
    std::shared_ptr<backend::SupabaseClient> client = makeClient(service.url());

    std::shared_ptr<backend::SupabaseClient> makeClient(const QString& url) {
        return backend::SupabaseClient::create(url, service.key(),
                                               {.http = std::make_shared<backend::NetworkHttpClient>(),
                                                .sessionStore = std::make_shared<backend::MemorySessionStore>(),
                                                .clock = clock});
    }
    // A client whose every request finds nobody listening.
    std::shared_ptr<backend::SupabaseClient> offlineClient() { return makeClient(QStringLiteral("http://127.0.0.1:1")); }

    template <typename T>
    static T run(QCoro::Task<T> task) {
        return testing_support::await(std::move(task));
    }
    static void run(QCoro::Task<void> task) { testing_support::await(std::move(task)); }

    QJsonObject sessionJson(const QString& userId = QStringLiteral("user-1"),
                            const QJsonObject& metadata = {{"full_name", "Ana Berg"}}) const {
        return {{"access_token", "access-" + userId},
                {"token_type", "bearer"},
                {"expires_in", 3600},
                {"expires_at", clock->nowSeconds() + 3600},
                {"refresh_token", "refresh-1"},
                {"user", QJsonObject{{"id", userId}, {"email", "ana@example.test"}, {"user_metadata", metadata}}}};
    }

    // Signs the client in as `userId` without going through a repository.
    void signInAs(const QString& userId = QStringLiteral("user-1")) {
        service.on("POST", "/auth/v1/token", FakeReply::json(sessionJson(userId)));
        run(client->auth().signInWithPassword("ana@example.test", "pw"));
        service.clearRequests();
    }

    // Runs the event loop, letting debounce timers fire, until `done` holds
    // (a watched query's read came back).
    bool settle(const std::function<bool()>& done) {
        return testing_support::waitUntil([&] {
            clock->advance(std::chrono::milliseconds(150));
            return done();
        });
    }
};
