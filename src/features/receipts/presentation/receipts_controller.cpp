/*
 * Both writes follow one pattern: the work sits in a lambda that reads the repository when it
 * runs, a guard wraps it, and the caller gets an empty optional or false instead of an exception.
 */
#include "features/receipts/presentation/receipts_controller.h"

#include "features/auth/data/my_identity.h"
#include "features/receipts/data/providers.h"

#include <memory>

// Tasks are made in statements of their own and then awaited: temporaries
// inside a co_await expression are not safe with every compiler.

QCoro::Task<std::optional<Receipt>> ReceiptsController::save(Receipt receipt, std::optional<Receipt> loaded) {
    const QString author = ref().read(myIdentityProvider).name.trimmed();
    auto task = guardValue<Receipt>([this, receipt, author, loaded]() -> QCoro::Task<Receipt> {
        Receipt stamped = receipt;
        // A name already on the receipt wins: one recorded by A and edited by B stays with A. A
        // current name of blanks only was trimmed to nothing, so it is not stamped either.
        if (stamped.authorName.isEmpty() && !author.isEmpty()) stamped.authorName = author;
        auto repo = ref().read(receiptsRepositoryProvider);
        auto store = loaded ? repo->saveEdited(stamped, *loaded) : repo->save(stamped);
        Receipt saved = co_await std::move(store);
        co_return saved;
    });
    const std::optional<Receipt> saved = co_await std::move(task);
    co_return saved;
}

QCoro::Task<bool> ReceiptsController::remove(QString id) {
    auto task = guard([this, id]() -> QCoro::Task<void> {
        auto repo = ref().read(receiptsRepositoryProvider);
        auto removing = repo->remove(id);
        co_await std::move(removing);
    });
    const bool ok = co_await std::move(task);
    co_return ok;
}

const state::NotifierProvider<ReceiptsController> receiptsControllerProvider =
    state::notifierProvider<ReceiptsController>("receiptsControllerProvider");
