/*
 * Holds the receipts in one in-memory table that reads and writes go through, with rows found by
 * id. Both ways of saving check the amounts before they touch the table and answer with the
 * receipt they were given. An edit also merges in photos the store has gained since the editor
 * loaded its copy.
 */
#include "features/receipts/data/local_receipts_repository.h"

#include "core/data/deletes.h"
#include "core/data/edited_children.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The static is set on the first call, so a store made after midnight on a month's last day still
// seeds the same date.
QDate referenceDate() {
    static const QDate date = QDate::currentDate();
    return date;
}

}  // namespace

QList<Receipt> LocalReceiptsRepository::demoReceipts(QDate today) {
    return {
        Receipt{
            .id = u"receipt-1"_s,
            .kind = ReceiptKind::expense,
            .title = u"Farbe und Rollen"_s,
            .supplier = u"Baumarkt Drenova"_s,
            .date = QDate(today.year(), today.month(), 3),
            .gross = 184.9,
            .vatRate = 20,
            .authorName = u"Admin"_s,
        },
    };
}

LocalReceiptsRepository::LocalReceiptsRepository(std::optional<QDate> today)
    : table_(demoReceipts(today.value_or(referenceDate()))) {}

async::Stream<QList<Receipt>> LocalReceiptsRepository::watchAll() { return table_.watch(); }

QCoro::Task<Receipt> LocalReceiptsRepository::save(Receipt receipt) {
    receipt.requireFiniteAmounts();
    const QString id = receipt.id;
    table_.upsert([&id](const Receipt& r) { return r.id == id; }, receipt);
    co_return receipt;
}

QCoro::Task<Receipt> LocalReceiptsRepository::saveEdited(Receipt receipt, Receipt loaded) {
    receipt.requireFiniteAmounts();
    const QString id = receipt.id;
    const auto byId = [&id](const Receipt& r) { return r.id == id; };
    // The merged photo list goes only into the stored copy. With loaded photos a and b, an edited
    // list of a alone and stored photos a, b and c, the table gets a and c, while the caller gets
    // a back. Without a stored row there is nothing to merge and the receipt is inserted as given.
    Receipt toStore = receipt;
    if (const std::optional<Receipt> stored = table_.find(byId))
        toStore.photos = withChildrenAddedElsewhere(receipt.photos, loaded.photos, stored->photos,
                                                    [](const Attachment& a) { return a.id; });
    table_.upsert(byId, toStore);
    co_return receipt;
}

QCoro::Task<void> LocalReceiptsRepository::remove(QString id) {
    requireDeleted(table_.remove([&id](const Receipt& r) { return r.id == id; }));
    co_return;
}

void LocalReceiptsRepository::dispose() { table_.dispose(); }
