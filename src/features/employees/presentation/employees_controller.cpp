/*
 * Carries out the changes to employees that the user asks for and answers each with a bool.
 * Adding, saving and removing run their work inside guard() and return its answer, and switching
 * the active state is a save. Invitations take another path, where any exception becomes false.
 */
#include "features/employees/presentation/employees_controller.h"

#include "core/l10n/app_l10n.h"
#include "core/preferences/providers.h"
#include "core/utils/new_id.h"
#include "features/employees/data/account_linking.h"
#include "features/employees/data/providers.h"

// Tasks are made in statements of their own and then awaited: temporaries
// inside a co_await expression are not safe with every compiler.

namespace {

// Never throws: a refused or failed invitation answers false.
QCoro::Task<bool> sendInvitation(std::shared_ptr<EmployeesRepository> repo, QString email, QString name,
                                 QString language) {
    // The await sits inside the try, so a failure during sending is caught as well as one from the
    // call itself.
    try {
        auto sending = repo->sendInvitation(email, name, language);
        co_return co_await std::move(sending);
    } catch (...) {
        co_return false;
    }
}

}  // namespace

QCoro::Task<bool> EmployeesController::addWorker(QString email, QString name, std::optional<QString> password) {
    auto task = guard([this, email, name, password]() -> QCoro::Task<void> {
        const auto repo = ref().read(employeesRepositoryProvider);
        const QString language = languageCode(ref().read(localeControllerProvider));
        // An email of only spaces counts as none: the employee is just saved under a new id, a
        // given password goes unused and no invitation is sent.
        if (email.trimmed().isEmpty()) {
            auto saving = repo->save(
                Employee{.id = newId(), .name = name.trimmed(), .email = email.trimmed(), .isActive = true});
            co_await std::move(saving);
            co_return;
        }
        const AccountLinker linker = AccountLinker::of(ref());
        auto linking = linker.createLinked(email, name, password.value_or(QString()), UserRole::worker);
        co_await std::move(linking);
        auto inviting = sendInvitation(repo, email, name, language);
        // The answer is dropped on purpose of the result: the linked account exists by now, so a
        // failed invitation does not make the adding fail.
        co_await std::move(inviting);
    });
    co_return co_await std::move(task);
}

QCoro::Task<bool> EmployeesController::invite(QString email, QString name) {
    // Held in the coroutine's frame until sending has ended, since this method does not go through
    // guard().
    auto self = retain();
    auto inviting = sendInvitation(ref().read(employeesRepositoryProvider), email, name,
                                   languageCode(ref().read(localeControllerProvider)));
    co_return co_await std::move(inviting);
}

QCoro::Task<bool> EmployeesController::save(Employee employee) {
    auto task = guard([this, employee]() -> QCoro::Task<void> {
        const auto repo = ref().read(employeesRepositoryProvider);
        auto saving = repo->save(employee);
        co_await std::move(saving);
    });
    co_return co_await std::move(task);
}

QCoro::Task<bool> EmployeesController::remove(QString id) {
    auto task = guard([this, id]() -> QCoro::Task<void> {
        const auto repo = ref().read(employeesRepositoryProvider);
        auto removing = repo->remove(id);
        co_await std::move(removing);
    });
    co_return co_await std::move(task);
}

QCoro::Task<bool> EmployeesController::setActive(Employee employee, bool active) {
    // Only isActive differs in the copy; the whole employee is saved.
    return save(employee.copyWith({.isActive = active}));
}

const state::NotifierProvider<EmployeesController> employeesControllerProvider =
    state::notifierProvider<EmployeesController>("employeesControllerProvider");
