/*
 * Runs the hosted account repository against a scripted HTTP service and checks both ends: the
 * requests that go out and the users or AuthFailure values that come back. Replies are registered
 * by method and path, and a later one for the same pair replaces the earlier, so the order of
 * steps inside a test matters. A sign-in goes from the token call to the profile row and then to
 * the company row, which decides ownership. The stream tests follow the same profile lookup
 * through pushed changes and through a stored session whose loading is held back.
 */
#include "features/auth/data/supabase_auth_repository.h"
#include "features/auth/auth_failure_of.h"
#include "features/hosted_fixture.h"
#include "support/log_capture.h"
#include "support/stream_recorder.h"

#include "backend/completion.h"

using testing_support::failureOf;

namespace {

// An active foreman with a firm. Tests copy this row and change one field, so each difference in
// outcome can be traced to that field. The id equals the default ownerId of serveProfile, which
// makes this user the owner of firm-1 unless a test passes another owner.
const QJsonObject kProfile{{"id", "user-1"},       {"full_name", "Ana Berg"}, {"email", "ana@example.test"},
                           {"role", "foreman"},    {"status", "active"},      {"is_active", true},
                           {"company_id", "firm-1"}, {"is_platform", false},  {"foreman_id", QJsonValue::Null}};

class SupabaseAuthTest : public HostedTest {
protected:
    // Initialised after the base constructor and before any SetUp, so client has to be ready by
    // the end of the base constructor.
    std::shared_ptr<SupabaseAuthRepository> repo = std::make_shared<SupabaseAuthRepository>(client);

    // Anything but an object, such as a default QJsonValue, is served as an empty list, which
    // stands for an account without a profile row. The company reply is registered in either case,
    // so a test that expects no company request has to count requests.
    void serveProfile(const QJsonValue& profile, const QJsonValue& ownerId = "user-1") {
        service.on("GET", "/rest/v1/profiles",
                   FakeReply::json(profile.isObject() ? QJsonArray{profile} : QJsonArray{}));
        service.on("GET", "/rest/v1/companies", FakeReply::json(QJsonArray{QJsonObject{{"owner_id", ownerId}}}));
    }
    void serveSignIn() { service.on("POST", "/auth/v1/token", FakeReply::json(sessionJson())); }
};

}  // namespace

// translate gets message, status and error code as one text and falls back to the given failure
// when no word in it is known. The table fixes which word wins when several occur in one text.
TEST(AuthTranslationTest, FirstMatchingWordDecides) {
    struct Case {
        const char* text;
        AuthFailure fallback;
        AuthFailure expected;
    };
    // Order shows in the overlaps. "Token has expired or is invalid" with otp_expired contains
    // "expired" and still gives invalidCode, while "Link expired" gives expiredCode. The two
    // "Signups not allowed" rows differ by the otp wording alone. "User not found" beats its
    // invalidCode fallback, and the rate limit row matches nothing, so its fallback comes back.
    const Case cases[] = {
        {"User already registered 422 user_already_exists", AuthFailure::unknown, AuthFailure::emailAlreadyUsed},
        {"Invalid login credentials 400 invalid_credentials", AuthFailure::unknown, AuthFailure::invalidCredentials},
        {"Token has expired or is invalid 403 otp_expired", AuthFailure::unknown, AuthFailure::invalidCode},
        {"Link expired 403 ", AuthFailure::unknown, AuthFailure::expiredCode},
        {"Signups not allowed for otp 422 otp_disabled", AuthFailure::unknown, AuthFailure::invalidCode},
        {"Signups not allowed for this instance 422 signup_disabled", AuthFailure::unknown, AuthFailure::unknownEmail},
        {"User not found 404 user_not_found", AuthFailure::invalidCode, AuthFailure::unknownEmail},
        {"Email rate limit exceeded 429 over_email_send_rate_limit", AuthFailure::invalidCode, AuthFailure::invalidCode},
    };
    for (const auto& c : cases) EXPECT_EQ(SupabaseAuthRepository::translate(c.text, c.fallback), c.expected) << c.text;
}

TEST_F(SupabaseAuthTest, SignInResolvesTheProfileAndItsFirmOwner) {
    serveSignIn();
    serveProfile(kProfile);
    // Both arguments carry outer blanks, to show that the address is trimmed and the password is
    // sent as typed.
    const AppUser me = run(repo->signIn("  ana@example.test ", " pw "));
    EXPECT_EQ(me.id, "user-1");
    EXPECT_EQ(me.role, UserRole::foreman);
    // True because the owner_id served for firm-1 equals the profile's id; both are "user-1".
    EXPECT_TRUE(me.isCompanyOwner);

    const auto token = service.requests("POST", "/auth/v1/token").last();
    EXPECT_EQ(token.json()["email"], "ana@example.test");
    EXPECT_EQ(token.json()["password"], " pw ") << "passwords are never trimmed";
    const auto profile = service.requests("GET", "/rest/v1/profiles").last();
    // "eq." is the equality operator of the REST filter syntax, so the row is fetched by the id of
    // the signed-in user and not by address.
    EXPECT_EQ(profile.param("id"), "eq.user-1");
    const auto company = service.requests("GET", "/rest/v1/companies").last();
    EXPECT_EQ(company.param("select"), "owner_id");
    EXPECT_EQ(company.param("id"), "eq.firm-1");
}

TEST_F(SupabaseAuthTest, AProfileWithoutAFirmStillSignsIn) {
    serveSignIn();
    QJsonObject noFirm = kProfile;
    noFirm["company_id"] = QJsonValue::Null;
    serveProfile(noFirm);
    const AppUser me = run(repo->signIn("ana@example.test", "pw"));
    EXPECT_FALSE(me.isCompanyOwner);
    // serveProfile did register a company reply, so a count of zero proves that a null company_id
    // skips the lookup and not that the lookup failed.
    EXPECT_EQ(service.count("GET", "/rest/v1/companies"), 0);
}

TEST_F(SupabaseAuthTest, SignInFailures) {
    serveSignIn();
    // The status field stays "active" here; is_active being false is enough to refuse the sign-in.
    QJsonObject switchedOff = kProfile;
    switchedOff["is_active"] = false;
    serveProfile(switchedOff);
    EXPECT_EQ(failureOf(repo->signIn("ana@example.test", "pw")), AuthFailure::unknown) << "a switched-off account";

    // A firm owned by somebody else does not stop the sign-in, it just clears the owner flag.
    serveProfile(kProfile, "someone-else");
    EXPECT_FALSE(run(repo->signIn("ana@example.test", "pw")).isCompanyOwner);

    // The token call still succeeds at this point, so the failure comes from reading the profile
    // and is reported as unknown, not as wrong credentials.
    service.on("GET", "/rest/v1/profiles", FakeReply::error(500, "XX000", "database down"));
    EXPECT_EQ(failureOf(repo->signIn("ana@example.test", "pw")), AuthFailure::unknown);

    service.on("POST", "/auth/v1/token",
               FakeReply::json(QJsonObject{{"error_code", "invalid_credentials"}, {"msg", "Invalid login credentials"}}, 400));
    EXPECT_EQ(failureOf(repo->signIn("ana@example.test", "wrong")), AuthFailure::invalidCredentials);
    // Neither an error code nor a known word is present, so the fallback decides. For signIn that
    // is invalidCredentials, unlike the unknown that a failed profile read gives.
    service.on("POST", "/auth/v1/token", FakeReply::json(QJsonObject{{"msg", "Something odd"}}, 400));
    EXPECT_EQ(failureOf(repo->signIn("ana@example.test", "wrong")), AuthFailure::invalidCredentials)
        << "the fall-back of a password sign-in";

    auto offline = std::make_shared<SupabaseAuthRepository>(offlineClient());
    EXPECT_EQ(failureOf(offline->signIn("ana@example.test", "pw")), AuthFailure::offline);
}

TEST_F(SupabaseAuthTest, SignUp) {
    // The reply holds a user but no session, which signUp reports as nullopt: the account exists
    // and waits for its code. The one entry in identities matters, as the next reply shows.
    service.on("POST", "/auth/v1/signup",
               FakeReply::json(QJsonObject{{"id", "new-1"}, {"email", "neu@firma.ch"}, {"identities", QJsonArray{QJsonObject{}}}}));
    EXPECT_EQ(run(repo->signUp(" neu@firma.ch ", "  Nora Neu ", "pw", UserRole::foreman)), std::nullopt)
        << "confirmation needed";
    const auto body = service.requests("POST", "/auth/v1/signup").last().json().toObject();
    EXPECT_EQ(body["email"], "neu@firma.ch");
    EXPECT_EQ(body["data"].toObject(), (QJsonObject{{"full_name", "Nora Neu"}, {"role", "foreman"}}));

    // A success status with an empty identities list means the address is already registered.
    // Without that check this reply would look like the one above, and the user would wait for a
    // code.
    service.on("POST", "/auth/v1/signup",
               FakeReply::json(QJsonObject{{"id", "x"}, {"email", "ana@example.test"}, {"identities", QJsonArray{}}}));
    EXPECT_EQ(failureOf(repo->signUp("ana@example.test", "A", "pw", UserRole::foreman)), AuthFailure::emailAlreadyUsed);

    service.on("POST", "/auth/v1/signup",
               FakeReply::json(QJsonObject{{"error_code", "user_already_exists"}, {"msg", "User already registered"}}, 422));
    EXPECT_EQ(failureOf(repo->signUp("ana@example.test", "A", "pw", UserRole::foreman)), AuthFailure::emailAlreadyUsed);

    // A session in the reply means the user is signed in at once, so signUp goes on to the
    // profile, which is missing here.
    service.on("POST", "/auth/v1/signup", FakeReply::json(sessionJson()));
    serveProfile(QJsonValue());
    const auto signedIn = run(repo->signUp("ana@example.test", "Ana", "pw", UserRole::foreman));
    ASSERT_TRUE(signedIn.has_value());
    // The call passes "Ana", so the expected "Ana Berg" has to come from the session reply and not
    // from the argument.
    EXPECT_EQ(signedIn->fullName, "Ana Berg") << "no row yet: named after the sign-up form";
    // Foreman was asked for, yet without a profile row the user counts as a worker.
    EXPECT_EQ(signedIn->role, UserRole::worker);
    EXPECT_TRUE(signedIn->isActive());

    auto offline = std::make_shared<SupabaseAuthRepository>(offlineClient());
    EXPECT_EQ(failureOf(offline->signUp("a@b.c", "A", "pw", UserRole::foreman)), AuthFailure::offline);
}

TEST_F(SupabaseAuthTest, CodesAreMailedAndVerified) {
    service.on("POST", "/functions/v1/send-code", FakeReply::json(QJsonObject{{"ok", true}}));
    const SignInCode code = run(repo->requestSignInCode(" ana@example.test ", "sq"));
    // The code travels by mail alone; the caller gets an empty text together with the expiry.
    EXPECT_EQ(code.code, "");
    // The expiry is reckoned from the injected clock, 300 seconds ahead. The exact comparison
    // holds as long as that clock stands still between the call and this line.
    EXPECT_EQ(code.expiresAt, clock->now().addSecs(300));
    EXPECT_EQ(service.requests("POST", "/functions/v1/send-code").last().json().toObject(),
              (QJsonObject{{"email", "ana@example.test"}, {"language", "sq"}}));

    struct Case {
        FakeReply reply;
        AuthFailure failure;
    };
    // The error word decides, not the status: delivery_blocked is recognised in a JSON body with
    // 403 and in plain text with 500. unknown_email is reported as unknown, although AuthFailure
    // has an unknownEmail value.
    const Case cases[] = {
        {FakeReply::json(QJsonObject{{"error", "delivery_blocked"}}, 403), AuthFailure::codeDeliveryBlocked},
        {FakeReply::json(QJsonObject{{"error", "delivery_failed"}}, 502), AuthFailure::codeDeliveryFailed},
        {FakeReply::json(QJsonObject{{"error", "unknown_email"}}, 404), AuthFailure::unknown},
        {FakeReply::text("delivery_blocked", 500), AuthFailure::codeDeliveryBlocked},
    };
    for (const auto& c : cases) {
        service.on("POST", "/functions/v1/send-code", c.reply);
        EXPECT_EQ(failureOf(repo->requestSignInCode("ana@example.test")), c.failure);
    }
    auto offline = std::make_shared<SupabaseAuthRepository>(offlineClient());
    // Without a connection this call gives unknown, whereas signIn and signUp give offline.
    // Callers cannot treat the three alike.
    EXPECT_EQ(failureOf(offline->requestSignInCode("a@b.c")), AuthFailure::unknown);

    service.on("POST", "/auth/v1/verify",
               FakeReply::json(QJsonObject{{"error_code", "otp_expired"}, {"msg", "Token has expired or is invalid"}}, 403));
    // Blanks around the code and the address are removed before sending, as the recorded body
    // shows below.
    EXPECT_EQ(failureOf(repo->verifySignInCode(" 123456 ", "ana@example.test ")), AuthFailure::invalidCode);
    const auto verify = service.requests("POST", "/auth/v1/verify").last().json().toObject();
    EXPECT_EQ(verify["token"], "123456");
    EXPECT_EQ(verify["email"], "ana@example.test");
    EXPECT_EQ(verify["type"], "email");

    // A verified code signs the user in, so this step needs a session reply and a profile row as
    // well.
    service.on("POST", "/auth/v1/verify", FakeReply::json(sessionJson()));
    serveProfile(kProfile);
    EXPECT_EQ(run(repo->verifySignUpCode("123456", "ana@example.test")).id, "user-1");
    // The type is what separates the two verify calls: "signup" confirms a new account, "email"
    // above signs in to an existing one.
    EXPECT_EQ(service.requests("POST", "/auth/v1/verify").last().json()["type"], "signup");

    // Here the transport error reaches the caller as it is, not turned into an AuthFailure, so
    // callers of verifySignInCode have to handle both kinds.
    EXPECT_THROW(run(offline->verifySignInCode("1", "a@b.c")), backend::TransportError)
        << "no answer passes unchanged";
}

TEST_F(SupabaseAuthTest, AccountAdministration) {
    service.on("POST", "/functions/v1/admin-users", FakeReply::json(QJsonObject{{"userId", "new-7"}}));
    // The address is trimmed for the request but keeps its capitals; the returned user carries it
    // in lower case. The empty password is sent as an empty text and not left out.
    const AppUser created = run(repo->createAccount(" Neu@Firma.ch ", " Nora ", "", UserRole::worker));
    EXPECT_EQ(created.id, "new-7");
    EXPECT_EQ(created.email, "neu@firma.ch");
    EXPECT_EQ(created.fullName, "Nora");
    EXPECT_FALSE(created.isCompanyOwner);
    EXPECT_EQ(service.requests("POST", "/functions/v1/admin-users").last().json().toObject(),
              (QJsonObject{{"action", "create"}, {"email", "Neu@Firma.ch"}, {"password", ""}, {"fullName", "Nora"}, {"role", "worker"}}));

    struct Case {
        FakeReply reply;
        AuthFailure failure;
    };
    // Two different error words lead to notAllowed, and a body that is no JSON falls through to
    // unknown.
    const Case cases[] = {
        {FakeReply::json(QJsonObject{{"error", "email already in use"}}, 400), AuthFailure::emailAlreadyUsed},
        {FakeReply::json(QJsonObject{{"error", "forbidden"}}, 403), AuthFailure::notAllowed},
        {FakeReply::json(QJsonObject{{"error", "not_allowed"}}, 403), AuthFailure::notAllowed},
        {FakeReply::text("boom", 500), AuthFailure::unknown},
    };
    for (const auto& c : cases) {
        service.on("POST", "/functions/v1/admin-users", c.reply);
        EXPECT_EQ(failureOf(repo->createAccount("a@b.c", "A", "pw", UserRole::worker)), c.failure);
    }

    // The reply has no body, so setPassword and deleteAccount must accept a bare success status.
    service.on("POST", "/functions/v1/admin-users", FakeReply::empty(200));
    // As with signIn, blanks belong to the password and are sent along.
    run(repo->setPassword("u-2", " new "));
    EXPECT_EQ(service.requests("POST", "/functions/v1/admin-users").last().json().toObject(),
              (QJsonObject{{"action", "set_password"}, {"userId", "u-2"}, {"password", " new "}}));
    run(repo->deleteAccount("u-2"));
    EXPECT_EQ(service.requests("POST", "/functions/v1/admin-users").last().json().toObject(),
              (QJsonObject{{"action", "delete"}, {"userId", "u-2"}}));

    // The role goes through a database function, while setStatus below patches the profile row
    // directly.
    service.on("POST", "/rest/v1/rpc/set_company_member_role", FakeReply::json(QJsonValue::Null));
    run(repo->updateRole("u-2", UserRole::foreman));
    EXPECT_EQ(service.requests("POST", "/rest/v1/rpc/set_company_member_role").last().json().toObject(),
              (QJsonObject{{"target_user", "u-2"}, {"target_role", "foreman"}}));

    // The service answers a PATCH with the rows it changed. setStatus relies on that list, because
    // a filter that matches nothing still returns a success status.
    service.on("PATCH", "/rest/v1/profiles", FakeReply::json(QJsonArray{QJsonObject{{"id", "u-2"}}}));
    run(repo->setStatus("u-2", MembershipStatus::blocked));
    const auto patch = service.requests("PATCH", "/rest/v1/profiles").last();
    EXPECT_EQ(patch.param("id"), "eq.u-2");
    EXPECT_EQ(patch.json().toObject(), (QJsonObject{{"status", "blocked"}}));

    // An account the service would not let this one change: no row changed.
    service.on("PATCH", "/rest/v1/profiles", FakeReply::json(QJsonArray{}));
    EXPECT_ANY_THROW(run(repo->setStatus("u-3", MembershipStatus::active)));
}

TEST_F(SupabaseAuthTest, DeletingOnesOwnAccount) {
    serveSignIn();
    serveProfile(kProfile);
    // The repository has to know who is signed in before it can recognise its own id in
    // deleteAccount.
    run(repo->signIn("ana@example.test", "pw"));
    // Drops the sign-in requests, so that the empty list below speaks for deleteAccount alone.
    service.clearRequests();
    EXPECT_EQ(failureOf(repo->deleteAccount("user-1")), AuthFailure::notAllowed);
    EXPECT_TRUE(service.requests().isEmpty()) << "nothing is sent for one's own id";

    service.on("POST", "/functions/v1/delete-account", FakeReply::json(QJsonObject{{"error", "not_allowed"}}, 403));
    EXPECT_EQ(failureOf(repo->deleteOwnAccount()), AuthFailure::notAllowed);
    service.on("POST", "/functions/v1/delete-account", FakeReply::json(QJsonObject{{"error", "boom"}}, 500));
    EXPECT_EQ(failureOf(repo->deleteOwnAccount()), AuthFailure::unknown);
    // Neither failed attempt may sign the user out: the account still exists, and so must the
    // session.
    EXPECT_EQ(service.count("POST", "/auth/v1/logout"), 0);

    service.on("POST", "/functions/v1/delete-account", FakeReply::empty(200));
    service.on("POST", "/auth/v1/logout", FakeReply::empty(204));
    // Deletion comes first and the logout follows its success; afterwards the client holds no
    // session.
    run(repo->deleteOwnAccount());
    EXPECT_EQ(service.count("POST", "/auth/v1/logout"), 1);
    EXPECT_FALSE(client->auth().currentSession().has_value());
}

TEST_F(SupabaseAuthTest, WelcomeMailNeverFails) {
    // Has to exist before the call, since the log entry is the one trace a failed welcome mail
    // leaves.
    testing_support::LogCapture log;
    service.on("POST", "/functions/v1/send-welcome", FakeReply::json(QJsonObject{{"error", "x"}}, 500));
    EXPECT_NO_THROW(run(repo->sendWelcomeMail("en")));
    EXPECT_EQ(service.requests("POST", "/functions/v1/send-welcome").last().json().toObject(),
              (QJsonObject{{"language", "en"}}));
    // Stops the test if nothing was logged, as the next line indexes the first entry.
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].message, "welcome mail not sent");
}

TEST_F(SupabaseAuthTest, TheUserStreamFollowsSignInAndTheProfileRow) {
    serveProfile(QJsonValue());
    // Declared before the subscription, so it is destroyed after it; the callback writes into this
    // vector by reference.
    std::vector<std::optional<AppUser>> seen;
    auto sub = repo->authStateChanges().listen([&](const std::optional<AppUser>& u) { seen.push_back(u); });
    // The wait is needed before any use of seen.back(), which is undefined on an empty vector.
    ASSERT_TRUE(settle([&] { return !seen.empty(); }));
    EXPECT_FALSE(seen.back().has_value()) << "signed out";

    signInAs("user-1");
    ASSERT_TRUE(settle([&] { return seen.back().has_value(); }));
    EXPECT_EQ(seen.back()->fullName, "Ana Berg");
    EXPECT_EQ(seen.back()->role, UserRole::worker) << "the fall-back until the row exists";

    // The new row must be in place before the change is pushed, because the push makes the
    // repository read the profile again.
    serveProfile(kProfile);
    service.pushChange("profiles");
    // Waits for the role and not for a count of values, so values in between do no harm. The check
    // for a user comes first, since back() may hold nullopt.
    ASSERT_TRUE(settle([&] { return seen.back() && seen.back()->role == UserRole::foreman; }));
    EXPECT_TRUE(seen.back()->isCompanyOwner);

    QJsonObject off = kProfile;
    off["is_active"] = false;
    serveProfile(off);
    service.pushChange("profiles");
    EXPECT_TRUE(settle([&] { return !seen.back().has_value(); })) << "a switched-off account counts as signed out";
}

TEST_F(SupabaseAuthTest, AccountsAreTheActiveProfilesByName) {
    // The second row lacks a name, an address and the is_active field and is still listed; missing
    // fields do not drop an account.
    service.on("GET", "/rest/v1/profiles",
               FakeReply::json(QJsonArray{kProfile, QJsonObject{{"id", "w"}, {"role", "worker"}, {"company_id", "firm-1"}}}));
    QList<AppUser> accounts;
    auto sub = repo->watchAccounts().listen([&](const QList<AppUser>& a) { accounts = a; });
    ASSERT_TRUE(settle([&] { return !accounts.isEmpty(); }));
    ASSERT_EQ(accounts.size(), 2);
    // The same profile is an owner after signIn, where the company row is read. Entries of this
    // list leave the flag false.
    EXPECT_FALSE(accounts[0].isCompanyOwner);
    // The scripted service neither filters nor sorts, so the test checks that the request asks for
    // both. The id as second key keeps people with equal names in a fixed order.
    const auto r = service.requests("GET", "/rest/v1/profiles").last();
    EXPECT_EQ(r.param("is_active"), "eq.true");
    EXPECT_EQ(r.param("order"), "full_name.asc,id.asc");
}

namespace {

// A stored session that takes its time to come out of the store, as the
// system keychain does.
class SlowStore final : public backend::SessionStore {
public:
    // Loading hangs until the test completes this gate.
    std::shared_ptr<backend::Completion> gate = std::make_shared<backend::Completion>();
    QByteArray data;
    QCoro::Task<std::optional<QByteArray>> load() override {
        // The local copy keeps the Completion alive across the suspension, even if the member is
        // replaced meanwhile.
        auto waitFor = gate;
        co_await waitFor->wait();
        // Read after the wait, so the bytes present when the gate opens are the ones delivered. An
        // empty array is returned as a value too, never as nullopt.
        const std::optional<QByteArray> stored = data;
        co_return stored;
    }
    // Not gated: saving works while a load is still waiting. The parameter is taken by value, so
    // it lives in the coroutine's own frame.
    QCoro::Task<void> save(QByteArray d) override {
        data = d;
        co_return;
    }
    QCoro::Task<void> remove() override {
        data.clear();
        co_return;
    }
};

}  // namespace

TEST_F(SupabaseAuthTest, TheAccountStreamWaitsForTheStoredSessionBeforeItsFirstValue) {
    serveProfile(kProfile);
    auto slow = std::make_shared<SlowStore>();
    // The session has to be in the store before the gate opens, since load reads the bytes at that
    // moment.
    slow->data = QJsonDocument(sessionJson()).toJson(QJsonDocument::Compact);
    auto restoring = backend::SupabaseClient::create(
        service.url(), service.key(),
        {.http = std::make_shared<backend::NetworkHttpClient>(), .sessionStore = slow, .clock = clock});
    auto accounts = std::make_shared<SupabaseAuthRepository>(restoring);
    testing_support::StreamRecorder<std::optional<AppUser>> seen(accounts->authStateChanges());
    // Gives a premature signed-out value the chance to arrive; without running the event loop the
    // check below would prove nothing.
    testing_support::drainEvents();
    EXPECT_TRUE(seen.values.isEmpty()) << "no signed-out value while the session is restored";

    slow->gate->complete();
    ASSERT_TRUE(seen.waitFor(1));
    // The first value must already be the user. A leading nullopt would make a signed-in person
    // appear signed out at every start.
    ASSERT_TRUE(seen.values.first().has_value());
    EXPECT_EQ(seen.values.first()->id, "user-1");
    accounts->dispose();
}
