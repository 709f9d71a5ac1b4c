/*
 * Runs the account operations that screens start, each wrapped in guard, which turns the outcome
 * into a bool. The simple ones make one call on the auth repository. Registration takes two paths:
 * signUp finishes at once when the repository returns an account, otherwise verifySignUpCode
 * finishes it later. Both paths collect what the follow-ups need in a Welcome before their first
 * co_await, so the rest no longer depends on the controller's ref.
 */
#include "features/auth/presentation/auth_controller.h"

#include "core/l10n/app_l10n.h"
#include "core/preferences/providers.h"
#include "features/auth/data/providers.h"
#include "features/company/data/providers.h"
#include "features/employees/data/providers.h"

namespace {

// What the follow-ups of a registration need, read while the controller is
// still in use so that they complete even when the screen has gone.
struct Welcome {
    // Shared ownership keeps the repositories alive until the last follow-up has finished.
    std::shared_ptr<AuthRepository> auth;
    std::shared_ptr<EmployeesRepository> employees;
    std::shared_ptr<CompanyRepository> company;
    QString language;

    QCoro::Task<void> linkAndGreet(QString email, QString fullName, SignUpAnswers answers) const {
        // A member coroutine keeps only the this pointer, so the object is copied into its frame.
        // QCoro tasks start running at once, which means the copy exists before the caller can let
        // go of the original.
        auto self = *this;
        // The steps run strictly in turn; an exception in one skips those after it, so a failed
        // mail request leaves the answers unsaved.
        co_await self.employees->ensureAccountEmployee(email, fullName);
        co_await self.auth->sendWelcomeMail(self.language);
        co_await self.saveAnswers(answers);
    }

    QCoro::Task<void> saveAnswers(SignUpAnswers answers) const {
        auto self = *this;
        auto save = self.company->saveOnboarding(answers.trade, answers.firmName, answers.teamSize);
        co_await std::move(save);
    }
};

Welcome welcomeFor(state::Ref& ref) {
    return Welcome{ref.read(authRepositoryProvider), ref.read(employeesRepositoryProvider),
                   ref.read(companyRepositoryProvider), languageCode(ref.read(localeControllerProvider))};
}

}  // namespace

QCoro::Task<bool> AuthController::requestSignInCode(QString email, QString language) {
    return guard([this, email, language]() -> QCoro::Task<void> {
        co_await ref().read(authRepositoryProvider)->requestSignInCode(email, language);
    });
}

QCoro::Task<bool> AuthController::signIn(QString email, QString password) {
    return guard([this, email, password]() -> QCoro::Task<void> {
        co_await ref().read(authRepositoryProvider)->signIn(email, password);
    });
}

QCoro::Task<bool> AuthController::verifySignInCode(QString code, QString email) {
    return guard([this, code, email]() -> QCoro::Task<void> {
        co_await ref().read(authRepositoryProvider)->verifySignInCode(code, email);
    });
}

QCoro::Task<SignUpOutcome> AuthController::signUp(QString email, QString fullName, QString password,
                                                  SignUpAnswers answers) {
    auto self = retain();
    std::optional<Welcome> welcome;
    std::optional<AppUser> created;
    // Capturing by reference works because the task is awaited below while the parameters and
    // locals still live in this coroutine's frame.
    auto signingUp = guard([&]() -> QCoro::Task<void> {
        welcome = welcomeFor(ref());
        created = co_await welcome->auth->signUp(email, fullName, password, UserRole::foreman);
    });
    const bool ok = co_await std::move(signingUp);
    if (!ok) co_return SignUpOutcome::failed;
    // The call succeeded but returned no account, so the follow-ups are left to verifySignUpCode.
    if (!created) co_return SignUpOutcome::needsCode;
    // A pending or blocked account gets no employee record here, yet the mail and the answers
    // still follow. From this line on the code runs outside guard, so an exception leaves through
    // the returned task.
    if (created->isActive()) co_await welcome->employees->ensureAccountEmployee(email, fullName);
    co_await welcome->auth->sendWelcomeMail(welcome->language);
    // Saved here, not by the page: the router replaces the page as soon as
    // the new account arrives.
    auto save = welcome->saveAnswers(answers);
    co_await std::move(save);
    co_return SignUpOutcome::signedIn;
}

QCoro::Task<bool> AuthController::verifySignUpCode(QString code, QString email, QString fullName,
                                                   SignUpAnswers answers) {
    // Captured by value, because the closure's work goes on after this function has returned its
    // task.
    return guard([this, code, email, fullName, answers]() -> QCoro::Task<void> {
        // Read before the first suspension, while ref() can still be used.
        const Welcome welcome = welcomeFor(ref());
        co_await welcome.auth->verifySignUpCode(code, email);
        co_await welcome.linkAndGreet(email, fullName, answers);
    });
}

QCoro::Task<bool> AuthController::setStatus(QString userId, MembershipStatus status) {
    return guard([this, userId, status]() -> QCoro::Task<void> {
        co_await ref().read(authRepositoryProvider)->setStatus(userId, status);
    });
}

QCoro::Task<bool> AuthController::signOut() {
    return guard([this]() -> QCoro::Task<void> { co_await ref().read(authRepositoryProvider)->signOut(); });
}

QCoro::Task<bool> AuthController::deleteOwnAccount() {
    return guard([this]() -> QCoro::Task<void> { co_await ref().read(authRepositoryProvider)->deleteOwnAccount(); });
}

const state::NotifierProvider<AuthController> authControllerProvider =
    state::notifierProvider<AuthController>("authControllerProvider");

const state::NotifierProvider<SignUpInProgress> signUpInProgressProvider =
    state::notifierProvider<SignUpInProgress>("signUpInProgressProvider", state::keepAlive);
