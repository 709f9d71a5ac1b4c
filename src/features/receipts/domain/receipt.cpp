/*
 * Converts receipts to and from their stored rows, copies them with chosen fields replaced and
 * rejects amounts that are not finite. Reading and writing share the same column names, but photos
 * only come in, through an embedded array; the written row leaves them out.
 */
#include "features/receipts/domain/receipt.h"

#include "core/data/row_fields.h"

#include <QJsonArray>

#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// A number column as a double: a number as it is, a text that reads as a
// finite number as that number, anything else (none included) `fallback`.
double numberOr(const QJsonValue& value, double fallback) {
    if (value.isDouble()) return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double read = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(read)) return read;
    }
    return fallback;
}

void requireFinite(double value, const char* what) {
    if (!std::isfinite(value)) throw std::invalid_argument(std::string(what) + " is not a number");
}

Attachment receiptPhotoFromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls) {
    // A photo whose capture time is missing or unreadable gets the moment of reading instead.
    Attachment photo{
        .id = rows::requireString(row, "id"_L1),
        .capturedAt = rows::parseTimestamp(row.value("captured_at"_L1)).value_or(QDateTime::currentDateTime()),
        .storagePath = rows::optNullableString(row, "storage_path"_L1),
    };
    // A path that has no signed URL leaves the photo in the list with its path but without a URL
    // from here.
    if (photo.storagePath)
        if (const auto it = photoUrls.constFind(*photo.storagePath); it != photoUrls.cend()) photo.url = *it;
    return photo;
}

}  // namespace

QString kindName(ReceiptKind kind) { return kind == ReceiptKind::income ? u"income"_s : u"expense"_s; }

ReceiptKind kindFromName(const QString& name) {
    return name == "income"_L1 ? ReceiptKind::income : ReceiptKind::expense;
}

// An unset optional keeps the field; a set one wins even when its value is empty, so a patch with
// an empty QString clears the note. For the photos pass an empty QList by its type: a bare {} is
// an unset optional and changes nothing.
Receipt Receipt::copyWith(const Patch& p) const {
    Receipt copy = *this;
    if (p.kind) copy.kind = *p.kind;
    if (p.title) copy.title = *p.title;
    if (p.supplier) copy.supplier = *p.supplier;
    if (p.date) copy.date = *p.date;
    if (p.gross) copy.gross = *p.gross;
    if (p.vatRate) copy.vatRate = *p.vatRate;
    if (p.note) copy.note = *p.note;
    if (p.photos) copy.photos = *p.photos;
    return copy;
}

void Receipt::requireFiniteAmounts() const {
    requireFinite(gross, "the receipt's gross amount");
    requireFinite(vatRate, "the receipt's VAT rate");
}

Receipt Receipt::fromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls) {
    // Missing or unreadable amounts take the values a new Receipt starts with, gross 0 and VAT 20.
    // A stored rate of 0 is a number and stays 0.
    Receipt receipt{
        .id = rows::requireString(row, "id"_L1),
        .kind = kindFromName(rows::optString(row, "kind"_L1)),
        .title = rows::optString(row, "title"_L1),
        .supplier = rows::optString(row, "supplier"_L1),
        .date = rows::requireDate(row, "receipt_date"_L1),
        .gross = numberOr(row.value("gross"_L1), 0),
        .vatRate = numberOr(row.value("vat_rate"_L1), 20),
        .note = rows::optString(row, "note"_L1),
        .authorName = rows::optString(row, "created_by_name"_L1),
    };
    // Without the embedded key toArray() gives an empty array, so the receipt has no photos.
    for (const QJsonValue& v : row.value("receipt_photos"_L1).toArray())
        receipt.photos.append(receiptPhotoFromRow(v.toObject(), photoUrls));
    return receipt;
}

QJsonObject Receipt::toRow() const {
    // The id is part of the row so that an upsert can match the row to replace.
    return QJsonObject{
        {u"id"_s, id},
        {u"kind"_s, kindName(kind)},
        {u"title"_s, title.trimmed()},
        {u"supplier"_s, supplier.trimmed()},
        {u"receipt_date"_s, rows::dateText(date)},
        {u"gross"_s, gross},
        {u"vat_rate"_s, vatRate},
        {u"note"_s, note},
        {u"created_by_name"_s, authorName},
    };
}
