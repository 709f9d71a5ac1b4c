#include "features/offers/data/supabase_offers_repository.h"

#include "core/data/storage_sync.h"
#include "core/data/watch_query.h"
#include "log/developer_log.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString offersTable = u"offers"_s;
const QString positionsTable = u"offer_positions"_s;
const QString photosTable = u"offer_photos"_s;
const QString bucket = u"offer-photos"_s;
const QString logName = u"offers"_s;

const QString selectColumns =
    u"id,year,month,offer_date,number,title,price,created_by_name,customer_id,customers(display_name),"
    u"offer_positions(id,title,description,position,quantity,unit,unit_price),"
    u"offer_photos(id,storage_path,captured_at)"_s;

QStringList storagePaths(const QJsonArray& photoRows) {
    QStringList paths;
    for (const QJsonValue& photo : photoRows) {
        const QJsonValue path = photo[u"storage_path"_s];
        if (path.isString()) paths.append(path.toString());
    }
    return paths;
}

// The quotes, optionally of one year and month, with their customer names,
// positions and photos in one request, and all photo URLs signed in one more.
QCoro::Task<QList<Offer>> fetchOffers(std::shared_ptr<backend::SupabaseClient> client, std::optional<int> year,
                                      std::optional<int> month) {
    auto query = client->from(offersTable).select(selectColumns);
    if (year) query.eq(u"year"_s, *year);
    if (month) query.eq(u"month"_s, *month);
    query.order(u"offer_date"_s, {.ascending = false, .nullsFirst = false});
    auto request = query.rows();
    const QJsonArray rows = co_await std::move(request);

    QStringList paths;
    for (const QJsonValue& row : rows) paths.append(storagePaths(row[photosTable].toArray()));
    auto signing = signedUrls(bucket, client, paths);
    const auto urls = co_await std::move(signing);

    QList<Offer> offers;
    offers.reserve(rows.size());
    for (const QJsonValue& row : rows) offers.append(Offer::fromRow(row.toObject(), urls));
    co_return offers;
}

// Removes stored photo files after their rows are gone. A failure leaves
// unreferenced files behind, nothing the user can see: it is logged.
QCoro::Task<void> removePhotoFiles(std::shared_ptr<backend::SupabaseClient> client, QStringList paths) {
    if (paths.isEmpty()) co_return;
    try {
        auto request = client->storage(bucket).remove(paths);
        co_await std::move(request);
    } catch (...) {
        devlog::write(u"removing photo files failed"_s, logName, std::current_exception());
    }
}

}  // namespace

SupabaseOffersRepository::SupabaseOffersRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<Offer>> SupabaseOffersRepository::watch(std::optional<int> year, std::optional<int> month) {
    auto client = client_;
    return watchQuery<QList<Offer>>(
        client, [client, year, month] { return fetchOffers(client, year, month); },
        {offersTable, positionsTable, photosTable});
}

async::Stream<QList<Offer>> SupabaseOffersRepository::watchAll() { return watch(std::nullopt, std::nullopt); }

async::Stream<QList<Offer>> SupabaseOffersRepository::watchOffersForMonth(int year, int month) {
    return watch(year, month);
}

QCoro::Task<Offer> SupabaseOffersRepository::save(Offer offer) {
    offer.requireFiniteAmounts();
    auto client = client_;
    auto upsertOffer = client->from(offersTable).upsert(offer.toRow()).execute();
    co_await std::move(upsertOffer);

    // The current positions first, then the ones no longer listed: a failure
    // in between never leaves the quote without its positions.
    QJsonArray positionRows;
    QStringList keptIds;
    for (qsizetype i = 0; i < offer.positions.size(); ++i) {
        positionRows.append(offer.positions[i].toRow(offer.id, static_cast<int>(i)));
        keptIds.append(offer.positions[i].id);
    }
    if (!positionRows.isEmpty()) {
        auto upsertPositions = client->from(positionsTable).upsert(positionRows).execute();
        co_await std::move(upsertPositions);
    }
    auto stale = client->from(positionsTable).remove().eq(u"offer_id"_s, offer.id);
    if (!keptIds.isEmpty()) stale.not_().in(u"id"_s, keptIds);
    auto removeStale = stale.execute();
    co_await std::move(removeStale);

    auto sync = syncAttachments(bucket, client, u"offer_id"_s, offer.id, offer.photos, photosTable);
    offer.photos = co_await std::move(sync);
    co_return offer;
}

QCoro::Task<void> SupabaseOffersRepository::remove(QString id) {
    auto client = client_;
    // Paths first, then the row (its positions and photo rows go with it),
    // then the files: a failed delete leaves no quote whose pictures are gone.
    auto readPaths = client->from(photosTable).select(u"storage_path"_s).eq(u"offer_id"_s, id).rows();
    const QJsonArray photoRows = co_await std::move(readPaths);
    auto removeRow = client->from(offersTable).remove().eq(u"id"_s, id).execute();
    co_await std::move(removeRow);
    auto removeFiles = removePhotoFiles(client, storagePaths(photoRows));
    co_await std::move(removeFiles);
}
