/*
 * Drives LocalAuthRepository directly, with no user interface, through sign-in, codes,
 * registration, roles, status and deletion. The fixture gives it a clock that tests move by hand
 * and a pause that is recorded, then listens to its session and account streams. A test awaits a
 * call and reads what those listeners collected, which is up to date only after the event loop has
 * been drained. Expected refusals go through failureOf, which turns the thrown failure into a
 * value that can be compared. The last test needs no fixture and checks how passwords are taken
 * from the environment.
 */
#include "features/auth/data/local_auth_repository.h"
#include "features/auth/auth_failure_of.h"
#include "support/event_loop.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

using testing_support::drainEvents;
using testing_support::await;

using testing_support::failureOf;

namespace {

constexpr auto kAdmin = "admin@veltrano.demo";
constexpr auto kForeman = "jorin@veltrano.demo";
constexpr auto kWorker = "telo@veltrano.demo";

// Holds one repository per test, together with everything its streams have delivered. The option
// lambdas and the listeners capture this fixture, so they read and write its fields directly.
class LocalAuthRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalAuthRepository::Options options;
        options.passwords = demo_accounts::Passwords{};
        // Read again at each call, so assigning to the field moves the repository's time without
        // any waiting.
        options.now = [this] { return now; };
        // Records the requested length and normally finishes at once, so the tests stay fast. With
        // yieldInPause it really suspends for 1 ms, which lets other calls run in between. The
        // captured pointer lives in the lambda object and not in the coroutine, so that object
        // must still exist when a suspended pause resumes.
        options.pause = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
            pauses.push_back(ms);
            if (yieldInPause) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        };
        repo = std::make_shared<LocalAuthRepository>(std::move(options));
        // Sessions are collected as a history, while the account listener keeps just the latest
        // list.
        sessionSub = repo->authStateChanges().listen([this](const std::optional<AppUser>& u) { sessions.push_back(u); });
        accountsSub = repo->watchAccounts().listen([this](const QList<AppUser>& a) { accounts = a; });
        // Delivers the initial values now, so a test starts with one session entry and the seeded
        // accounts.
        drainEvents();
    }
    void TearDown() override { repo->dispose(); }

    // A failure is rethrown here and ends the test, so calls that are expected to fail belong in
    // failureOf instead.
    template <typename T>
    T run(QCoro::Task<T> task) {
        return await(std::move(task));
    }
    void run(QCoro::Task<void> task) { await(std::move(task)); }

    // Gives none both when nothing has been delivered and when the last delivery says signed out;
    // a test that must tell these apart looks at the history itself.
    std::optional<AppUser> lastSession() {
        drainEvents();
        return sessions.empty() ? std::nullopt : sessions.back();
    }
    // Keeps the order of the delivered list, which the position checks rely on. It also drains
    // first, so the accounts field may be indexed right after a call.
    QStringList accountIds() {
        drainEvents();
        QStringList ids;
        for (const auto& a : accounts) ids << a.id;
        return ids;
    }

    QDateTime now{QDate(2026, 3, 2), QTime(8, 0)};
    bool yieldInPause = false;
    std::vector<std::chrono::milliseconds> pauses;
    std::shared_ptr<LocalAuthRepository> repo;
    // SetUp does not empty this, so running it twice in one test appends to the same history.
    std::vector<std::optional<AppUser>> sessions;
    QList<AppUser> accounts;
    // Declared last and therefore destroyed first, before the lists that the listeners write to.
    async::Subscription sessionSub, accountsSub;
};

}  // namespace

// Pins the seed order that later tests use when they index the account list: the foreman is at 1
// and his worker at 2.
TEST_F(LocalAuthRepositoryTest, StartsSignedOutWithTheSeedInOrder) {
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_FALSE(sessions[0].has_value());
    EXPECT_EQ(accountIds(), (QStringList{"user-admin", "user-vorarbeiter", "user-telo"}));
    EXPECT_TRUE(accounts[1].isCompanyOwner);
    EXPECT_EQ(accounts[2].foremanId, "user-vorarbeiter");
    EXPECT_EQ(accounts[2].foremanDisplayName, "Jorin Vorarbeiter");
    for (const auto& a : accounts) EXPECT_EQ(a.email, a.email.toLower());
}

TEST_F(LocalAuthRepositoryTest, PasswordSignInMatchesTheTrimmedLowerCasedEmailAndTheExactPassword) {
    // The right password with a space after it is refused: just the e-mail is normalised. An
    // unknown address gives the same failure as a wrong password.
    EXPECT_EQ(failureOf(repo->signIn(kForeman, "tam907 ")), AuthFailure::invalidCredentials);
    EXPECT_EQ(failureOf(repo->signIn("nobody@veltrano.demo", "tam907")), AuthFailure::invalidCredentials);
    EXPECT_FALSE(lastSession().has_value());

    const AppUser me = run(repo->signIn("  JORIN@Veltrano.Demo ", "tam907"));
    EXPECT_EQ(me.id, "user-vorarbeiter");
    EXPECT_EQ(lastSession()->id, "user-vorarbeiter");

    // Every call waited 250 ms first, the refused ones too.
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(3, std::chrono::milliseconds(250)));

    run(repo->signOut());
    EXPECT_FALSE(lastSession().has_value());
}

// Also shows that the address is trimmed for a request and that the code is trimmed for the check.
TEST_F(LocalAuthRepositoryTest, CodesAreSixDigitsAndOnlyTheLatestCounts) {
    EXPECT_EQ(failureOf(repo->requestSignInCode("who@veltrano.demo")), AuthFailure::unknownEmail);
    const SignInCode first = run(repo->requestSignInCode(kWorker));
    const SignInCode second = run(repo->requestSignInCode(QString(" ") + kWorker));
    for (const auto& c : {first, second}) {
        EXPECT_EQ(c.code.size(), 6);
        // The lower bound rules out leading zeros, so the all-zero code used below cannot be one
        // that was issued.
        EXPECT_GE(c.code.toInt(), 100000);
        EXPECT_EQ(c.expiresAt, now.addSecs(300));
    }
    // Two requests may happen to produce the same digits, and then the first code would rightly be
    // accepted.
    if (first.code != second.code) {
        EXPECT_EQ(failureOf(repo->verifySignInCode(first.code, kWorker)), AuthFailure::invalidCode);
    }
    // A wrong code keeps the stored one, so the right one still works.
    EXPECT_EQ(failureOf(repo->verifySignInCode("000000", kWorker)), AuthFailure::invalidCode);
    const AppUser me = run(repo->verifySignInCode(" " + second.code + " ", "TELO@veltrano.demo"));
    EXPECT_EQ(me.id, "user-telo");
    EXPECT_EQ(lastSession()->id, "user-telo");
    // Used up.
    EXPECT_EQ(failureOf(repo->verifySignInCode(second.code, kWorker)), AuthFailure::invalidCode);
}

// The admin's code is issued at 08:00:00 and ends at 08:05:00; the foreman's is issued at 08:05:00
// and ends at 08:10:00. At 08:10:00 the foreman's still works, so the end itself is included. One
// second later the admin's is reported as expired, and a second try finds no code and is merely
// invalid.
TEST_F(LocalAuthRepositoryTest, ACodeExpiresAfterThreeHundredSecondsAndIsThenRemoved) {
    const SignInCode code = run(repo->requestSignInCode(kAdmin));
    now = now.addSecs(300);
    const SignInCode stillValid = run(repo->requestSignInCode(kForeman));
    now = now.addSecs(300);
    EXPECT_EQ(run(repo->verifySignUpCode(stillValid.code, kForeman)).id, "user-vorarbeiter")
        << "valid at its 300th second";
    now = now.addSecs(1);
    EXPECT_EQ(failureOf(repo->verifySignInCode(code.code, kAdmin)), AuthFailure::expiredCode);
    EXPECT_EQ(failureOf(repo->verifySignInCode(code.code, kAdmin)), AuthFailure::invalidCode);
}

// The code itself is right and in time, so the failure names the missing account and not the code.
TEST_F(LocalAuthRepositoryTest, VerifyingACodeOfAnAccountThatIsGoneFailsWithUnknownEmail) {
    const SignInCode code = run(repo->requestSignInCode(kWorker));
    run(repo->deleteAccount("user-telo"));
    EXPECT_EQ(failureOf(repo->verifySignInCode(code.code, kWorker)), AuthFailure::unknownEmail);
}

TEST_F(LocalAuthRepositoryTest, CreateAccountTrimsAndRefusesATakenEmail) {
    const AppUser created = run(repo->createAccount("  New.Person@Veltrano.Demo ", "  Nia Person ", "", UserRole::worker));
    EXPECT_EQ(created.email, "new.person@veltrano.demo");
    EXPECT_EQ(created.fullName, "Nia Person");
    // The length of a UUID written with hyphens and without braces.
    EXPECT_EQ(created.id.size(), 36);
    EXPECT_TRUE(created.isActive());
    EXPECT_FALSE(created.isCompanyOwner);
    EXPECT_EQ(accountIds().last(), created.id);
    EXPECT_FALSE(lastSession().has_value()) << "the session does not change";
    // An empty password does not open the account.
    EXPECT_EQ(failureOf(repo->signIn(created.email, "")), AuthFailure::invalidCredentials);

    // The address is normalised before the comparison, so a space and capitals do not get round
    // the duplicate check.
    EXPECT_EQ(failureOf(repo->createAccount(" TELO@veltrano.demo", "X", "pw", UserRole::worker)),
              AuthFailure::emailAlreadyUsed);
}

TEST_F(LocalAuthRepositoryTest, OverlappingCreationsOfOneEmailLetTheSecondFail) {
    // QCoro tasks start running when called, so the second creation begins before the first is
    // awaited. Once pauses suspend, a duplicate check made only before the pause would let both
    // through.
    yieldInPause = true;
    auto first = repo->createAccount("twin@veltrano.demo", "A", "pw", UserRole::worker);
    auto second = repo->createAccount("twin@veltrano.demo", "B", "pw", UserRole::worker);
    EXPECT_NO_THROW(await(std::move(first)));
    EXPECT_EQ(failureOf(std::move(second)), AuthFailure::emailAlreadyUsed);
}

// The role passed in is worker, yet the new account becomes a foreman who owns his company.
TEST_F(LocalAuthRepositoryTest, SignUpSignsInANewFirmOwner) {
    const auto owner = run(repo->signUp(" Boss@Veltrano.Demo", "Bo Ss", "secret", UserRole::worker));
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->role, UserRole::foreman);
    EXPECT_TRUE(owner->isCompanyOwner);
    EXPECT_TRUE(owner->isActive());
    EXPECT_EQ(lastSession()->id, owner->id);
    // Current because lastSession has just drained the events.
    EXPECT_TRUE(accounts.last().isCompanyOwner);
    EXPECT_EQ(run(repo->signIn("boss@veltrano.demo", "secret")).id, owner->id);

    run(repo->signOut());
    EXPECT_EQ(failureOf(repo->signUp(kAdmin, "X", "pw", UserRole::foreman)), AuthFailure::emailAlreadyUsed);
    EXPECT_FALSE(lastSession().has_value());
}

TEST_F(LocalAuthRepositoryTest, RoleChangesFollowWhoIsSignedIn) {
    // One attempt to change a role; a failure of none means the change must succeed and show up in
    // the account list.
    struct Case {
        const char* who;  // e-mail of the signed-in account, or none
        const char* password;
        const char* target;
        UserRole role;
        std::optional<AuthFailure> failure;
    };
    // A foreman may promote his worker, but may neither appoint an admin nor change his own role.
    // The admin may do both kinds of change, and for him a missing target is unknown. A worker or
    // a signed-out caller is refused.
    const Case cases[] = {
        {kForeman, "tam907", "user-telo", UserRole::foreman, std::nullopt},
        {kForeman, "tam907", "user-telo", UserRole::admin, AuthFailure::notAllowed},
        {kForeman, "tam907", "user-vorarbeiter", UserRole::worker, AuthFailure::notAllowed},
        {kAdmin, "kelvo584", "user-telo", UserRole::foreman, std::nullopt},
        {kAdmin, "kelvo584", "user-vorarbeiter", UserRole::worker, std::nullopt},
        {kAdmin, "kelvo584", "nobody", UserRole::worker, AuthFailure::unknown},
        {kWorker, "plisen468", "user-vorarbeiter", UserRole::worker, AuthFailure::notAllowed},
        {nullptr, nullptr, "user-telo", UserRole::foreman, AuthFailure::notAllowed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.who ? c.who : "signed out") + " -> " + c.target);
        // Each case needs a fresh seed: the first one turns the worker into a foreman, which would
        // otherwise carry over into the next.
        TearDown();
        SetUp();
        if (c.who) run(repo->signIn(c.who, c.password));
        EXPECT_EQ(failureOf(repo->updateRole(c.target, c.role)), c.failure);
        if (!c.failure) {
            drainEvents();
            const auto it = std::find_if(accounts.begin(), accounts.end(), [&](auto& a) { return a.id == c.target; });
            ASSERT_NE(it, accounts.end());
            EXPECT_EQ(it->role, c.role);
        }
    }
}

TEST_F(LocalAuthRepositoryTest, StatusOfTheSignedInUserIsPublishedAndPasswordsChangeWithoutChecks) {
    run(repo->signIn(kWorker, "plisen468"));
    run(repo->setStatus("user-telo", MembershipStatus::pending));
    // The session carries its own copy of the user, so a status change has to reach both streams.
    EXPECT_EQ(lastSession()->status, MembershipStatus::pending);
    EXPECT_EQ(accounts[2].status, MembershipStatus::pending);
    EXPECT_EQ(accountIds()[2], "user-telo") << "a replacement keeps its position";
    EXPECT_EQ(failureOf(repo->setStatus("nobody", MembershipStatus::active)), AuthFailure::unknown);

    // The leading space is part of the stored password and must be given again at sign-in.
    run(repo->setPassword("user-admin", " new pass"));
    EXPECT_EQ(run(repo->signIn(kAdmin, " new pass")).id, "user-admin");
    EXPECT_EQ(failureOf(repo->setPassword("nobody", "x")), AuthFailure::unknown);
}

TEST_F(LocalAuthRepositoryTest, DeletingAccounts) {
    run(repo->signIn(kForeman, "tam907"));
    EXPECT_EQ(failureOf(repo->deleteAccount("user-vorarbeiter")), AuthFailure::notAllowed);
    // Deleting a missing id succeeds quietly, whereas setStatus and setPassword report unknown for
    // one.
    EXPECT_EQ(failureOf(repo->deleteAccount("unknown-id")), std::nullopt);

    // Drops the pauses of the calls above, so that the count covers the next call alone.
    pauses.clear();
    run(repo->deleteOwnAccount());
    EXPECT_EQ(pauses.size(), 2u) << "its own pause and the sign-out's";
    EXPECT_FALSE(lastSession().has_value());
    EXPECT_EQ(accountIds(), QStringList{"user-admin"}) << "the owner's workers go with him";

    EXPECT_EQ(failureOf(repo->deleteOwnAccount()), AuthFailure::unknown) << "nobody signed in";
    run(repo->signIn(kAdmin, "kelvo584"));
    // The admin cannot remove himself, and the refusal leaves him signed in.
    EXPECT_EQ(failureOf(repo->deleteOwnAccount()), AuthFailure::notAllowed);
    EXPECT_EQ(lastSession()->id, "user-admin");
}

// Counterpart of the owner's case: his foreman stays, because the removal of others applies to an
// owner's workers.
TEST_F(LocalAuthRepositoryTest, AWorkerDeletingHisOwnAccountTakesNobodyElse) {
    run(repo->signIn(kWorker, "plisen468"));
    run(repo->deleteOwnAccount());
    EXPECT_EQ(accountIds(), (QStringList{"user-admin", "user-vorarbeiter"}));
}

TEST(LocalAuthRepositoryPasswordsTest, DemoPasswordsAreSettingsWithTheirDefaults) {
    const demo_accounts::Passwords defaults;
    EXPECT_EQ(defaults.admin, "kelvo584");
    EXPECT_EQ(defaults.foreman, "tam907");
    EXPECT_EQ(defaults.worker, "plisen468");
    qputenv("VELTRANO_DEMO_FOREMAN_PASSWORD", "other-secret");
    const auto fromEnv = demo_accounts::Passwords::fromEnvironment();
    // The variable belongs to the whole process, so it is removed as soon as it has been read;
    // later tests would otherwise sign in with the wrong password.
    qunsetenv("VELTRANO_DEMO_FOREMAN_PASSWORD");
    EXPECT_EQ(fromEnv.foreman, "other-secret");
    // A variable that is not set leaves that account's default in place.
    EXPECT_EQ(fromEnv.admin, "kelvo584");

    LocalAuthRepository::Options options;
    options.passwords = fromEnv;
    options.pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    auto repo = std::make_shared<LocalAuthRepository>(options);
    EXPECT_EQ(failureOf(repo->signIn(kForeman, "tam907")), AuthFailure::invalidCredentials);
    EXPECT_EQ(await(repo->signIn(kForeman, "other-secret")).id, "user-vorarbeiter");
    repo->dispose();
}
