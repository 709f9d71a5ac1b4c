/*
 * Drives the auth part of the client against the fake service: sign-in, sign-up, code checks,
 * refresh, restore at start and sign-out. A test scripts the service's answers, runs a call to its
 * end, then compares the requests that went out, the session in the store and the auth events.
 * Client and service answers share the manual clock, so expiry is exact and moves only when a test
 * moves it. Auth events arrive on a later turn of the loop, which is why the tests wait for them
 * before looking at the list.
 */
#include "client_fixture.h"

#include "support/log_capture.h"

#include <QJsonArray>

using backend::AuthChangeEvent;
using backend::AuthError;
using backend::AuthState;
using backend::OtpType;
using testing_support::FakeReply;
using namespace std::chrono_literals;

namespace {

QList<AuthChangeEvent> kinds(const QList<AuthState>& states) {
    QList<AuthChangeEvent> out;
    for (const auto& s : states) out.append(s.event);
    return out;
}

}  // namespace

class AuthTest : public ClientTest {
protected:
    QList<AuthState> events;
    async::Subscription sub;
    void listen() {
        // The subscription is kept in a member because a destroyed one cancels, which would end
        // the recording when this method returns.
        sub = client->auth().onAuthStateChange().listen([this](const AuthState& s) { events.append(s); });
    }
    QJsonObject storedSession() const {
        // With nothing stored this yields an empty object, so a comparison on one of its fields
        // fails in the test instead of reading an empty optional.
        return store->stored() ? QJsonDocument::fromJson(*store->stored()).object() : QJsonObject();
    }
    // Needs at least one recorded read, since last() must not be called on an empty list.
    QByteArray bearerOfLastRead() const { return service.requests("GET", "/rest/v1/*").last().header("authorization"); }
};

TEST_F(AuthTest, PasswordSignInSendsTheCredentialsAndKeepsTheSession) {
    testing_support::LogCapture log;
    listen();
    QJsonObject answer = sessionJson("access-S", "refresh-S", 3600);
    // Without expires_at the client has to work out the expiry itself from expires_in, here the
    // clock's now plus 3600 seconds.
    answer.remove("expires_at");
    service.on("POST", "/auth/v1/token", FakeReply::json(answer));

    const auto session = run(client->auth().signInWithPassword("ana@example.test", "pa ss+word"));

    const auto r = service.requests("POST", "/auth/v1/token").value(0);
    EXPECT_EQ(r.param("grant_type"), "password");
    EXPECT_EQ(r.header("content-type"), "application/json;charset=UTF-8");
    EXPECT_EQ(r.header("x-supabase-api-version"), "2024-01-01");
    EXPECT_EQ(r.json(), QJsonObject({{"email", "ana@example.test"}, {"password", "pa ss+word"}}));
    EXPECT_EQ(session.accessToken, "access-S");
    EXPECT_EQ(session.expiresAt, clock->nowSeconds() + 3600);
    EXPECT_EQ(client->auth().currentUser()->id, "user-1");
    EXPECT_EQ(storedSession().value("refresh_token"), "refresh-S");
    // Listening began before the sign-in, so the listener is first told the state at the start and
    // then the change.
    ASSERT_TRUE(testing_support::waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(kinds(events), (QList<AuthChangeEvent>{AuthChangeEvent::initialSession, AuthChangeEvent::signedIn}));

    // Replaces the answer for the same route. The HTTP status, error_code and msg of the body must
    // come out as status, code and message of the AuthError.
    service.on("POST", "/auth/v1/token",
               FakeReply::json(QJsonObject{{"code", 400}, {"error_code", "invalid_credentials"}, {"msg", "Invalid login credentials"}}, 400));
    try {
        run(client->auth().signInWithPassword("ana@example.test", "wrong"));
        ADD_FAILURE() << "expected AuthError";
    } catch (const AuthError& e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_EQ(e.code(), "invalid_credentials");
        EXPECT_EQ(e.message(), "Invalid login credentials");
    }
    // Neither the password nor the access token may appear in a log entry, whether in its message
    // or in its error text.
    for (const auto& e : log.entries) {
        EXPECT_FALSE(e.message.contains("pa ss+word") || e.error.contains("pa ss+word"));
        EXPECT_FALSE(e.message.contains("access-S") || e.error.contains("access-S"));
    }
}

TEST_F(AuthTest, SignUpWithAndWithoutASessionAndVerifyCodes) {
    QJsonObject answer = sessionJson("access-U");
    // The handler captures answer by reference, so assigning to answer below changes what the next
    // sign-up receives without registering the route again.
    service.on("POST", "/auth/v1/signup", [&](const auto&) { return FakeReply::json(answer); });

    auto withSession = run(client->auth().signUp("neu@example.test", "pw1234", {{"full_name", "Neu"}, {"role", "foreman"}}));
    EXPECT_EQ(service.requests().last().json(),
              QJsonObject({{"email", "neu@example.test"}, {"password", "pw1234"},
                           {"data", QJsonObject{{"full_name", "Neu"}, {"role", "foreman"}}}}));
    ASSERT_TRUE(withSession.session.has_value());
    EXPECT_EQ(withSession.user->id, "user-1");

    // Ends the session of the first sign-up. Otherwise the check below that no session exists
    // would find that older one.
    run(client->auth().signOut());
    // This answer is a bare user without tokens, so the result has a user but no session, and
    // nobody is signed in.
    answer = QJsonObject{{"id", "user-2"}, {"email", "neu@example.test"}, {"identities", QJsonArray{QJsonObject{{"id", "i"}}}}};
    auto pending = run(client->auth().signUp("neu@example.test", "pw1234"));
    EXPECT_FALSE(pending.session.has_value());
    EXPECT_EQ(pending.user->id, "user-2");
    EXPECT_FALSE(client->auth().currentSession().has_value());

    // An empty identities list must stay distinct from a missing one: the optional is set, and the
    // list inside it is empty.
    answer = QJsonObject{{"id", "user-3"}, {"identities", QJsonArray{}}};
    auto taken = run(client->auth().signUp("old@example.test", "pw1234"));
    ASSERT_TRUE(taken.user && taken.user->identities);
    EXPECT_TRUE(taken.user->identities->isEmpty());

    service.on("POST", "/auth/v1/verify", FakeReply::json(sessionJson("access-V")));
    run(client->auth().verifyOtp("neu@example.test", "123456", OtpType::signup));
    run(client->auth().verifyOtp("neu@example.test", "654321", OtpType::email));
    const auto verifies = service.requests("POST", "/auth/v1/verify");
    ASSERT_EQ(verifies.size(), 2);
    EXPECT_EQ(verifies[0].json(), QJsonObject({{"email", "neu@example.test"}, {"token", "123456"}, {"type", "signup"}}));
    EXPECT_EQ(verifies[1].json().toObject().value("type"), "email");
    EXPECT_EQ(client->auth().currentSession()->accessToken, "access-V");
}

TEST_F(AuthTest, RefreshesShortlyBeforeExpiryOnItsTick) {
    service.on("GET", "/rest/v1/*", FakeReply::json(QJsonArray{}));
    service.on("POST", "/auth/v1/token", [&](const testing_support::RecordedRequest& r) {
        if (r.param("grant_type") == "refresh_token") return FakeReply::json(sessionJson("access-2", "refresh-2"));
        // The first session lasts only 200 seconds, which brings the refresh within a few ticks of
        // the start.
        return FakeReply::json(sessionJson("access-1", "refresh-1", 200));
    });
    run(client->auth().signInWithPassword("ana@example.test", "pw"));
    listen();

    clock->advance(90s);  // 110 s left at the last tick: nothing yet
    EXPECT_EQ(service.count("POST", "/auth/v1/token"), 1);
    clock->advance(30s);  // 80 s left: refresh
    ASSERT_TRUE(testing_support::waitUntil([&] { return service.count("POST", "/auth/v1/token") == 2; }));
    // The refresh must send the token of the session it replaces, refresh-1, and the answer then
    // replaces both tokens in memory and in the store.
    const auto refresh = service.requests("POST", "/auth/v1/token").last();
    EXPECT_EQ(refresh.param("grant_type"), "refresh_token");
    EXPECT_EQ(refresh.json(), QJsonObject({{"refresh_token", "refresh-1"}}));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events.last().event, AuthChangeEvent::tokenRefreshed);
    EXPECT_EQ(storedSession().value("access_token"), "access-2");

    run(client->from("sites").select().rows());
    EXPECT_EQ(bearerOfLastRead(), "Bearer access-2");
}

TEST_F(AuthTest, RequestsNearExpiryShareOneRefresh) {
    service.on("GET", "/rest/v1/*", FakeReply::json(QJsonArray{}));
    service.on("POST", "/auth/v1/token", [&](const testing_support::RecordedRequest& r) {
        if (r.param("grant_type") == "refresh_token") return FakeReply::json(sessionJson("access-2", "refresh-2"));
        return FakeReply::json(sessionJson("access-1", "refresh-1", 3600));
    });
    run(client->auth().signInWithPassword("ana@example.test", "pw"));
    // Leaves 30 seconds of the 3600. setNow moves the time without firing timers, so the refresh
    // can only come from the requests themselves.
    clock->setNow(clock->now().addSecs(3600 - 30));  // no tick ran; the requests notice

    // QCoro tasks begin running when they are called, so both reads are under way before either is
    // awaited. Awaiting the first before making the second would no longer test the sharing.
    auto a = client->from("sites").select().rows();
    auto b = client->from("entries").select().rows();
    run(std::move(a));
    run(std::move(b));
    EXPECT_EQ(service.count("POST", "/auth/v1/token"), 2);  // sign-in and one refresh
    for (const auto& r : service.requests("GET", "/rest/v1/*")) EXPECT_EQ(r.header("authorization"), "Bearer access-2");
}

TEST_F(AuthTest, ConcurrentRefreshCallersAllGetTheNewSession) {
    service.on("POST", "/auth/v1/token", [&](const testing_support::RecordedRequest& r) {
        if (r.param("grant_type") == "refresh_token") return FakeReply::json(sessionJson("access-2", "refresh-2"));
        return FakeReply::json(sessionJson("access-1", "refresh-1", 3600));
    });
    run(client->auth().signInWithPassword("ana@example.test", "pw"));

    // Both calls start before either is awaited, so the second meets a refresh in progress. It
    // must receive that refresh's result rather than send refresh-1 a second time.
    auto first = client->auth().refreshSession();
    auto second = client->auth().refreshSession();
    EXPECT_EQ(run(std::move(first)).accessToken, "access-2");
    EXPECT_EQ(run(std::move(second)).accessToken, "access-2");
    EXPECT_EQ(service.count("POST", "/auth/v1/token"), 2);  // sign-in and one refresh
}

TEST_F(AuthTest, AStoredValidSessionIsRestoredWithoutANetworkCall) {
    // The session has to be in the store before the new client is made, because that client reads
    // it at its start.
    storeSession(sessionJson("access-R", "refresh-R", 3600));
    client = makeClient();
    listen();
    EXPECT_TRUE(service.requests().isEmpty());
    run(client->auth().ready());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(kinds(events), QList<AuthChangeEvent>{AuthChangeEvent::initialSession});
    // The restored session travels with the initialSession event, so a listener needs no further
    // call to learn who is signed in.
    EXPECT_EQ(events[0].session->accessToken, "access-R");
    EXPECT_EQ(client->auth().currentSession()->user.id, "user-1");
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(AuthTest, AnExpiredSessionAtStartIsRefreshedBeforeTheFirstRequest) {
    QJsonObject expired = sessionJson("access-old", "refresh-old", 3600);
    // Only expires_at moves, to 600 seconds ago, while expires_in still says 3600. The restore
    // must therefore go by the absolute time.
    expired.insert("expires_at", clock->nowSeconds() - 600);
    storeSession(expired);
    service.on("POST", "/auth/v1/token", FakeReply::json(sessionJson("access-new", "refresh-new")));
    service.on("GET", "/rest/v1/*", FakeReply::json(QJsonArray{}));

    client = makeClient();
    listen();
    EXPECT_TRUE(service.requests().isEmpty());  // making the client waits for nothing
    // The read has to wait for the restore and its refresh. The order of the two recorded requests
    // below shows that it did not go out with the old token.
    run(client->from("sites").select().rows());

    const auto all = service.requests();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].param("grant_type"), "refresh_token");
    EXPECT_EQ(all[0].json(), QJsonObject({{"refresh_token", "refresh-old"}}));
    EXPECT_EQ(all[1].header("authorization"), "Bearer access-new");
    ASSERT_TRUE(testing_support::waitUntil([&] { return events.size() == 2; }));
    // The refresh is part of the restore, so its event comes first and initialSession follows once
    // the outcome is known.
    EXPECT_EQ(kinds(events), (QList<AuthChangeEvent>{AuthChangeEvent::tokenRefreshed, AuthChangeEvent::initialSession}));
    EXPECT_EQ(storedSession().value("access_token"), "access-new");
}

TEST_F(AuthTest, ARefusedRefreshSignsOut) {
    QJsonObject expired = sessionJson("access-old", "refresh-old", 3600);
    expired.insert("expires_at", clock->nowSeconds() - 600);
    storeSession(expired);
    service.on("POST", "/auth/v1/token",
               FakeReply::json(QJsonObject{{"code", 400}, {"error_code", "refresh_token_not_found"}, {"msg", "Invalid Refresh Token: Refresh Token Not Found"}}, 400));
    service.on("GET", "/rest/v1/*", FakeReply::json(QJsonArray{}));

    client = makeClient();
    listen();
    run(client->from("sites").select().rows());

    // A refusal is final: the refresh token is sent once and not tried again, and the read still
    // goes out.
    EXPECT_EQ(service.count("POST", "/auth/v1/token"), 1);
    // With no session left, the project key takes the place of the access token in the header.
    EXPECT_EQ(bearerOfLastRead(), "Bearer " + service.key().toUtf8());
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_FALSE(store->stored().has_value());
    ASSERT_TRUE(testing_support::waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(kinds(events), (QList<AuthChangeEvent>{AuthChangeEvent::signedOut, AuthChangeEvent::initialSession}));
    // The initial session is reported even when there is none, so a listener waiting for the start
    // is not left hanging.
    EXPECT_FALSE(events[1].session.has_value());
}

TEST_F(AuthTest, SignOutClearsTheSessionWhateverTheServiceSays) {
    // Covers one success and four failures of the logout call. In each case the local session, the
    // stored copy and the event must come out the same.
    for (int status : {204, 401, 403, 404, 500}) {
        signIn("access-O");
        listen();
        // Drops what earlier rounds recorded, so the wait below cannot be satisfied by an old
        // signedOut event.
        events.clear();
        service.on("POST", "/auth/v1/logout", FakeReply::json(QJsonObject{{"msg", "x"}}, status));
        run(client->auth().signOut());
        const auto r = service.requests("POST", "/auth/v1/logout").last();
        EXPECT_EQ(r.param("scope"), "local");
        // The logout request still carries the token of the session being ended, so the token must
        // be read before the session is cleared.
        EXPECT_EQ(r.header("authorization"), "Bearer access-O");
        EXPECT_FALSE(client->auth().currentSession().has_value()) << status;
        EXPECT_FALSE(store->stored().has_value()) << status;
        ASSERT_TRUE(testing_support::waitUntil([&] { return !events.isEmpty(); }));
        EXPECT_EQ(events.last().event, AuthChangeEvent::signedOut);
    }
}

TEST_F(AuthTest, CurrentUserFromTheService) {
    signIn("access-G");
    service.on("GET", "/auth/v1/user", FakeReply::json(QJsonObject{{"id", "user-1"}, {"email", "ana@example.test"}}));
    // Asks the service instead of answering from the session held in memory, and identifies itself
    // with that session's access token.
    const auto user = run(client->auth().getUser());
    EXPECT_EQ(user.email, "ana@example.test");
    EXPECT_EQ(service.requests().last().header("authorization"), "Bearer access-G");
}

TEST(MemorySessionStoreTest, ASavedSessionLoadsAgainAndAgain) {
    backend::MemorySessionStore store;
    EXPECT_FALSE(testing_support::await(store.load()).has_value());
    testing_support::await(store.save("session-bytes"));
    // Loading must not use up the saved bytes: a client made later on the same store has to find
    // them as well. Only remove() empties it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(testing_support::await(store.load()), QByteArray("session-bytes")) << i;
    testing_support::await(store.remove());
    EXPECT_FALSE(testing_support::await(store.load()).has_value());
}
