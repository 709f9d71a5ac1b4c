/*
 * Runs each account operation of the administration pages as one guarded run. The body goes as a
 * lambda coroutine to guard, or to guardValue where a result is wanted, and the caller awaits the
 * outcome. Deleting, setting a password, changing a role and requesting a code read the account
 * service inside the run, so they use the one the provider gives at that moment; creating an
 * account goes through AccountLinker.
 */
#include "features/admin/presentation/admin_controller.h"

#include "features/auth/data/providers.h"
#include "features/employees/data/account_linking.h"

// Tasks are made in statements of their own and then awaited: temporaries
// inside a co_await expression are not safe with every compiler.

QCoro::Task<bool> AdminController::createAccount(QString email, QString fullName, QString password, UserRole role) {
    // The texts are captured by value, so the run works on its own copies and not on the
    // parameters of this call.
    auto task = guard([this, email, fullName, password, role]() -> QCoro::Task<void> {
        const AccountLinker linker = AccountLinker::of(ref());
        auto linking = linker.createLinked(email, fullName, password, role);
        co_await std::move(linking);
    });
    co_return co_await std::move(task);
}

QCoro::Task<bool> AdminController::deleteAccount(QString userId) {
    auto task = guard([this, userId]() -> QCoro::Task<void> {
        const auto repo = ref().read(authRepositoryProvider);
        auto removing = repo->deleteAccount(userId);
        co_await std::move(removing);
    });
    co_return co_await std::move(task);
}

QCoro::Task<bool> AdminController::setPassword(QString userId, QString password) {
    auto task = guard([this, userId, password]() -> QCoro::Task<void> {
        const auto repo = ref().read(authRepositoryProvider);
        auto setting = repo->setPassword(userId, password);
        co_await std::move(setting);
    });
    co_return co_await std::move(task);
}

QCoro::Task<bool> AdminController::updateRole(QString userId, UserRole role) {
    auto task = guard([this, userId, role]() -> QCoro::Task<void> {
        const auto repo = ref().read(authRepositoryProvider);
        auto updating = repo->updateRole(userId, role);
        co_await std::move(updating);
    });
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<SignInCode>> AdminController::sendSignInCode(QString email) {
    // guardValue takes the place of guard because the caller needs the issued code itself; a bool
    // would report success but lose the SignInCode.
    auto task = guardValue<SignInCode>([this, email]() -> QCoro::Task<SignInCode> {
        const auto repo = ref().read(authRepositoryProvider);
        auto requesting = repo->requestSignInCode(email);
        co_return co_await std::move(requesting);
    });
    co_return co_await std::move(task);
}

const state::NotifierProvider<AdminController> adminControllerProvider =
    state::notifierProvider<AdminController>("adminControllerProvider");
