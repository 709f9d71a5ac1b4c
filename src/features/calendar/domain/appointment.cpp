/*
 * Converts appointments between JSON rows and the struct. Reading is strict about id and day and
 * lenient about the other texts, and writing leaves out the joined names, which belong to other
 * tables.
 */
#include "features/calendar/domain/appointment.h"

#include "core/data/row_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A row without a linked site or customer has no embedded object, which gives an empty name
// instead of an error.
QString embeddedText(const QJsonObject& row, QLatin1StringView table, QLatin1StringView column) {
    const QJsonValue embedded = row.value(table);
    return embedded.isObject() ? rows::optString(embedded.toObject(), column) : QString();
}

}  // namespace

Appointment Appointment::fromRow(const QJsonObject& row) {
    const QString dayText = rows::requireString(row, "day"_L1);
    const QDate day = QDate::fromString(dayText, u"yyyy-MM-dd"_s);
    // Catches text in the right form that names no real day, such as "2024-02-30".
    if (!day.isValid()) throw rows::RowFormatError("column day: not a date");
    return Appointment{
        .id = rows::requireString(row, "id"_L1),
        .day = day,
        .timeOfDay = rows::optString(row, "time_of_day"_L1),
        .title = rows::optString(row, "title"_L1),
        .note = rows::optString(row, "note"_L1),
        .siteId = rows::optNullableString(row, "site_id"_L1),
        .siteName = embeddedText(row, "sites"_L1, "name"_L1),
        .customerId = rows::optNullableString(row, "customer_id"_L1),
        .customerName = embeddedText(row, "customers"_L1, "display_name"_L1),
    };
}

// A time made only of blanks is stored as "", the value for no time.
QJsonObject Appointment::toRow() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"day"_s, rows::dateText(day)},
        {u"time_of_day"_s, timeOfDay.trimmed()},
        {u"title"_s, title.trimmed()},
        {u"note"_s, note.trimmed()},
        {u"site_id"_s, rows::nullable(siteId)},
        {u"customer_id"_s, rows::nullable(customerId)},
    };
}
