#include "features/employees/data/account_linking.h"

#include <QString>

using namespace Qt::StringLiterals;

namespace {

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

AccountNotLinkedError::AccountNotLinkedError(QString userId, std::exception_ptr cause)
    : userId_(std::move(userId)),
      cause_(std::move(cause)),
      text_("account created, but linking it to an employee failed: " + causeText(cause_)) {}

std::optional<QString> UnlinkedAccounts::find(const QString& email) const {
    const auto at = ids_.constFind(keyOf(email));
    if (at == ids_.cend()) return std::nullopt;
    return *at;
}

QCoro::Task<Employee> AccountLinker::createLinked(QString email, QString fullName, QString password,
                                                  UserRole role) const {
    const AccountLinker self = *this;  // the caller's object may be gone after the first suspension
    std::optional<QString> userId = self.unlinked->find(email);
    if (!userId) {
        auto creating = self.auth->createAccount(email, fullName, password, role);
        const AppUser created = co_await std::move(creating);
        userId = created.id;
    }
    std::exception_ptr failure;
    std::optional<Employee> linked;
    try {
        auto linking = self.employees->ensureAccountEmployee(email, fullName, *userId);
        linked = co_await std::move(linking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        self.unlinked->remember(email, *userId);
        throw AccountNotLinkedError(*userId, failure);
    }
    self.unlinked->forget(email);
    const Employee copy = *linked;
    co_return copy;
}

const state::Provider<std::shared_ptr<UnlinkedAccounts>> unlinkedAccountsProvider =
    state::provider<std::shared_ptr<UnlinkedAccounts>>(
        "unlinkedAccountsProvider",
        [](state::Ref& ref) {
            ref.watch(authRepositoryProvider);
            ref.watch(employeesRepositoryProvider);
            return std::make_shared<UnlinkedAccounts>();
        },
        state::keepAlive);
