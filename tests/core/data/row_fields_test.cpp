/*
 * Tests the helpers that read fields out of JSON rows and write dates back as text. The require
 * functions throw RowFormatError on a missing or mistyped value, whereas the opt functions fall
 * back to a default or to nothing. Timestamps are parsed leniently from several spellings and give
 * nullopt when unreadable. The helpers share no state; each test parses a literal row or passes
 * values in directly.
 */
#include "core/data/row_fields.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Malformed JSON gives an empty object here rather than an error, so a typo in a literal shows up
// as missing fields.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

TEST(RowFieldsTest, RequiredFieldsRejectMissingAndMistypedValues) {
    // "bad" is well formed but names 30 February, so a date must exist in the calendar as well as
    // match the pattern.
    const QJsonObject row = parse(R"({"s":"x","n":3,"f":3.5,"t":"3","nul":null,"d":"2027-03-05","bad":"2027-02-30"})");
    EXPECT_EQ(rows::requireString(row, "s"_L1), u"x"_s);
    EXPECT_EQ(rows::requireInt(row, "n"_L1), 3);
    EXPECT_EQ(rows::requireDate(row, "d"_L1), QDate(2027, 3, 5));
    struct Case {
        const char* what;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"missing text", [&] { rows::requireString(row, "zz"_L1); }},
        {"null text", [&] { rows::requireString(row, "nul"_L1); }},
        {"number as text", [&] { rows::requireString(row, "n"_L1); }},
        {"text as integer", [&] { rows::requireInt(row, "t"_L1); }},
        {"fraction as integer", [&] { rows::requireInt(row, "f"_L1); }},
        {"missing integer", [&] { rows::requireInt(row, "zz"_L1); }},
        {"impossible date", [&] { rows::requireDate(row, "bad"_L1); }},
        {"text as date", [&] { rows::requireDate(row, "s"_L1); }},
    };
    for (const auto& c : cases) EXPECT_THROW(c.read(), rows::RowFormatError) << c.what;
}

TEST(RowFieldsTest, LenientFieldsFallBack) {
    const QJsonObject row = parse(R"({"s":"x","n":7,"nul":null,"obj":{}})");
    // A null and a missing field read the same through optString. Only optNullableString keeps the
    // absence visible, as nullopt.
    EXPECT_EQ(rows::optString(row, "nul"_L1), QString());
    EXPECT_EQ(rows::optString(row, "missing"_L1), QString());
    EXPECT_EQ(rows::optNullableString(row, "nul"_L1), std::nullopt);
    EXPECT_EQ(rows::optNullableString(row, "s"_L1), u"x"_s);
    EXPECT_EQ(rows::optInt(row, "nul"_L1, 0), 0);
    EXPECT_EQ(rows::optInt(row, "n"_L1, 0), 7);
}

TEST(RowFieldsTest, TextFormOfJsonValues) {
    // Whole numbers come out without a decimal point, 0.1 without rounding noise, and arrays and
    // objects as compact JSON without spaces.
    const QJsonObject row = parse(R"({"a":"t","b":12.5,"c":3,"d":true,"e":null,"f":[1,"x"],"g":{"k":1},"h":0.1})");
    const std::pair<const char*, QString> cases[] = {
        {"a", u"t"_s},   {"b", u"12.5"_s},       {"c", u"3"_s},        {"d", u"true"_s},
        {"e", u"null"_s}, {"f", u"[1,\"x\"]"_s}, {"g", u"{\"k\":1}"_s}, {"h", u"0.1"_s},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(rows::textForm(row.value(QLatin1StringView(key))), text) << key;
}

TEST(RowFieldsTest, TimestampsParseLeniently) {
    const QDateTime utc(QDate(2026, 12, 17), QTime(4, 26, 8, 123), Qt::UTC);
    struct Case {
        QString text;
        std::optional<QDateTime> expected;
    };
    // Digits beyond milliseconds are cut off, not rounded: .1239 gives 123 ms. Offsets are
    // converted to UTC, so 06:26 at +02:00 and 00:26 at -0400 are both 04:26. Text without an
    // offset is local time, a bare date means midnight, and .5 means 500 ms.
    const Case cases[] = {
        {u"2026-12-17T04:26:08.123456+00:00"_s, utc},
        {u"2026-12-17 04:26:08.123+00"_s, utc},
        {u"2026-12-17T04:26:08.123Z"_s, utc},
        {u"2026-12-17T06:26:08.1239+02:00"_s, utc},
        {u"2026-12-17T00:26:08.123-0400"_s, utc},
        {u"2026-12-17T04:26:08"_s, QDateTime(QDate(2026, 12, 17), QTime(4, 26, 8))},
        {u"2026-12-17T04:26"_s, QDateTime(QDate(2026, 12, 17), QTime(4, 26))},
        {u"2026-12-17"_s, QDateTime(QDate(2026, 12, 17), QTime(0, 0))},
        {u"2026-12-17T04:26:08.5"_s, QDateTime(QDate(2026, 12, 17), QTime(4, 26, 8, 500))},
        {u"yesterday"_s, std::nullopt},
        {u"2026-13-01T00:00:00"_s, std::nullopt},
        {u"2026-12-17T25:00:00"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = rows::parseTimestamp(c.text);
        // Stops at a mismatch, so that the expected value is dereferenced below only when there is
        // one.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text.toStdString();
        if (parsed) {
            EXPECT_EQ(*parsed, *c.expected) << c.text.toStdString();
            // Equality of QDateTime compares instants only. On a machine running in UTC, a local
            // result would equal a UTC one, so the time spec is checked separately.
            EXPECT_EQ(parsed->timeSpec(), c.expected->timeSpec()) << c.text.toStdString();
        }
    }
    EXPECT_EQ(rows::parseTimestamp(QJsonValue(QJsonValue::Null)), std::nullopt);
}

TEST(RowFieldsTest, DateTextPadsYearMonthAndDay) {
    EXPECT_EQ(rows::dateText(QDate(2027, 3, 5)), u"2027-03-05"_s);
    // Years below 1000 are padded to four digits, which also keeps the texts in date order when
    // they are sorted as strings.
    EXPECT_EQ(rows::dateText(QDate(987, 11, 20)), u"0987-11-20"_s);
    EXPECT_EQ(rows::dateText(QDate(5, 1, 1)), u"0005-01-01"_s);
}
