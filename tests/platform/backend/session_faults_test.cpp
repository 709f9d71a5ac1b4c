/*
 * Tests what happens to a session when refreshing it goes wrong: the answer comes too late, does
 * not come, or is a refusal. The fixture signs in through an HTTP client that holds refresh
 * requests at a gate, so a test can let a sign-out or another sign-in overtake them. The outcome
 * is checked in three places that have to agree: the current session, the stored one and the auth
 * events. Time comes from the test's clock, and moving it forward sets off the periodic refresh
 * and the retries. Routes are looked up when a request reaches the service, so a held refresh gets
 * the answer registered when the gate opens.
 */
#include "client_fixture.h"

#include "backend/completion.h"
#include "support/log_capture.h"

#include <QJsonArray>

using backend::AuthChangeEvent;
using backend::AuthState;
using testing_support::FakeReply;
using testing_support::RecordedRequest;
using namespace std::chrono_literals;

namespace {

// Passes every request to the fake service; refresh requests wait at a
// gate until the test opens it, so that other calls can overtake them.
class GatedHttp final : public backend::HttpClient {
public:
    backend::NetworkHttpClient inner;
    // Once completed it stays open for later refreshes; a test that wants to hold another one has
    // to put a new Completion here.
    std::shared_ptr<backend::Completion> gate = std::make_shared<backend::Completion>();
    // Read after the gate has opened, so it can still be changed while a refresh waits.
    bool failRefreshWithoutAnswer = false;
    // Tells a test that a refresh has really reached the gate before it starts the call meant to
    // overtake it.
    int refreshesWaiting = 0;

    QCoro::Task<backend::HttpResponse> send(backend::HttpRequest request) override {
        if (request.url.query().contains("grant_type=refresh_token")) {
            // The copy keeps this Completion alive and ties the request to the gate it arrived at,
            // even if the test replaces `gate` in the meantime.
            auto gateNow = gate;
            ++refreshesWaiting;
            co_await gateNow->wait();
            --refreshesWaiting;
            if (failRefreshWithoutAnswer)
                throw backend::TransportError(backend::TransportError::Kind::unreachable, "no connection");
        }
        auto task = inner.send(std::move(request));
        co_return co_await std::move(task);
    }
};

QJsonObject sessionOf(const QString& user, const QString& access, const QString& refresh, qint64 expiresAt) {
    // `expires_in` stays 3600 whatever `expiresAt` says; the tests set the remaining life of a
    // session through `expires_at`, in seconds.
    return {{"access_token", access},   {"token_type", "bearer"}, {"expires_in", 3600}, {"expires_at", expiresAt},
            {"refresh_token", refresh}, {"user", QJsonObject{{"id", user}, {"email", user + "@example.test"}}}};
}

}  // namespace

class SessionFaultsTest : public ClientTest {
protected:
    std::shared_ptr<GatedHttp> http = std::make_shared<GatedHttp>();
    QList<AuthState> events;
    async::Subscription sub;

    void SetUp() override {
        // Replaces the fixture's client, so that its requests go through the gate. Listening
        // starts before the sign-in, which lets `events` cover the session from its beginning.
        client = makeClient(http);
        sub = client->auth().onAuthStateChange().listen([this](const AuthState& s) { events.append(s); });
        service.on("POST", "/auth/v1/token", [this](const RecordedRequest& r) {
            // Worked out per request, so a session issued after the clock has moved still has a
            // full hour left.
            const qint64 at = clock->nowSeconds() + 3600;
            if (r.param("grant_type") == "refresh_token")
                return FakeReply::json(sessionOf("user-1", "access-2", "refresh-2", at));
            if (r.json().toObject().value("email") == "ben@example.test")
                return FakeReply::json(sessionOf("user-B", "access-B", "refresh-B", at));
            return FakeReply::json(sessionOf("user-1", "access-1", "refresh-1", at));
        });
        service.on("POST", "/auth/v1/logout", FakeReply::empty(204));
        service.on("GET", "/rest/v1/*", FakeReply::json(QJsonArray{}));
        // Signing in uses another grant type and passes the closed gate, so the tests start signed
        // in as user-1 with access-1.
        run(client->auth().signInWithPassword("ana@example.test", "pw"));
    }

    QString storedRefreshToken() const {
        // An empty string stands for nothing stored.
        return store->stored() ? QJsonDocument::fromJson(*store->stored()).object().value("refresh_token").toString()
                               : QString();
    }
    bool hasEvent(AuthChangeEvent kind) const {
        for (const auto& e : events)
            if (e.event == kind) return true;
        return false;
    }
};

TEST_F(SessionFaultsTest, ARefreshThatFinishesAfterSignOutChangesNothing) {
    auto refresh = client->auth().refreshSession();
    // Without this wait the sign-out could run before the refresh is under way, and nothing would
    // be overtaken.
    ASSERT_TRUE(testing_support::waitUntil([&] { return http->refreshesWaiting == 1; }));
    run(client->auth().signOut());
    http->gate->complete();
    // The service still answers the late refresh with access-2. That answer has to be dropped and
    // the caller told by an exception, or the signed-out user would be back in.
    EXPECT_THROW(run(std::move(refresh)), backend::AuthError);
    // Gives late events their chance to arrive; otherwise the checks for absence below could pass
    // too early.
    testing_support::drainEvents();

    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_FALSE(store->stored().has_value());
    EXPECT_FALSE(hasEvent(AuthChangeEvent::tokenRefreshed));
    EXPECT_EQ(events.last().event, AuthChangeEvent::signedOut);
}

TEST_F(SessionFaultsTest, ARefreshThatFinishesAfterAnotherAccountSignedInChangesNothing) {
    auto refresh = client->auth().refreshSession();
    ASSERT_TRUE(testing_support::waitUntil([&] { return http->refreshesWaiting == 1; }));
    run(client->auth().signInWithPassword("ben@example.test", "pw"));
    http->gate->complete();
    EXPECT_THROW(run(std::move(refresh)), backend::AuthError);
    testing_support::drainEvents();

    // Had the late answer been taken over, user-1's access-2 would have replaced the session of
    // the account now signed in.
    EXPECT_EQ(client->auth().currentSession()->accessToken, "access-B");
    EXPECT_EQ(storedRefreshToken(), "refresh-B");
    EXPECT_FALSE(hasEvent(AuthChangeEvent::tokenRefreshed));

    // Nor does a refused one sign the new account out.
    service.on("POST", "/auth/v1/token", FakeReply::json(QJsonObject{{"code", 400},
                                                                     {"error_code", "refresh_token_already_used"},
                                                                     {"msg", "Invalid Refresh Token: Already Used"}},
                                                         400));
    // The first gate is already open, so a new one is needed to hold the second refresh.
    http->gate = std::make_shared<backend::Completion>();
    auto refused = client->auth().refreshSession();
    ASSERT_TRUE(testing_support::waitUntil([&] { return http->refreshesWaiting == 1; }));
    service.on("POST", "/auth/v1/token", FakeReply::json(sessionOf("user-C", "access-C", "refresh-C", clock->nowSeconds() + 3600)));
    run(client->auth().signInWithPassword("cleo@example.test", "pw"));
    // The sign-in needed a good answer on this same route. The refusal has to be back before the
    // gate opens, because the held refresh reaches the service after that.
    service.on("POST", "/auth/v1/token", FakeReply::json(QJsonObject{{"code", 400},
                                                                     {"error_code", "refresh_token_already_used"},
                                                                     {"msg", "Invalid Refresh Token: Already Used"}},
                                                         400));
    http->gate->complete();
    EXPECT_THROW(run(std::move(refused)), backend::AuthError);
    testing_support::drainEvents();
    EXPECT_EQ(client->auth().currentSession()->accessToken, "access-C");
    EXPECT_EQ(storedRefreshToken(), "refresh-C");
    // `events` has not been cleared since the set-up, so this covers both halves of the test.
    EXPECT_FALSE(hasEvent(AuthChangeEvent::signedOut));
}

TEST_F(SessionFaultsTest, TemporaryRefreshFailuresKeepTheSessionAndRetryWithBackOff) {
    // Nothing has to be overtaken here, so the gate stays open for the whole test.
    http->gate->complete();
    struct Case {
        const char* what;
        int status;  // 0: no answer at all
    };
    for (const Case& c : {Case{"timeout", 408}, Case{"too many requests", 429}, Case{"server error", 500},
                          Case{"unavailable", 503}, Case{"no answer", 0}}) {
        // A fresh session that needs refreshing within the next tick.
        service.on("POST", "/auth/v1/token", FakeReply::json(sessionOf("user-1", "access-1", "refresh-1",
                                                                       clock->nowSeconds() + 100)));
        run(client->auth().signInWithPassword("ana@example.test", "pw"));
        // Drops the events of this sign-in and of earlier cases, whose `tokenRefreshed` would
        // satisfy the wait below at once.
        events.clear();
        int refreshes = 0;
        service.on("POST", "/auth/v1/token", [&](const RecordedRequest&) {
            ++refreshes;
            // The first two refreshes fail with the status of the case and the third succeeds.
            if (refreshes <= 2)
                return FakeReply::json(QJsonObject{{"code", c.status}, {"msg", "try later"}}, c.status);
            return FakeReply::json(sessionOf("user-1", "access-2", "refresh-2", clock->nowSeconds() + 3600));
        });
        http->failRefreshWithoutAnswer = c.status == 0;
        testing_support::LogCapture log;
        // The failures come back before the test moves the clock on.
        const auto failures = [&] {
            int n = 0;
            // A failure is counted by its log line. Waiting for it matters because the next step
            // moves the clock: were the retry not yet scheduled, that step would pass without
            // setting it off.
            for (const auto& e : log.entries) n += e.message.startsWith("session refresh failed") ? 1 : 0;
            return n;
        };

        clock->advance(30s);  // the tick: 70 s left, refresh fails
        ASSERT_TRUE(testing_support::waitUntil([&] { return failures() == 1; })) << c.what;
        EXPECT_EQ(client->auth().currentSession()->accessToken, "access-1") << c.what;
        EXPECT_EQ(storedRefreshToken(), "refresh-1") << c.what;
        EXPECT_FALSE(hasEvent(AuthChangeEvent::signedOut)) << c.what;

        // While it waits to try again, requests go out with the session it has.
        service.clearRequests();
        run(client->from("sites").select().rows());
        // One request means that the read did not start a refresh of its own; the old token still
        // has 70 s and is good to use.
        EXPECT_EQ(service.requests().size(), 1) << c.what;
        EXPECT_EQ(service.requests().value(0).header("authorization"), "Bearer access-1") << c.what;

        if (c.status == 0) {
            http->failRefreshWithoutAnswer = false;  // the connection is back
            // Refreshes without an answer do not reach the service and are not counted there.
            // Setting 2 by hand makes the next one succeed.
            refreshes = 2;
        } else {
            clock->advance(1s);  // second try fails too
            ASSERT_TRUE(testing_support::waitUntil([&] { return failures() == 2; })) << c.what;
        }
        // The wait grows from 1 s to 2 s between tries. In the case without an answer this step
        // sets off the second try instead, whose shorter wait it also covers.
        clock->advance(2s);  // third try, later than the second
        ASSERT_TRUE(testing_support::waitUntil([&] { return hasEvent(AuthChangeEvent::tokenRefreshed); }))
            << c.what;
        EXPECT_EQ(client->auth().currentSession()->accessToken, "access-2") << c.what;
        EXPECT_EQ(storedRefreshToken(), "refresh-2") << c.what;
        EXPECT_FALSE(hasEvent(AuthChangeEvent::signedOut)) << c.what;
    }
}

TEST_F(SessionFaultsTest, OnlyAnInvalidRefreshTokenSignsOut) {
    http->gate->complete();
    struct Case {
        const char* what;
        int status;
        QJsonObject body;
        bool signsOut;
    };
    // Neither the status nor the message decides alone: 400 appears with both outcomes, and the
    // 429 case carries "Invalid Refresh Token" in its message yet keeps the session. The older
    // form has no `error_code` and is recognised all the same.
    const QList<Case> cases = {
        {"not found", 400, {{"code", 400}, {"error_code", "refresh_token_not_found"}, {"msg", "Invalid Refresh Token: Refresh Token Not Found"}}, true},
        {"already used", 400, {{"code", 400}, {"error_code", "refresh_token_already_used"}, {"msg", "Invalid Refresh Token: Already Used"}}, true},
        {"older answer form", 400, {{"error", "invalid_grant"}, {"error_description", "Invalid Refresh Token: Revoked"}}, true},
        {"session gone", 401, {{"code", 401}, {"error_code", "session_not_found"}, {"msg", "Session not found"}}, true},
        {"another refusal", 400, {{"code", 400}, {"error_code", "validation_failed"}, {"msg", "bad request"}}, false},
        {"forbidden", 403, {{"code", 403}, {"error_code", "bad_jwt"}, {"msg", "forbidden"}}, false},
        {"too many", 429, {{"code", 429}, {"error_code", "over_request_rate_limit"}, {"msg", "Invalid Refresh Token: slow down"}}, false},
    };
    for (const auto& c : cases) {
        // Each case signs in anew, since the one before may have ended the session. Sign-in and
        // refresh share this route, so the refusal is registered after the sign-in is done.
        service.on("POST", "/auth/v1/token", FakeReply::json(sessionOf("user-1", "access-1", "refresh-1",
                                                                       clock->nowSeconds() + 3600)));
        run(client->auth().signInWithPassword("ana@example.test", "pw"));
        events.clear();
        service.on("POST", "/auth/v1/token", FakeReply::json(c.body, c.status));
        // The refresh fails for its caller in all the cases; what differs is whether the session
        // outlives it.
        EXPECT_ANY_THROW(run(client->auth().refreshSession())) << c.what;
        testing_support::drainEvents();
        EXPECT_EQ(client->auth().currentSession().has_value(), !c.signsOut) << c.what;
        EXPECT_EQ(store->stored().has_value(), !c.signsOut) << c.what;
        EXPECT_EQ(hasEvent(AuthChangeEvent::signedOut), c.signsOut) << c.what;
    }
}
