#pragma once

#include "backend/supabase_client.h"
#include "features/receipts/data/receipts_repository.h"

#include <memory>

// The receipts of the hosted backend: tables `receipts` and `receipt_photos`,
// and the photo files in the bucket "receipt-photos".
class SupabaseReceiptsRepository final : public ReceiptsRepository {
public:
    explicit SupabaseReceiptsRepository(std::shared_ptr<backend::SupabaseClient> client);

    // Newest date first, receipts without a date last.
    async::Stream<QList<Receipt>> watchAll() override;
    // The row (title and supplier trimmed), then its photos; yields the
    // given receipt, untrimmed, with the stored photos.
    QCoro::Task<Receipt> save(Receipt receipt) override;
    QCoro::Task<Receipt> saveEdited(Receipt receipt, Receipt loaded) override;
    // Reads the photo paths, deletes the row, then removes the files: a
    // failed delete never leaves a receipt whose pictures are gone.
    QCoro::Task<void> remove(QString id) override;
    void dispose() override {}

private:
    std::shared_ptr<backend::SupabaseClient> client_;
};
