/*
 * Turns the JSON columns of a fetched row into Qt values and formats dates for writing back. The
 * required readers end in fail(), which throws with the column's name, while the lenient ones
 * answer an empty value, none or a fallback. Dates and time stamps share one cursor-based parser,
 * parseStamp(), which keeps the written date, time and offset apart; requireDate() then takes just
 * the date, and parseTimestamp() applies the offset. Nothing is kept between calls.
 */
#include "core/data/row_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringView>
#include <QVariant>

#include <cmath>
#include <limits>

namespace rows {

namespace {

// The parts as written, with the offset not yet applied; a text without a time part has midnight
// here.
struct Stamp {
    QDate date;
    QTime time;
    std::optional<int> offsetSeconds;  // none: local time
};

// Hand-written rather than a regular expression: every fetched row has one
// of these, so it is on the hot path of decoding large lists.
std::optional<Stamp> parseStamp(QStringView text) {
    const QStringView s = text.trimmed();
    qsizetype i = 0;
    // Reads exactly `count` ASCII digits at the cursor `i`. On failure neither `i` nor `out`
    // changes.
    const auto digits = [&](int count, int& out) {
        if (i + count > s.size()) return false;
        int value = 0;
        for (int k = 0; k < count; ++k) {
            const QChar c = s[i + k];
            if (c < u'0' || c > u'9') return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        out = value;
        i += count;
        return true;
    };
    const auto accept = [&](char16_t c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    };

    int year = 0, month = 0, day = 0;
    if (!digits(4, year) || !accept(u'-') || !digits(2, month) || !accept(u'-') || !digits(2, day)) return std::nullopt;
    const QDate date(year, month, day);
    // The digits alone would let 2027-02-30 through; the calendar check rejects it.
    if (!date.isValid()) return std::nullopt;

    QTime time(0, 0);
    if (i < s.size() && (s[i] == u'T' || s[i] == u't' || s[i] == u' ')) {
        ++i;
        int hour = 0, minute = 0, second = 0, ms = 0;
        if (!digits(2, hour) || !accept(u':') || !digits(2, minute)) return std::nullopt;
        if (accept(u':')) {
            if (!digits(2, second)) return std::nullopt;
            if (accept(u'.') || accept(u',')) {
                int count = 0;
                // Every digit is consumed, even those past the third, because the cursor must
                // reach the offset behind them. ".5" becomes 500 ms and ".123456" becomes 123 ms.
                for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, ++count)
                    if (count < 3) ms = ms * 10 + (s[i].unicode() - u'0');  // truncated to milliseconds
                if (count == 0) return std::nullopt;
                for (; count < 3; ++count) ms *= 10;
            }
        }
        time = QTime(hour, minute, second, ms);
        if (!time.isValid()) return std::nullopt;
    }
    while (i < s.size() && s[i] == u' ') ++i;

    // The end of the text without a zone means local time, which is different from an explicit
    // offset of zero.
    if (i == s.size()) return Stamp{date, time, std::nullopt};
    int offsetSeconds = 0;
    if (s[i] == u'Z' || s[i] == u'z') {
        ++i;
    } else if (s[i] == u'+' || s[i] == u'-') {
        const int sign = s[i] == u'-' ? -1 : 1;
        ++i;
        int hours = 0, minutes = 0;
        if (!digits(2, hours)) return std::nullopt;
        // Minutes are optional, but a colon commits to them: "+05", "+0530" and "+05:30" parse,
        // "+05:" does not. "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
        if (i < s.size()) {
            accept(u':');
            if (!digits(2, minutes)) return std::nullopt;
        }
        if (hours > 23 || minutes > 59) return std::nullopt;
        offsetSeconds = sign * (hours * 3600 + minutes * 60);
    } else {
        return std::nullopt;
    }
    // Leftover text fails the whole stamp, so "2027-03-05Zx" is no date.
    if (i != s.size()) return std::nullopt;
    return Stamp{date, time, offsetSeconds};
}

// Being noreturn, it lets callers use the value right after their check without an else branch.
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
    // 3.0 passes and 3.5 fails. The range is tested before the cast, since converting a double
    // that int cannot hold is undefined behaviour.
    if (d != std::trunc(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        fail(key, "not an integer");
    return static_cast<int>(d);
}

// "2027-03-05T23:30-05:00" gives 5 March, although that instant is already 6 March in UTC. A
// malformed time part still fails the column.
QDate requireDate(const QJsonObject& row, QLatin1StringView key) {
    // A date, or a full time stamp whose own calendar date is taken as written.
    const auto stamp = parseStamp(requireString(row, key));
    if (!stamp) fail(key, "not a date");
    return stamp->date;
}

QString optString(const QJsonObject& row, QLatin1StringView key) {
    const QJsonValue v = row.value(key);
    return v.isString() ? v.toString() : QString();
}

// Unlike optString(), this keeps a stored empty text apart from an absent one.
std::optional<QString> optNullableString(const QJsonObject& row, QLatin1StringView key) {
    const QJsonValue v = row.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

int optInt(const QJsonObject& row, QLatin1StringView key, int fallback) {
    const QJsonValue v = row.value(key);
    if (!v.isDouble()) return fallback;
    const double d = v.toDouble();
    // NaN compares false with both bounds, so it needs its own test. A fraction is cut toward zero
    // instead of refused as in requireInt(): 2.9 becomes 2.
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
    const auto stamp = parseStamp(text);
    if (!stamp) return std::nullopt;
    if (!stamp->offsetSeconds) {
        const QDateTime local(stamp->date, stamp->time);
        if (!local.isValid()) return std::nullopt;
        return local;
    }
    // Kept in UTC: the same instant, without a time-zone look-up per row.
    return QDateTime(stamp->date, stamp->time, Qt::UTC).addSecs(-*stamp->offsetSeconds);
}

// A bare number goes through its text form and ends as none, because parseStamp() needs the
// dashes.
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
