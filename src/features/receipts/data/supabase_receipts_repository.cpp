/*
 * Moves receipts between the app and two hosted tables plus a photo bucket. Reading fetches the
 * receipts with their photo rows embedded, has the photo paths signed and builds the list from
 * both answers. Both ways of saving write the receipt's row first and its photos after it; an edit
 * also names the photos to delete.
 */
#include "features/receipts/data/supabase_receipts_repository.h"

#include "core/data/edited_children.h"
#include "core/data/storage_sync.h"
#include "core/data/watch_query.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString receiptsTable = u"receipts"_s;
const QString photosTable = u"receipt_photos"_s;
const QString bucket = u"receipt-photos"_s;
const QString logName = u"receipts"_s;

// The part in brackets embeds the photo rows of a receipt as an array under their table's name,
// the key that Receipt::fromRow() reads.
const QString selectColumns =
    u"id,kind,title,supplier,receipt_date,gross,vat_rate,note,created_by_name,"
    u"receipt_photos(id,storage_path,captured_at)"_s;

// Every receipt with its photos in one request, and all photo URLs signed in one more.
QCoro::Task<QList<Receipt>> fetchReceipts(std::shared_ptr<backend::SupabaseClient> client) {
    auto query = client->from(receiptsTable).select(selectColumns);
    query.order(u"receipt_date"_s, {.ascending = false, .nullsFirst = false});
    auto request = query.rows();
    const QJsonArray rows = co_await std::move(request);

    auto signing = signedUrls(bucket, client, embeddedStoragePaths(rows, photosTable));
    const auto urls = co_await std::move(signing);

    QList<Receipt> receipts;
    receipts.reserve(rows.size());
    // A row without an id or a readable date makes fromRow() throw, which fails the whole fetch
    // instead of giving a shortened list.
    for (const QJsonValue& row : rows) receipts.append(Receipt::fromRow(row.toObject(), urls));
    co_return receipts;
}

}  // namespace

SupabaseReceiptsRepository::SupabaseReceiptsRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<Receipt>> SupabaseReceiptsRepository::watchAll() {
    // The query holds the client itself and not `this`, so a running fetch does not depend on the
    // repository's lifetime. Both tables are named below because the list is built from both.
    auto client = client_;
    return watchQuery<QList<Receipt>>(
        client, [client] { return fetchReceipts(client); }, {receiptsTable, photosTable});
}

QCoro::Task<Receipt> SupabaseReceiptsRepository::save(Receipt receipt) {
    receipt.requireFiniteAmounts();
    // A copy in the coroutine's frame keeps the client alive across the waits below.
    auto client = client_;
    const QJsonObject row = receipt.toRow();
    // Goes before the photos, whose rows carry this receipt's id. If it throws, the photo sync is
    // never started.
    auto upsertRow = client->from(receiptsTable).upsert(row).execute();
    co_await std::move(upsertRow);

    auto sync = syncAttachments(bucket, client, u"receipt_id"_s, receipt.id, receipt.photos, photosTable);
    receipt.photos = co_await std::move(sync);
    co_return receipt;
}

QCoro::Task<Receipt> SupabaseReceiptsRepository::saveEdited(Receipt receipt, Receipt loaded) {
    receipt.requireFiniteAmounts();
    auto client = client_;
    const QJsonObject row = receipt.toRow();
    auto upsertRow = client->from(receiptsTable).upsert(row).execute();
    co_await std::move(upsertRow);

    // Loaded photos a, b and c against an edited list of a, c and d give just b. A photo stored
    // elsewhere in the meantime is in neither list, so it is not named for deletion.
    const QStringList removed =
        removedChildIds(loaded.photos, receipt.photos, [](const Attachment& a) { return a.id; });
    auto sync = syncAttachments(bucket, client, u"receipt_id"_s, receipt.id, receipt.photos, photosTable, {}, removed);
    receipt.photos = co_await std::move(sync);
    co_return receipt;
}

QCoro::Task<void> SupabaseReceiptsRepository::remove(QString id) {
    // Hands back the helper's own task, so whoever awaits it gets its errors directly.
    return deleteRowWithPhotos(client_,
                               {.table = receiptsTable,
                                .photosTable = photosTable,
                                .linkColumn = u"receipt_id"_s,
                                .bucket = bucket,
                                .logName = logName},
                               std::move(id));
}
