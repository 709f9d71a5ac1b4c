/*
 * Declares a column store with a single table member that all methods work on, so a read sees what
 * earlier writes of the same repository object left there.
 */
#pragma once

#include "core/data/in_memory_table.h"
#include "features/columns/data/custom_columns_repository.h"

// The columns of the in-memory backend; it starts with none.
class LocalCustomColumnsRepository final : public CustomColumnsRepository {
public:
    async::Stream<QList<CustomColumn>> watchColumns() override;
    QCoro::Task<QList<CustomColumn>> fetchColumns() override;
    QCoro::Task<void> save(CustomColumn column) override;
    QCoro::Task<void> saveAll(QList<CustomColumn> columns) override;
    QCoro::Task<void> remove(QString id) override;
    void dispose() override;

private:
    InMemoryTable<CustomColumn> table_;
};
