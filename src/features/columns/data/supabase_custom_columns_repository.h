/*
 * Declares the hosted column store, whose only state is the shared client: no columns are kept
 * here, so reads go through the client.
 */
#pragma once

#include "backend/supabase_client.h"
#include "features/columns/data/custom_columns_repository.h"

#include <memory>

// The custom columns of the hosted backend (table `custom_columns`).
class SupabaseCustomColumnsRepository final : public CustomColumnsRepository {
public:
    explicit SupabaseCustomColumnsRepository(std::shared_ptr<backend::SupabaseClient> client);

    async::Stream<QList<CustomColumn>> watchColumns() override;
    QCoro::Task<QList<CustomColumn>> fetchColumns() override;
    QCoro::Task<void> save(CustomColumn column) override;
    QCoro::Task<void> saveAll(QList<CustomColumn> columns) override;
    QCoro::Task<void> remove(QString id) override;
    // There is nothing to close, since the class holds no stream or table of its own.
    void dispose() override {}

private:
    std::shared_ptr<backend::SupabaseClient> client_;
};
