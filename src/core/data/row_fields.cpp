#include "core/data/row_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QVariant>

#include <cmath>
#include <limits>

namespace rows {

namespace {

[[noreturn]] void fail(QLatin1StringView key, const char* what) {
    throw RowFormatError(QStringLiteral("column %1: %2").arg(key, QLatin1StringView(what)).toStdString());
}

}  // namespace

QString requireString(const QJsonObject& row, QLatin1StringView key) {
    const QJsonValue v = row.value(key);
    if (!v.isString()) fail(key, v.isUndefined() ? "missing" : "not text");
    return v.toString();
}

int requireInt(const QJsonObject& row, QLatin1StringView key) {
    const QJsonValue v = row.value(key);
    if (!v.isDouble()) fail(key, v.isUndefined() ? "missing" : "not an integer");
    const double d = v.toDouble();
    if (d != std::trunc(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        fail(key, "not an integer");
    return static_cast<int>(d);
}

QDate requireDate(const QJsonObject& row, QLatin1StringView key) {
    const QString text = requireString(row, key);
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        // A full time stamp: its own calendar date, as written.
        static const QRegularExpression dateTime(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[T ])"));
        if (const auto m = dateTime.match(text); m.hasMatch() && parseTimestamp(text))
            date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    if (!date.isValid()) fail(key, "not a date");
    return date;
}

QString optString(const QJsonObject& row, QLatin1StringView key) {
    const QJsonValue v = row.value(key);
    return v.isString() ? v.toString() : QString();
}

std::optional<QString> optNullableString(const QJsonObject& row, QLatin1StringView key) {
    const QJsonValue v = row.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

int optInt(const QJsonObject& row, QLatin1StringView key, int fallback) {
    const QJsonValue v = row.value(key);
    if (!v.isDouble()) return fallback;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(d);
}

QString textForm(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Shortest form that reads back to the same number: 12.5, 3, 0.1.
        return QVariant(value.toDouble()).toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

std::optional<QDateTime> parseTimestamp(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?)"
        R"(\s*(?:([Zz])|([+-])(\d{2})(?::?(\d{2}))?)?\s*$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    int ms = 0;
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        ms = (fraction + QStringLiteral("00")).left(3).toInt();  // truncated to milliseconds
    QTime time(0, 0);
    if (m.capturedLength(4) > 0) {
        const int hour = m.captured(4).toInt();
        const int minute = m.captured(5).toInt();
        const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
        time = QTime(hour, minute, second, ms);
        if (!time.isValid()) return std::nullopt;
    }
    if (m.capturedLength(8) > 0)
        return QDateTime(date, time, QTimeZone::utc()).toLocalTime();
    if (m.capturedLength(9) > 0) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        const QTimeZone zone = QTimeZone(sign * (hours * 3600 + minutes * 60));
        return QDateTime(date, time, zone).toLocalTime();
    }
    const QDateTime local(date, time);
    if (!local.isValid()) return std::nullopt;
    return local;
}

std::optional<QDateTime> parseTimestamp(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    return parseTimestamp(textForm(value));
}

QString dateText(QDate date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace rows
