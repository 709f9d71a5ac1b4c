#include "features/entries/presentation/entries_controller.h"

#include "features/auth/data/my_identity.h"
#include "features/auth/data/providers.h"
#include "features/entries/data/providers.h"

// Tasks are made in statements of their own and then awaited: temporaries
// inside a co_await expression are not safe with every compiler.

QCoro::Task<bool> EntriesController::remove(QString id) {
    auto task = guard([this, id]() -> QCoro::Task<void> {
        auto repo = ref().read(entriesRepositoryProvider);
        auto remove = repo->remove(id);
        co_await std::move(remove);
    });
    co_return co_await std::move(task);
}

// The author of a copy: this user's identity name, else the signed-in
// account's full name, else "".
QString EntriesController::author() {
    const QString identity = ref().read(myIdentityProvider).name.trimmed();
    if (!identity.isEmpty()) return identity;
    const auto me = ref().read(currentUserProvider);
    return me ? me->fullName : QString();
}

QCoro::Task<std::optional<WorkEntry>> EntriesController::duplicate(WorkEntry row, QDate date) {
    auto self = retain();
    std::optional<WorkEntry> copy;
    auto task = guard([this, row, date, &copy]() -> QCoro::Task<void> {
        copy = row.duplicateFor(date, author());
        auto repo = ref().read(entriesRepositoryProvider);
        auto save = repo->save(*copy, false);
        co_await std::move(save);
    });
    const bool saved = co_await std::move(task);
    if (!saved) co_return std::nullopt;
    co_return copy;
}

const state::NotifierProvider<EntriesController> entriesControllerProvider =
    state::notifierProvider<EntriesController>("entriesControllerProvider");
