/*
 * Creates a sign-in account and ties it to an employee, in two awaited stages that can fail
 * separately. The first settles on a user id, the second links it. Errors before the id is known
 * reach the caller unchanged, while a failed link is wrapped together with the id and its cause.
 */
#include "features/employees/data/account_linking.h"

#include "features/auth/domain/auth_failure.h"

#include <QString>

using namespace Qt::StringLiterals;

namespace {

// An exception_ptr can only be read by rethrowing it. A null pointer, or an exception not derived
// from std::exception, ends at the fixed text.
std::string causeText(const std::exception_ptr& cause) {
    try {
        if (cause) std::rethrow_exception(cause);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

}  // namespace

// The text is built from cause_, since the parameter has been moved from; this needs cause_
// declared before text_.
AccountNotLinkedError::AccountNotLinkedError(QString userId, std::exception_ptr cause)
    : userId_(std::move(userId)),
      cause_(std::move(cause)),
      text_("account created, but linking it to an employee failed: " + causeText(cause_)) {}

QCoro::Task<Employee> AccountLinker::createLinked(QString email, QString fullName, QString password,
                                                  UserRole role) const {
    const AccountLinker self = *this;  // the caller's object may be gone after the first suspension
    std::optional<QString> userId;
    std::exception_ptr refused;
    try {
        auto creating = self.auth->createAccount(email, fullName, password, role);
        const AppUser created = co_await std::move(creating);
        userId = created.id;
    } catch (const AuthException& e) {
        if (e.failure() != AuthFailure::emailAlreadyUsed) throw;
        // co_await is not allowed inside a catch block, so the refusal is kept and the lookup
        // follows outside. An empty userId below therefore means that refused is set.
        refused = std::current_exception();
    }
    if (!userId) {
        // Registered already: linked only when it is the firm's own account
        // and no employee has it yet; otherwise the refusal stands.
        auto finding = self.auth->findAccount(email);
        const std::optional<AppUser> existing = co_await std::move(finding);
        if (!existing) std::rethrow_exception(refused);
        auto checking = self.employees->hasAccountEmployee(existing->id, email);
        const bool linkedAlready = co_await std::move(checking);
        if (linkedAlready) std::rethrow_exception(refused);
        userId = existing->id;
    }
    std::exception_ptr failure;
    std::optional<Employee> linked;
    try {
        auto linking = self.employees->ensureAccountEmployee(email, fullName, *userId);
        linked = co_await std::move(linking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) throw AccountNotLinkedError(*userId, failure);
    const Employee copy = *linked;
    co_return copy;
}
