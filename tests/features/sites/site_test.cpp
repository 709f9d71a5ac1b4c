/*
 * Checks how a Site is read from and written to a database row, and what makes two sites equal.
 * Reading is strict about missing, null and wrongly typed fields, while writing trims the name and
 * takes the author from the caller.
 */
#include "features/sites/domain/site.h"

#include "core/data/row_fields.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// Text that is not valid JSON gives an empty object here, not an error.
QJsonObject parse(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }
}  // namespace

TEST(SiteTest, ReadsAndWritesItsRow) {
    const Site s = Site::fromRow(parse(R"({"id":"a","name":"Hauptstraße 4","year":2027,"month":3,"created_by":"u"})"));
    EXPECT_EQ(s.id, u"a"_s);
    EXPECT_EQ(s.name, u"Hauptstraße 4"_s);
    EXPECT_EQ(s.year, 2027);
    EXPECT_EQ(s.month, 3);
    // The author u of the row that was read is gone: toRow writes the id it is given.
    EXPECT_EQ(s.copyWith({.name = u"  Neu  "_s}).toRow(u"u1"_s),
              parse(R"({"id":"a","name":"Neu","year":2027,"month":3,"created_by":"u1"})"));
    // isNull is false for a missing key, so the key must be present and hold null.
    EXPECT_TRUE(s.toRow(std::nullopt).value(u"created_by"_s).isNull());

    // In turn: no id, a null name, a year given as text, no month.
    const QByteArray bad[] = {
        R"({"name":"x","year":2027,"month":3})",
        R"({"id":"a","name":null,"year":2027,"month":3})",
        R"({"id":"a","name":"x","year":"2027","month":3})",
        R"({"id":"a","name":"x","year":2027})",
    };
    for (const auto& json : bad) EXPECT_THROW(Site::fromRow(parse(json)), rows::RowFormatError) << json.constData();
}

TEST(SiteTest, EqualityAndHashFollowTheId) {
    const Site a{.id = u"1"_s, .name = u"A"_s, .year = 2027, .month = 3};
    const Site renamed = a.copyWith({.name = u"B"_s});
    EXPECT_EQ(renamed.year, 2027);
    EXPECT_EQ(renamed.month, 3);
    EXPECT_EQ(a, renamed);
    EXPECT_FALSE(a == (Site{.id = u"2"_s, .name = u"A"_s, .year = 2027, .month = 3}));
    // The renamed copy hashes and compares like the first, so the set keeps one of them.
    EXPECT_EQ(QSet<Site>({a, renamed}).size(), 1);
}
