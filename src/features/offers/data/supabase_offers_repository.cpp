/*
 * Reads and writes quotes in the hosted database and keeps their photo files in a storage bucket.
 * Reading fetches the rows with their embedded children, signs the photo paths found in them, and
 * builds the quotes from both. Saving goes in a fixed order: the quote's row, its positions, then
 * its photos. These are separate requests, so a failure leaves the earlier steps stored. The two
 * saves differ only in which missing children they delete.
 */
#include "features/offers/data/supabase_offers_repository.h"

#include "core/data/edited_children.h"
#include "core/data/storage_sync.h"
#include "core/data/watch_query.h"
#include "log/developer_log.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString offersTable = u"offers"_s;
const QString positionsTable = u"offer_positions"_s;
// Also the key under which the photos are embedded in a fetched row, which is how their storage
// paths are found.
const QString photosTable = u"offer_photos"_s;
const QString bucket = u"offer-photos"_s;
const QString logName = u"offers"_s;

// The keys must match those Offer::fromRow() reads. A nested list in parentheses embeds the
// related rows; `position` is fetched because it alone carries the order of the positions.
const QString selectColumns =
    u"id,year,month,offer_date,number,title,price,created_by_name,customer_id,customers(display_name),"
    u"offer_positions(id,title,description,position,quantity,unit,unit_price),"
    u"offer_photos(id,storage_path,captured_at)"_s;

// The quotes, optionally of one year and month, with their customer names,
// positions and photos in one request, and all photo URLs signed in one more.
QCoro::Task<QList<Offer>> fetchOffers(std::shared_ptr<backend::SupabaseClient> client, std::optional<int> year,
                                      std::optional<int> month) {
    // Each filter given narrows the query further; with neither, all quotes are fetched.
    auto query = client->from(offersTable).select(selectColumns);
    if (year) query.eq(u"year"_s, *year);
    if (month) query.eq(u"month"_s, *month);
    query.order(u"offer_date"_s, {.ascending = false, .nullsFirst = false});
    auto request = query.rows();
    const QJsonArray rows = co_await std::move(request);

    // Has to wait for the rows, since the paths to sign are read from them. The resulting map is
    // keyed by storage path.
    auto signing = signedUrls(bucket, client, embeddedStoragePaths(rows, photosTable));
    const auto urls = co_await std::move(signing);

    QList<Offer> offers;
    offers.reserve(rows.size());
    // A malformed row throws and fails the whole fetch, so a list never silently lacks a quote.
    for (const QJsonValue& row : rows) offers.append(Offer::fromRow(row.toObject(), urls));
    co_return offers;
}

}  // namespace

SupabaseOffersRepository::SupabaseOffersRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<Offer>> SupabaseOffersRepository::watch(std::optional<int> year, std::optional<int> month) {
    // The fetch callback holds its own share of the client and not `this`, so it can run after the
    // repository is gone.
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
    // The quote's row comes first because position and photo rows refer to it by `offer_id`.
    auto upsertOffer = client->from(offersTable).upsert(offer.toRow()).execute();
    co_await std::move(upsertOffer);

    // The current positions first, then the ones no longer listed: a failure
    // in between never leaves the quote without its positions.
    QJsonArray positionRows;
    // The list index becomes the `position` column, so moving the third position to the front
    // renumbers the rows and fromRow() restores the new order.
    for (qsizetype i = 0; i < offer.positions.size(); ++i)
        positionRows.append(offer.positions[i].toRow(offer.id, static_cast<int>(i)));
    auto positions = replaceChildRows(client, positionsTable, u"offer_id"_s, offer.id, positionRows);
    co_await std::move(positions);

    auto sync = syncAttachments(bucket, client, u"offer_id"_s, offer.id, offer.photos, photosTable);
    // Puts the synced photos into the returned quote, so the caller gets their storage paths.
    offer.photos = co_await std::move(sync);
    co_return offer;
}

QCoro::Task<Offer> SupabaseOffersRepository::saveEdited(Offer offer, Offer loaded) {
    offer.requireFiniteAmounts();
    auto client = client_;
    auto upsertOffer = client->from(offersTable).upsert(offer.toRow()).execute();
    co_await std::move(upsertOffer);

    QJsonArray positionRows;
    for (qsizetype i = 0; i < offer.positions.size(); ++i)
        positionRows.append(offer.positions[i].toRow(offer.id, static_cast<int>(i)));
    // Only ids the editor loaded and then dropped: with A and B loaded and A and C edited, that is
    // B. A position D added elsewhere is in neither list, so it is not deleted.
    const QStringList removedPositions =
        removedChildIds(loaded.positions, offer.positions, [](const OfferPosition& p) { return p.id; });
    auto positions =
        replaceChildRows(client, positionsTable, u"offer_id"_s, offer.id, positionRows, removedPositions);
    co_await std::move(positions);

    // The same rule for photos: one the editor never loaded is not counted as removed.
    const QStringList removedPhotos =
        removedChildIds(loaded.photos, offer.photos, [](const Attachment& a) { return a.id; });
    auto sync = syncAttachments(bucket, client, u"offer_id"_s, offer.id, offer.photos, photosTable, {}, removedPhotos);
    offer.photos = co_await std::move(sync);
    co_return offer;
}

QCoro::Task<void> SupabaseOffersRepository::remove(QString id) {
    // Paths first, then the quote (its positions and photo rows go with it), then the files.
    return deleteRowWithPhotos(client_,
                               {.table = offersTable,
                                .photosTable = photosTable,
                                .linkColumn = u"offer_id"_s,
                                .bucket = bucket,
                                .logName = logName},
                               std::move(id));
}
