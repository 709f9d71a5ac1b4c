/*
 * Runs the auth controller in a real provider container, with preferences in a temporary file.
 * Calls go from the controller to RecordingAuth, which notes some of them and passes nearly all on
 * to the local repository. The tests then compare three things: the answer of the call, the status
 * the controller holds, and what other providers such as the employee list and the own identity
 * made of it. await() runs a task to its end, while drainEvents() lets the user stream reach the
 * providers that follow it. The last test needs no container and checks the error texts.
 */
#include "features/auth/data/local_auth_repository.h"
#include "features/auth/data/my_identity.h"
#include "features/auth/data/providers.h"
#include "features/auth/presentation/auth_controller.h"
#include "features/auth/presentation/auth_error_message.h"
#include "features/employees/data/providers.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "features/employees/data/local_employees_repository.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QSettings>
#include <QTemporaryDir>

using testing_support::await;
using testing_support::drainEvents;
using namespace Qt::StringLiterals;

namespace {

// The in-memory service without its pause, with a sign-up that may need a
// code, and a record of the welcome mails asked for.
class RecordingAuth final : public AuthRepository {
public:
    // The pause is cut to one millisecond but not removed. Each paused call still suspends, which
    // lets tests see the loading status and drop the controller while a call is under way.
    RecordingAuth() {
        LocalAuthRepository::Options o;
        o.passwords = demo_accounts::Passwords{};
        o.pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(1)); };
        inner = std::make_shared<LocalAuthRepository>(o);
    }
    async::Stream<std::optional<AppUser>> authStateChanges() override { return inner->authStateChanges(); }
    async::Stream<QList<AppUser>> watchAccounts() override { return inner->watchAccounts(); }
    QCoro::Task<AppUser> signIn(QString e, QString p) override { return inner->signIn(e, p); }
    // The language is noted before forwarding, so a request that then fails is recorded too.
    QCoro::Task<SignInCode> requestSignInCode(QString e, QString l) override {
        languages << l;
        return inner->requestSignInCode(e, l);
    }
    QCoro::Task<AppUser> verifySignInCode(QString c, QString e) override { return inner->verifySignInCode(c, e); }
    // With needsCode set, the account is created in the inner repository but no user is returned,
    // which the controller takes as "a code is needed". Because the account exists by then, a code
    // can be requested for it afterwards.
    QCoro::Task<std::optional<AppUser>> signUp(QString e, QString n, QString p, UserRole r) override {
        roles << r;
        if (needsCode) {
            co_await inner->createAccount(e, n, p, r);
            co_return std::nullopt;
        }
        co_return co_await inner->signUp(e, n, p, r);
    }
    QCoro::Task<AppUser> verifySignUpCode(QString c, QString e) override { return inner->verifySignUpCode(c, e); }
    // Records the language and sends nothing. The co_return makes the function a coroutine, so it
    // still yields a proper task.
    QCoro::Task<void> sendWelcomeMail(QString language) override {
        welcomes << language;
        co_return;
    }
    QCoro::Task<AppUser> createAccount(QString e, QString n, QString p, UserRole r) override {
        return inner->createAccount(e, n, p, r);
    }
    QCoro::Task<std::optional<AppUser>> findAccount(QString e) override { return inner->findAccount(e); }
    QCoro::Task<void> updateRole(QString id, UserRole r) override { return inner->updateRole(id, r); }
    QCoro::Task<void> setStatus(QString id, MembershipStatus s) override { return inner->setStatus(id, s); }
    QCoro::Task<void> setPassword(QString id, QString p) override { return inner->setPassword(id, p); }
    QCoro::Task<void> deleteAccount(QString id) override { return inner->deleteAccount(id); }
    QCoro::Task<void> deleteOwnAccount() override { return inner->deleteOwnAccount(); }
    QCoro::Task<void> signOut() override { return inner->signOut(); }
    void dispose() override { inner->dispose(); }

    // Tests may call the inner repository directly, for instance to get a code, without leaving a
    // trace in the records below.
    std::shared_ptr<LocalAuthRepository> inner;
    bool needsCode = false;
    QStringList welcomes, languages;
    QList<UserRole> roles;
};

class AuthControllerTest : public ::testing::Test {
protected:
    // The preferences are filled before the container is built, so providers find them on first
    // read. The language is the one the welcome mail is asked for in, and the name is what the
    // identity falls back to when nobody is signed in.
    void SetUp() override {
        store = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        store->setValue(u"locale"_s, u"sq"_s);
        store->setValue(u"identity_name"_s, u"Werkstatt-PC"_s);
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(store),
                          authRepositoryProvider.overrideWithValue(std::static_pointer_cast<AuthRepository>(auth))}});
        // Listening keeps the controller alive between calls, as its status would otherwise be
        // lost, and collects each status in order.
        sub = container->listen(authControllerProvider, [this](const GuardedController::Status& s) { states.push_back(s); }, true);
        userSub = container->listen(currentUserProvider, [](const std::optional<AppUser>&) {}, true);
    }
    void TearDown() override { auth->dispose(); }
    AuthController& controller() { return container->read(authControllerProvider.notifier()); }
    GuardedController::Status state() { return container->read(authControllerProvider); }
    // The cast holds because the employees provider is not overridden here and yields the local
    // repository; rows() is reached through that type.
    QList<Employee> employees() { return std::static_pointer_cast<LocalEmployeesRepository>(container->read(employeesRepositoryProvider))->rows(); }

    // The order of the members matters, as they are destroyed from the bottom up: subscriptions
    // end first, then the container, then the settings file is closed, and the folder goes last.
    QTemporaryDir dir;
    std::shared_ptr<QSettings> store;
    std::shared_ptr<RecordingAuth> auth = std::make_shared<RecordingAuth>();
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<GuardedController::Status> states;
    async::Subscription sub, userSub;
};

}  // namespace

TEST_F(AuthControllerTest, SignUpInMemorySignsInAtOnceLinksTheEmployeeAndAsksForTheWelcomeMail) {
    // Address and name come in with stray blanks and capitals; the employee row below holds the
    // address trimmed and in lower case, and the name trimmed.
    EXPECT_EQ(await(controller().signUp(" Neu@Firma.ch ", "  Nora Neu ", "pw", {})), SignUpOutcome::signedIn);
    // The test passes no role, so foreman is the controller's own choice for somebody who signs
    // up.
    EXPECT_EQ(auth->roles, QList<UserRole>{UserRole::foreman});
    EXPECT_FALSE(state().hasError());
    EXPECT_FALSE(state().isLoading());
    EXPECT_EQ(auth->welcomes, QStringList{"sq"}) << "in the app's language";
    const auto rows = employees();
    // The local list starts with three employees, so the fourth is the one linked by the sign-up.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.last().email, "neu@firma.ch");
    EXPECT_EQ(rows.last().name, "Nora Neu");
    EXPECT_TRUE(rows.last().hasAccount);
    // The identity follows the user stream, which delivers later than the sign-up call returns.
    drainEvents();
    EXPECT_EQ(container->read(myIdentityProvider).name, "Nora Neu");
}

TEST_F(AuthControllerTest, SignUpWithARegisteredAddressFailsWithItsMessage) {
    // The address belongs to a demo account, so the repository refuses it. Nothing after the
    // refusal may run: no mail is asked for and the list stays at three.
    EXPECT_EQ(await(controller().signUp("admin@veltrano.demo", "X", "pw", {})), SignUpOutcome::failed);
    ASSERT_TRUE(state().hasError());
    EXPECT_EQ(authErrorMessage(AppL10nEn(), state().error()), "This email is already registered");
    EXPECT_TRUE(auth->welcomes.isEmpty());
    EXPECT_EQ(employees().size(), 3);
}

TEST_F(AuthControllerTest, SignUpThatNeedsACodeLinksAfterTheCodeIsConfirmed) {
    auth->needsCode = true;
    // Needing a code is an outcome and not an error, so the status is clean, but mail and employee
    // row have to wait for the confirmation.
    EXPECT_EQ(await(controller().signUp("code@firma.ch", "Cora", "pw", {})), SignUpOutcome::needsCode);
    EXPECT_FALSE(state().hasError());
    EXPECT_FALSE(state().isLoading());
    EXPECT_TRUE(auth->welcomes.isEmpty());
    EXPECT_EQ(employees().size(), 3);

    // Besides checking the message, this leaves an error in the status, which the second attempt
    // below starts from.
    EXPECT_FALSE(await(controller().verifySignUpCode("000000", "code@firma.ch", "Cora", {})));
    EXPECT_EQ(authErrorMessage(AppL10nDe(), state().error()), "Der Code stimmt nicht");

    const SignInCode code = await(auth->inner->requestSignInCode("code@firma.ch"));
    // Emptied so that front() is the first status of the second attempt and not one from the steps
    // above.
    states.clear();
    // The task is started but not awaited. It runs up to its first pause, so the loading status
    // must already be recorded when the next line looks.
    auto verifying = controller().verifySignUpCode(code.code, "code@firma.ch", " Cora ", {});
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(states.front().isLoading());
    EXPECT_TRUE(states.front().hasError()) << "loading keeps the previous error";
    EXPECT_TRUE(await(std::move(verifying)));
    EXPECT_FALSE(state().hasError());
    EXPECT_EQ(employees().last().email, "code@firma.ch");
    // Exactly one entry, so the failed first attempt did not ask for a mail.
    EXPECT_EQ(auth->welcomes, QStringList{"sq"});
}

TEST_F(AuthControllerTest, GuardedOperationsAnswerWhetherTheyWorked) {
    // Errors do not leave the controller as exceptions: the call answers false, and the cause
    // stays in the status for the message.
    EXPECT_FALSE(await(controller().signIn("jorin@veltrano.demo", "wrong")));
    EXPECT_EQ(authErrorMessage(AppL10nSq(), state().error()), "Email ose fjalëkalim i gabuar");
    EXPECT_TRUE(await(controller().signIn("jorin@veltrano.demo", "tam907")));
    drainEvents();
    EXPECT_EQ(container->read(currentUserProvider)->id, "user-vorarbeiter");
    EXPECT_EQ(container->read(myIdentityProvider).name, "Jorin Vorarbeiter");

    EXPECT_TRUE(await(controller().requestSignInCode("telo@veltrano.demo", "en")));
    // The language given by the caller is passed on, even though the stored one is "sq".
    EXPECT_EQ(auth->languages, QStringList{"en"});
    EXPECT_TRUE(await(controller().setStatus("user-telo", MembershipStatus::blocked)));
    // An unknown id also ends in false.
    EXPECT_FALSE(await(controller().setStatus("nobody", MembershipStatus::active)));
    EXPECT_TRUE(await(controller().signOut()));
    drainEvents();
    EXPECT_FALSE(container->read(currentUserProvider).has_value());
    // With nobody signed in, the identity returns to the name stored in the preferences by SetUp.
    EXPECT_EQ(container->read(myIdentityProvider).name, "Werkstatt-PC");
    // Nobody is signed in any more, so there is no own account to delete.
    EXPECT_FALSE(await(controller().deleteOwnAccount()));
}

TEST_F(AuthControllerTest, NoResultIsStoredAfterTheControllerIsGone) {
    // A wrong password is used because it would leave an error behind. The call is still pausing
    // when the one listener of the controller is cancelled, so its result arrives with no
    // controller to store it, and the caller must still get an answer.
    auto pending = controller().signIn("jorin@veltrano.demo", "wrong");
    sub.cancel();
    drainEvents();
    EXPECT_FALSE(await(std::move(pending)));
    // Listening again builds a new controller; an error found there could only come from the old
    // call.
    sub = container->listen(authControllerProvider, [](const GuardedController::Status&) {}, true);
    EXPECT_FALSE(state().hasError()) << "a new controller starts done";
}

TEST(AuthErrorMessageTest, EveryFailureHasThreeTextsAndOtherErrorsAreGeneric) {
    // One row holds an error and its German, English and Albanian text, in that order.
    struct Case {
        std::exception_ptr error;
        QString de, en, sq;
    };
    // A foreign exception and AuthFailure::unknown share the general text, so an internal message
    // such as "database down" does not reach the user.
    const Case cases[] = {
        {std::make_exception_ptr(AuthException(AuthFailure::offline)),
         "Keine Verbindung zum Server. Prüfen Sie Ihr Internet und versuchen Sie es erneut.",
         "No connection to the server. Check your internet and try again.",
         "Pa lidhje me serverin. Kontrolloni internetin dhe provoni sërish."},
        {std::make_exception_ptr(AuthException(AuthFailure::expiredCode)), "Der Code ist abgelaufen",
         "That code has expired", "Kodi ka skaduar"},
        {std::make_exception_ptr(AuthException(AuthFailure::notAllowed)),
         "Das eigene Konto kann nicht geändert werden", "You cannot change your own account",
         "Nuk mund të ndryshoni llogarinë tuaj"},
        {std::make_exception_ptr(std::runtime_error("database down")), "Etwas ist schiefgelaufen",
         "Something went wrong", "Diçka shkoi keq"},
        {std::make_exception_ptr(AuthException(AuthFailure::unknown)), "Etwas ist schiefgelaufen",
         "Something went wrong", "Diçka shkoi keq"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(authErrorMessage(AppL10nDe(), c.error), c.de);
        EXPECT_EQ(authErrorMessage(AppL10nEn(), c.error), c.en);
        EXPECT_EQ(authErrorMessage(AppL10nSq(), c.error), c.sq);
    }
    // Looks for a single word, so the sentence around it can be reworded freely.
    EXPECT_TRUE(authErrorMessage(AppL10nEn(), std::make_exception_ptr(AuthException(AuthFailure::codeDeliveryBlocked)))
                    .contains("Resend"));
}
