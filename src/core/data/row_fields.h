#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

// Reading and writing the columns of backend rows.
//
// Required fields throw RowFormatError when missing or of another type, so
// one bad row fails the whole fetch. Lenient fields fall back to a default.
namespace rows {

class RowFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Required text.
QString requireString(const QJsonObject& row, QLatin1StringView key);
// Required integer: a JSON number without fraction.
int requireInt(const QJsonObject& row, QLatin1StringView key);
// Required text in the form of a date ("2027-03-05", or a date-time whose
// date part is taken).
QDate requireDate(const QJsonObject& row, QLatin1StringView key);

// Text, or "" when null, missing or not text.
QString optString(const QJsonObject& row, QLatin1StringView key);
// Text, or none when null, missing or not text.
std::optional<QString> optNullableString(const QJsonObject& row, QLatin1StringView key);
// Integer, or `fallback` when null, missing or not a number.
int optInt(const QJsonObject& row, QLatin1StringView key, int fallback = 0);

// Any JSON value in its text form: text as is, numbers in their shortest
// form ("12.5", "3"), true/false, "null", arrays and objects as compact JSON.
QString textForm(const QJsonValue& value);

// Lenient time stamp: ISO-8601 with "T" or a space, with or without
// fractional seconds (any number of digits), with "Z", "+hh", "+hhmm" or
// "+hh:mm" offsets or none. A stamp with a zone or offset comes back as the
// same instant in UTC (show it with toLocalTime()), one without as local
// time. None when the text does not parse.
std::optional<QDateTime> parseTimestamp(const QString& text);
std::optional<QDateTime> parseTimestamp(const QJsonValue& value);

// "YYYY-MM-DD", the year padded to four digits.
QString dateText(QDate date);

// A nullable text column value.
inline QJsonValue nullable(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

}  // namespace rows
