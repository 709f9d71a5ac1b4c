/*
 * Gives the backend tests a client wired to a fake hosted service, an in-memory session store and
 * a manual clock. SetUp makes a first client; a test that needs something in the store beforehand
 * fills it and calls makeClient() again. The service, store and clock stay the same across such a
 * restart.
 */
#pragma once

#include "backend/supabase_client.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "support/fake_hosted_service.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <QCoro/QCoroTask>

// A client against the fake service, with an in-memory session store and a
// clock that only moves when the test says so.
class ClientTest : public ::testing::Test {
protected:
    testing_support::FakeHostedService service;
    std::shared_ptr<backend::MemorySessionStore> store = std::make_shared<backend::MemorySessionStore>();
    std::shared_ptr<testing_support::ManualClock> clock = std::make_shared<testing_support::ManualClock>();
    // Declared last, so this reference is released before the clock, the store and the service
    // that the client works with.
    std::shared_ptr<backend::SupabaseClient> client;

    void SetUp() override { client = makeClient(); }

    std::shared_ptr<backend::SupabaseClient> makeClient(std::shared_ptr<backend::HttpClient> http = {}) {
        // Without a given transport, requests really go over the network stack to the fake
        // service's URL.
        if (!http) http = std::make_shared<backend::NetworkHttpClient>();
        return backend::SupabaseClient::create(service.url(), service.key(),
                                               {.http = http, .sessionStore = store, .clock = clock});
    }

    template <typename T>
    static T run(QCoro::Task<T> task) {
        return testing_support::await(std::move(task));
    }

    // A session answer of the auth interface that expires `expiresIn`
    // seconds from the clock's now.
    QJsonObject sessionJson(const QString& access = QStringLiteral("access-1"),
                            const QString& refresh = QStringLiteral("refresh-1"), qint64 expiresIn = 3600) const {
        // Both forms of the expiry agree here. A test that changes one of them, or moves the clock
        // afterwards, decides which one the client has to follow.
        return {{"access_token", access},
                {"token_type", "bearer"},
                {"expires_in", expiresIn},
                {"expires_at", clock->nowSeconds() + expiresIn},
                {"refresh_token", refresh},
                {"user", QJsonObject{{"id", "user-1"}, {"email", "ana@example.test"},
                                     {"user_metadata", QJsonObject{{"full_name", "Ana"}}}}}};
    }

    void storeSession(const QJsonObject& session) {
        testing_support::await(store->save(QJsonDocument(session).toJson(QJsonDocument::Compact)));
    }

    void signIn(const QString& access = QStringLiteral("access-1")) {
        service.on("POST", "/auth/v1/token", testing_support::FakeReply::json(sessionJson(access)));
        run(client->auth().signInWithPassword("ana@example.test", "secret-pw"));
        // Forgets the sign-in request, so a test counts only its own requests. The token route
        // stays scripted.
        service.clearRequests();
    }
};
