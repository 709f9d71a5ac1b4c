/*
 * Turns the user's column actions into repository calls. Each action wraps its work in a coroutine
 * lambda and hands it to guard, whose bool result goes back to the caller. The changed list is not
 * returned; those who need it watch the column stream.
 */
#include "features/columns/presentation/columns_controller.h"

#include "core/utils/new_id.h"
#include "features/columns/data/providers.h"

// Tasks are made in statements of their own and then awaited: temporaries
// inside a co_await expression are not safe with every compiler.

QCoro::Task<bool> ColumnsController::add(QString label, CustomColumnType type) {
    // The arguments are captured by value, as the work continues across several awaits.
    auto task = guard([this, label, type]() -> QCoro::Task<void> {
        auto repo = ref().read(customColumnsRepositoryProvider);
        auto fetch = repo->fetchColumns();
        const QList<CustomColumn> columns = co_await std::move(fetch);
        const CustomColumn column{.id = newId(),
                                  .label = label.trimmed(),
                                  .type = type,
                                  .sortIndex = static_cast<int>(columns.size())};
        auto save = repo->save(column);
        co_await std::move(save);
    });
    co_return co_await std::move(task);
}

// Stores the column exactly as passed, sortIndex included, so callers should start from a complete
// column and change a copy.
QCoro::Task<bool> ColumnsController::save(CustomColumn column) {
    auto task = guard([this, column]() -> QCoro::Task<void> {
        auto repo = ref().read(customColumnsRepositoryProvider);
        auto save = repo->save(column);
        co_await std::move(save);
    });
    co_return co_await std::move(task);
}

QCoro::Task<bool> ColumnsController::remove(QString columnId) {
    auto task = guard([this, columnId]() -> QCoro::Task<void> {
        auto repo = ref().read(customColumnsRepositoryProvider);
        auto remove = repo->remove(columnId);
        co_await std::move(remove);
    });
    co_return co_await std::move(task);
}

QCoro::Task<bool> ColumnsController::move(CustomColumn column, int delta) {
    auto task = guard([this, column, delta]() -> QCoro::Task<void> {
        auto repo = ref().read(customColumnsRepositoryProvider);
        auto fetch = repo->fetchColumns();
        QList<CustomColumn> columns = co_await std::move(fetch);
        // Because equality looks at the id alone, an outdated copy of the column is still found.
        // What gets written back is the freshly fetched entry, so an old label in the argument
        // does not overwrite a newer one.
        const qsizetype from = columns.indexOf(column);  // by id
        if (from < 0) co_return;
        const qsizetype to = from + delta;
        // With three columns, moving index 0 by -1 gives -1 and moving index 2 by +1 gives 3. Both
        // stop here, and since this is no error the action still yields true.
        if (to < 0 || to >= columns.size()) co_return;
        columns.move(from, to);
        // Moving C up in A, B, C gives A, C, B with the indexes 0, 1, 2. Numbering the whole list
        // also removes gaps and ties left from before.
        for (qsizetype i = 0; i < columns.size(); ++i)
            columns[i] = columns[i].copyWith({.sortIndex = static_cast<int>(i)});
        auto save = repo->saveAll(columns);
        co_await std::move(save);
    });
    co_return co_await std::move(task);
}

const state::NotifierProvider<ColumnsController> columnsControllerProvider =
    state::notifierProvider<ColumnsController>("columnsControllerProvider");
