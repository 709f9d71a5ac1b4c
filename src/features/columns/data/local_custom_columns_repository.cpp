/*
 * Keeps the custom columns in an in-memory table and sorts them on the way out. Writes match rows
 * by id and need not keep the table in order, because both the live list and the single read sort
 * their result by sortIndex.
 */
#include "features/columns/data/local_custom_columns_repository.h"

#include "core/data/deletes.h"

#include <algorithm>

QList<CustomColumn> sortedBySortIndex(QList<CustomColumn> columns) {
    // The sort is stable, so columns with equal indexes keep their list order: A, B, C with
    // indexes 1, 0, 1 come out as B, A, C.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const CustomColumn& a, const CustomColumn& b) { return a.sortIndex < b.sortIndex; });
    return columns;
}

async::Stream<QList<CustomColumn>> LocalCustomColumnsRepository::watchColumns() {
    return table_.watch().map([](const QList<CustomColumn>& columns) { return sortedBySortIndex(columns); });
}

QCoro::Task<QList<CustomColumn>> LocalCustomColumnsRepository::fetchColumns() {
    co_return sortedBySortIndex(table_.rows());
}

QCoro::Task<void> LocalCustomColumnsRepository::save(CustomColumn column) {
    // The id is copied out first because the column is moved into the same call whose predicate
    // still needs it.
    const QString id = column.id;
    table_.upsert([&id](const CustomColumn& c) { return c.id == id; }, std::move(column));
    co_return;
}

QCoro::Task<void> LocalCustomColumnsRepository::saveAll(QList<CustomColumn> columns) {
    for (CustomColumn& column : columns) {
        const QString id = column.id;
        table_.upsert([&id](const CustomColumn& c) { return c.id == id; }, std::move(column));
    }
    co_return;
}

QCoro::Task<void> LocalCustomColumnsRepository::remove(QString id) {
    requireDeleted(table_.remove([&id](const CustomColumn& c) { return c.id == id; }));
    co_return;
}

void LocalCustomColumnsRepository::dispose() { table_.dispose(); }
