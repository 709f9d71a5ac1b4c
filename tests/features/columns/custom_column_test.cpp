/*
 * Checks how a custom column is read from a database row, written back and copied. Reading is
 * lenient about type and sort index but strict about id and label, while writing trims the label.
 * Equality and hashing go by id, so changed copies have to be compared field by field.
 */
#include "features/columns/domain/custom_column.h"

#include "core/data/row_fields.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// Malformed JSON would give an empty object here, not an error.
QJsonObject parse(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }
}  // namespace

// Type names match exactly, so "Number" with a capital falls back to text just as "date" and null
// do. A missing or null sort_index reads as 0.
TEST(CustomColumnTest, ReadRules) {
    struct Case {
        QByteArray json;
        CustomColumnType type;
        int sortIndex;
    };
    const Case cases[] = {
        {R"({"id":"c","label":"L","type":"number","sort_index":4})", CustomColumnType::number, 4},
        {R"({"id":"c","label":"L","type":"text","sort_index":1})", CustomColumnType::text, 1},
        {R"({"id":"c","label":"L","type":"Number"})", CustomColumnType::text, 0},
        {R"({"id":"c","label":"L","type":"date","sort_index":null})", CustomColumnType::text, 0},
        {R"({"id":"c","label":"L","type":null})", CustomColumnType::text, 0},
    };
    for (const auto& c : cases) {
        const CustomColumn col = CustomColumn::fromRow(parse(c.json));
        EXPECT_EQ(col.type, c.type) << c.json.constData();
        EXPECT_EQ(col.sortIndex, c.sortIndex) << c.json.constData();
        EXPECT_EQ(col.label, u"L"_s);
    }
    // Neither id nor label has a fallback: a row lacking one of them throws.
    EXPECT_THROW(CustomColumn::fromRow(parse(R"({"id":"c"})")), rows::RowFormatError);
    EXPECT_THROW(CustomColumn::fromRow(parse(R"({"label":"L"})")), rows::RowFormatError);
}

TEST(CustomColumnTest, WritesAndCopies) {
    const CustomColumn col{.id = u"c"_s, .label = u"  Fläche "_s, .type = CustomColumnType::number, .sortIndex = 2};
    EXPECT_EQ(col.toRow(), parse(R"({"id":"c","label":"Fläche","type":"number","sort_index":2})"));
    // Fields not named in the call keep their value, and a given 0 counts as a value, not as
    // unset. Designated initialisers must follow the order in which the argument struct declares
    // its fields.
    const CustomColumn moved = col.copyWith({.sortIndex = 0, .type = CustomColumnType::text});
    EXPECT_EQ(moved.sortIndex, 0);
    EXPECT_EQ(moved.type, CustomColumnType::text);
    EXPECT_EQ(moved.label, col.label);
    EXPECT_EQ(moved, col) << "equal by id";
    // The set keeps one entry because the hash agrees with equality; hashing the sort index or
    // type as well would break that.
    EXPECT_EQ(QSet<CustomColumn>({col, moved}).size(), 1);
}
