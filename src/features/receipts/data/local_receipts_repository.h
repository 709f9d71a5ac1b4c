#pragma once

#include "core/data/in_memory_table.h"
#include "features/receipts/data/receipts_repository.h"

#include <QDate>

#include <optional>

// The receipts of the in-memory backend, seeded with one demo receipt.
class LocalReceiptsRepository final : public ReceiptsRepository {
public:
    // The demo receipt is dated the 3rd of the month of `today`; by default
    // that of a reference date taken once per run, when the first store is made.
    explicit LocalReceiptsRepository(std::optional<QDate> today = std::nullopt);

    // In storage order: the seed first, new receipts appended, a replaced one in its place.
    async::Stream<QList<Receipt>> watchAll() override;
    // Nothing trimmed; photos keep their bytes and get no storage path.
    QCoro::Task<Receipt> save(Receipt receipt) override;
    QCoro::Task<Receipt> saveEdited(Receipt receipt, Receipt loaded) override;
    QCoro::Task<void> remove(QString id) override;
    void dispose() override;
    // The stored receipts now, in storage order.
    QList<Receipt> rows() const { return table_.rows(); }

    static QList<Receipt> demoReceipts(QDate today);

private:
    InMemoryTable<Receipt> table_;
};
