/*
 * Translates quotes between database rows and structs and works out their amounts. Line amounts
 * are rounded one by one, total() adds them up, and toRow() stores that total as the price, so the
 * price read back later is the computed one. Reading takes a quote with its embedded children in
 * one go, while writing is split: the quote and each position make their own row, and the joined
 * customer name is not written.
 */
#include "features/offers/domain/offer.h"

#include "core/data/row_fields.h"
#include "core/utils/money.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// A number column read as a double, `fallback` when null or missing.
// Anything else fails the fetch.
double optNumber(const QJsonObject& row, QLatin1StringView key, double fallback) {
    const QJsonValue value = row.value(key);
    if (value.isNull() || value.isUndefined()) return fallback;
    if (!value.isDouble()) throw rows::RowFormatError(QStringLiteral("%1 is not a number").arg(key).toStdString());
    return value.toDouble();
}

// JSON has no NaN or infinity, so such an amount must be stopped before a row is built from it.
// `what` opens the exception's message.
void requireFinite(double value, const char* what) {
    if (!std::isfinite(value)) throw std::invalid_argument(std::string(what) + " is not a number");
}

// A photo without a path or id throws. One without a readable capture time gets the current time.
Attachment offerPhotoFromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls) {
    const QString path = rows::requireString(row, "storage_path"_L1);
    Attachment photo{
        .id = rows::requireString(row, "id"_L1),
        .capturedAt = rows::parseTimestamp(row.value("captured_at"_L1)).value_or(QDateTime::currentDateTime()),
        .storagePath = path,
    };
    // A path that was not signed leaves the photo in the list without a URL.
    if (const auto it = photoUrls.constFind(path); it != photoUrls.cend()) photo.url = *it;
    return photo;
}

}  // namespace

// An absent field means keep the old value; to clear the description, pass an empty string, not
// nullopt.
OfferPosition OfferPosition::copyWith(const Patch& p) const {
    OfferPosition copy = *this;
    if (p.description) copy.description = *p.description;
    if (p.quantity) copy.quantity = *p.quantity;
    if (p.title) copy.title = *p.title;
    if (p.unit) copy.unit = *p.unit;
    if (p.unitPrice) copy.unitPrice = *p.unitPrice;
    return copy;
}

// 3 × 0.333 is 0.999 and counts as 1.00.
double OfferPosition::lineAmount() const { return roundToCents(quantity * unitPrice); }

OfferPosition OfferPosition::fromRow(const QJsonObject& row) {
    // A null or missing unit becomes the default, but a stored empty string stays empty.
    const QJsonValue unit = row.value("unit"_L1);
    return OfferPosition{
        .id = rows::requireString(row, "id"_L1),
        .title = rows::requireString(row, "title"_L1),
        .description = rows::optString(row, "description"_L1),
        .quantity = optNumber(row, "quantity"_L1, 1),
        .unit = unit.isString() ? unit.toString() : u"Stk"_s,
        .unitPrice = optNumber(row, "unit_price"_L1, 0),
    };
}

// The struct holds no position of its own, so the caller passes the index in the quote's list.
QJsonObject OfferPosition::toRow(const QString& offerId, int position) const {
    return QJsonObject{
        {u"id"_s, id},
        {u"offer_id"_s, offerId},
        {u"title"_s, title.trimmed()},
        {u"description"_s, description},
        {u"quantity"_s, quantity},
        {u"unit"_s, unit.trimmed()},
        {u"unit_price"_s, unitPrice},
        {u"position"_s, position},
    };
}

Offer Offer::copyWith(const Patch& p) const {
    Offer copy = *this;
    if (p.customerId) copy.customerId = *p.customerId;
    if (p.customerName) copy.customerName = *p.customerName;
    if (p.date) copy.date = *p.date;
    if (p.photos) copy.photos = *p.photos;
    if (p.positions) copy.positions = *p.positions;
    if (p.title) copy.title = *p.title;
    // Runs last so that it also undoes a customer set by the same patch. It is the only way to
    // remove one, since an absent customerId keeps the old value.
    if (p.clearCustomer) {
        copy.customerId.reset();
        copy.customerName.clear();
    }
    return copy;
}

// Lines of 100 and -100 give 0 and not the stored price.
double Offer::total() const {
    // Only a quote without positions shows its stored price: positions that
    // add up to 0 (or less) are a total of their own.
    if (positions.isEmpty()) return price;
    double sum = 0;
    for (const OfferPosition& position : positions) sum += position.lineAmount();
    // NaN and infinity are no amount.
    if (!std::isfinite(sum)) return price;
    return sum == 0.0 ? 0.0 : sum;
}

// The price is checked even when there are positions, because total() can fall back to it. Only
// the inputs are checked; a sum that overflows is left to total().
void Offer::requireFiniteAmounts() const {
    requireFinite(price, "the quote's price");
    for (const OfferPosition& position : positions) {
        requireFinite(position.quantity, "a position's quantity");
        requireFinite(position.unitPrice, "a position's unit price");
    }
}

Offer Offer::fromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls) {
    // Year and month come from their own columns and are not derived from the date. Without a
    // joined customer, `customers` reads as an empty object and the name stays empty.
    Offer offer{
        .id = rows::requireString(row, "id"_L1),
        .year = rows::requireInt(row, "year"_L1),
        .month = rows::requireInt(row, "month"_L1),
        .date = rows::requireDate(row, "offer_date"_L1),
        .number = rows::optString(row, "number"_L1),
        .title = rows::optString(row, "title"_L1),
        .price = optNumber(row, "price"_L1, 0),
        .authorName = rows::optString(row, "created_by_name"_L1),
        .customerId = rows::optNullableString(row, "customer_id"_L1),
        .customerName = rows::optString(row.value("customers"_L1).toObject(), "display_name"_L1),
    };

    // Pairs each position with its sort key, which OfferPosition does not keep. Rows arriving as
    // 2, 0, 1 are appended as 0, 1, 2; equal keys, possible when two editors add positions, keep
    // the order in which they arrived.
    QList<std::pair<int, OfferPosition>> positions;
    for (const QJsonValue& v : row.value("offer_positions"_L1).toArray()) {
        const QJsonObject position = v.toObject();
        positions.append({rows::optInt(position, "position"_L1), OfferPosition::fromRow(position)});
    }
    std::stable_sort(positions.begin(), positions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [index, position] : positions) offer.positions.append(std::move(position));

    for (const QJsonValue& v : row.value("offer_photos"_L1).toArray())
        offer.photos.append(offerPhotoFromRow(v.toObject(), photoUrls));
    return offer;
}

QJsonObject Offer::toRow() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"year"_s, year},
        {u"month"_s, month},
        {u"offer_date"_s, rows::dateText(date)},
        {u"number"_s, number.trimmed()},
        {u"title"_s, title.trimmed()},
        {u"price"_s, total()},
        {u"created_by_name"_s, authorName},
        {u"customer_id"_s, rows::nullable(customerId)},
    };
}
