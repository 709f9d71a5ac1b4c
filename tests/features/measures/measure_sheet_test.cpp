/*
 * Pins down the arithmetic, copying, row reading and number texts of measure sheets, without
 * widgets or a database. Lengths and heights become areas rounded to two decimals, and the sheet
 * total is built from those rounded areas. Reading a row tolerates some gaps, such as a null name,
 * but throws on others, such as an absent month. Before storing, numbers must be finite, and their
 * text form has to read back as the same double.
 */
#include "features/measures/domain/measure_sheet.h"

#include "core/data/row_fields.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

MeasureItem surface(double length, double height) {
    return MeasureItem{.id = u"i"_s, .lengthM = length, .heightM = height};
}

}  // namespace

// The decision is made on the stored double, not on its decimal spelling. 2.675 is held as about
// 2.67499999999999982 and must give 2.67, yet multiplying by 100 first would round the product to
// exactly 267.5 and yield 2.68. 0.135 is held slightly above the tie and goes up.
TEST(MeasureSheetTest, Round2WorksOnTheExactBinaryValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        double expected;
    };
    const Case cases[] = {
        {0.125, 0.13},   // an exact tie goes away from zero
        {0.375, 0.38},  {-0.125, -0.13},
        {2.675, 2.67},   // held just below the tie
        {1.005, 1.0},   {0.1 * 3, 0.3},  {100.0, 100.0}, {0.0, 0.0},      {0.994999, 0.99},
        {0.995, 0.99},  {0.135, 0.14},  // held just below and just above the tie
        {99.999, 100.0}, {1e20 + 0.5, 1e20}, {1e21, 1e21}, {1e22, 1e22}, {5e-324, 0.0},
    };
    for (const auto& tc : cases) EXPECT_EQ(round2(tc.value), tc.expected) << std::to_string(tc.value);
    // NaN is unequal to itself, so the table's equality check could not test it.
    EXPECT_TRUE(std::isnan(round2(nan)));
    EXPECT_EQ(round2(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

// Three surfaces of 0.333 become 0.33 each and add up to 0.99; adding first would give 0.999 and
// round to 1.0. An infinite side yields area 0, so it does not spoil the total: 0 + 2 × 2 = 4.
TEST(MeasureSheetTest, AreasRoundEachSurfaceThenTheSum) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        QList<MeasureItem> items;
        QList<double> areas;
        double total;
    };
    const Case cases[] = {
        {"demo walls", {surface(12.5, 8.0), surface(9.0, 8.0)}, {100.0, 72.0}, 172.0},
        {"exact tie", {surface(0.5, 0.25)}, {0.13}, 0.13},
        {"held below a tie", {surface(1.005, 1)}, {1.0}, 1.0},
        {"no float noise", {surface(0.1, 3)}, {0.3}, 0.3},
        {"one side zero", {surface(0, 7.5)}, {0.0}, 0.0},
        {"rounded areas are added", {surface(0.333, 1), surface(0.333, 1), surface(0.333, 1)}, {0.33, 0.33, 0.33},
         0.99},
        {"a side that is no number has no area", {surface(inf, 2), surface(2, 2)}, {0.0, 4.0}, 4.0},
        {"no surfaces", {}, {}, 0.0},
    };
    for (const auto& tc : cases) {
        for (qsizetype i = 0; i < tc.items.size(); ++i) EXPECT_EQ(tc.items[i].areaM2(), tc.areas[i]) << tc.name;
        EXPECT_EQ((MeasureSheet{.items = tc.items}.totalArea()), tc.total) << tc.name;
    }
}

TEST(MeasureSheetTest, DimensionsOnlyNameTheSides) {
    // The first side is called a width here, yet lengthM still takes part as before: 4 × 2.5 is 10
    // under either label.
    const MeasureItem item{.id = u"i1"_s, .lengthM = 4, .heightM = 2.5, .firstDimension = MeasureDimension::width};
    const MeasureItem relabelled = item.copyWith({.label = u"Wand"_s, .secondDimension = MeasureDimension::length});
    EXPECT_EQ(relabelled.id, u"i1"_s);
    EXPECT_EQ(relabelled.lengthM, 4);
    EXPECT_EQ(relabelled.areaM2(), item.areaM2());

    struct Case {
        std::optional<QString> stored;
        MeasureDimension fallback;
        MeasureDimension expected;
    };
    // Stored names are trimmed but compared with case: " width " is found, while "Width", a blank
    // text and no value give the fallback.
    const Case cases[] = {
        {u" width "_s, MeasureDimension::length, MeasureDimension::width},
        {u"Width"_s, MeasureDimension::length, MeasureDimension::length},
        {std::nullopt, MeasureDimension::height, MeasureDimension::height},
        {u"  "_s, MeasureDimension::height, MeasureDimension::height},
        {u"height"_s, MeasureDimension::length, MeasureDimension::height},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(measureDimensionFromName(tc.stored, tc.fallback), tc.expected) << tc.stored.value_or(u"-"_s).toStdString();
}

TEST(MeasureSheetTest, CopiesKeepTheirIdentity) {
    const MeasureSheet sheet{.id = u"s1"_s, .year = 2026, .month = 12, .name = u"A"_s, .authorName = u"Ana"_s};
    // Fields left out of the argument keep their value, which is how the id, year, month and
    // author carry over.
    const MeasureSheet copy = sheet.copyWith({.name = u"B"_s, .description = u"d"_s, .items = QList<MeasureItem>{surface(1, 1)}});
    EXPECT_EQ(copy.id, u"s1"_s);
    EXPECT_EQ(copy.year, 2026);
    EXPECT_EQ(copy.month, 12);
    EXPECT_EQ(copy.authorName, u"Ana"_s);
    EXPECT_EQ(copy.name, u"B"_s);
    EXPECT_EQ(copy.items.size(), 1);

    const MeasurePhoto photo{.attachment = Attachment{.id = u"a"_s}, .lines = {MeasureLine{.id = u"l"_s}}};
    const MeasurePhoto swapped = photo.copyWith(Attachment{.id = u"b"_s});
    EXPECT_EQ(swapped.id(), u"b"_s);
    EXPECT_EQ(swapped.lines.size(), 1);
    // Leaving the lines out keeps them, as above, whereas passing an empty list clears them; the
    // two must stay distinct.
    EXPECT_TRUE(photo.copyWith(photo.attachment, QList<MeasureLine>{}).lines.isEmpty());
}

TEST(MeasureSheetTest, ReadsARowWithItsChildren) {
    // The items are listed against their position, so the result proves that position, not array
    // order, decides: "a" at 0 comes first. "a" also has no length and the unknown spelling
    // "Width", which read as 0 and as the default dimension, length.
    const QJsonObject row{
        {u"id"_s, u"s1"_s},
        {u"year"_s, 2026},
        {u"month"_s, 12},
        {u"name"_s, QJsonValue::Null},
        {u"measure_items"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"b"_s}, {u"position"_s, 1}, {u"length_m"_s, 2}, {u"height_m"_s, 1.5},
                                {u"first_dim"_s, u" width "_s}, {u"second_dim"_s, QJsonValue::Null}},
                    QJsonObject{{u"id"_s, u"a"_s}, {u"position"_s, 0}, {u"label"_s, u"Nord"_s},
                                {u"first_dim"_s, u"Width"_s}}}},
        {u"measure_photos"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"storage_path"_s, u"s1/p1.jpg"_s}, {u"captured_at"_s, u"kaputt"_s},
                                {u"measure_lines"_s, QJsonArray{QJsonObject{{u"id"_s, u"l1"_s}, {u"x1"_s, 0}, {u"y1"_s, 0.5},
                                                                            {u"x2"_s, 1}, {u"y2"_s, 0.25},
                                                                            {u"label"_s, u"3,5 m"_s}}}}}}},
    };
    // Taken before reading because "kaputt" is no date: capturedAt then falls back to a time no
    // earlier than this one.
    const QDateTime before = QDateTime::currentDateTime();
    // The map is looked up by storage_path and supplies the photo's url.
    const MeasureSheet sheet = MeasureSheet::fromRow(row, {{u"s1/p1.jpg"_s, u"https://signed/p1"_s}});
    EXPECT_EQ(sheet.name, u""_s);
    ASSERT_EQ(sheet.items.size(), 2);
    EXPECT_EQ(sheet.items[0].id, u"a"_s);
    EXPECT_EQ(sheet.items[0].lengthM, 0);
    EXPECT_EQ(sheet.items[0].firstDimension, MeasureDimension::length);
    EXPECT_EQ(sheet.items[1].firstDimension, MeasureDimension::width);
    EXPECT_EQ(sheet.items[1].secondDimension, MeasureDimension::height);
    // Item "b" gives 2 × 1.5 = 3 and item "a" adds 0.
    EXPECT_EQ(sheet.totalArea(), 3.0);
    ASSERT_EQ(sheet.photos.size(), 1);
    EXPECT_EQ(sheet.photos[0].attachment.caption, u""_s);
    EXPECT_EQ(sheet.photos[0].attachment.url, u"https://signed/p1"_s);
    EXPECT_GE(sheet.photos[0].attachment.capturedAt, before);
    ASSERT_EQ(sheet.photos[0].lines.size(), 1);
    EXPECT_EQ(sheet.photos[0].lines[0].y2, 0.25);
    EXPECT_EQ(sheet.photos[0].lines[0].label, u"3,5 m"_s);

    // A missing length was read as 0 above, but a missing x1 on a line is an error, as are an
    // item's missing position and the sheet's missing month.
    QJsonObject noX1 = row;
    noX1[u"measure_photos"_s] = QJsonArray{QJsonObject{
        {u"id"_s, u"p1"_s}, {u"storage_path"_s, u"s1/p1.jpg"_s},
        {u"measure_lines"_s, QJsonArray{QJsonObject{{u"id"_s, u"l1"_s}, {u"y1"_s, 0}, {u"x2"_s, 1}, {u"y2"_s, 0}}}}}};
    EXPECT_THROW(MeasureSheet::fromRow(noX1), rows::RowFormatError);
    QJsonObject noPosition = row;
    noPosition[u"measure_items"_s] = QJsonArray{QJsonObject{{u"id"_s, u"a"_s}}};
    EXPECT_THROW(MeasureSheet::fromRow(noPosition), rows::RowFormatError);
    QJsonObject noMonth = row;
    noMonth.remove(u"month"_s);
    EXPECT_THROW(MeasureSheet::fromRow(noMonth), rows::RowFormatError);
}

TEST(MeasureSheetTest, FiniteNumbersAreRequiredToStore) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NO_THROW((MeasureSheet{.items = {surface(1, 2)}}.requireFiniteNumbers()));
    EXPECT_THROW((MeasureSheet{.items = {surface(nan, 2)}}.requireFiniteNumbers()), std::invalid_argument);
    // The check goes down into photo lines as well, so one infinite coordinate is enough to refuse
    // the sheet.
    const MeasurePhoto photo{.attachment = Attachment{.id = u"a"_s},
                             .lines = {MeasureLine{.id = u"l"_s, .x2 = std::numeric_limits<double>::infinity()}}};
    EXPECT_THROW((MeasureSheet{.photos = {photo}}.requireFiniteNumbers()), std::invalid_argument);
}

// Whole numbers keep ".0" and minus zero loses its sign. Plain digits are used from 1e-6 up to
// just under 1e21; outside that the exponent form takes over, so 1e-6 is "0.000001" but 1e-7 stays
// "1e-7".
TEST(MeasureSheetTest, NumberTextIsTheShortestDigitsThatReadBack) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {100.0, "100.0"},  {72.0, "72.0"},       {0.0, "0.0"},         {-0.0, "0.0"},
        {3.5, "3.5"},      {0.1 * 3, "0.30000000000000004"},          {0.13, "0.13"},
        {12.5, "12.5"},    {-3.25, "-3.25"},     {1e22, "1e+22"},      {1.5e22, "1.5e+22"},
        {1e21, "1e+21"},   {999999999999999900000.0, "999999999999999900000.0"},
        {1e-7, "1e-7"},    {1.5e-7, "1.5e-7"},   {1e-6, "0.000001"},   {0.000123, "0.000123"},
        {123456789.125, "123456789.125"},        {5e-324, "5e-324"},   {-1e-7, "-1e-7"},
    };
    for (const auto& tc : cases) EXPECT_EQ(numberText(tc.value), QString::fromLatin1(tc.text)) << tc.text;
    EXPECT_EQ(numberText(std::numeric_limits<double>::quiet_NaN()), u"NaN"_s);
    EXPECT_EQ(numberText(-std::numeric_limits<double>::infinity()), u"-Infinity"_s);
    // Every text reads back as the same double.
    for (const auto& tc : cases) EXPECT_EQ(numberText(tc.value).toDouble(), tc.value == 0 ? 0.0 : tc.value) << tc.text;
}
