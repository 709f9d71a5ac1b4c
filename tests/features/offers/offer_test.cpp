/*
 * Checks how an offer computes its total, copies itself with changes and converts to and from
 * database rows. Position amounts are rounded to cents and added; the stored price counts only
 * when there are no positions or the sum is not finite. Reading takes the embedded customer,
 * position and photo rows together with a map from storage path to signed address, and throws when
 * a required field is absent. Writing puts the computed total, not the price field, into the price
 * column, so the total rules also decide what is stored.
 */
#include "features/offers/domain/offer.h"

#include "core/data/row_fields.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Id and title are fixed, so the cases differ only in their numbers.
OfferPosition line(double quantity, double unitPrice) {
    return OfferPosition{.id = u"p"_s, .title = u"t"_s, .quantity = quantity, .unitPrice = unitPrice};
}

}  // namespace

TEST(OfferTest, TotalAddsRoundedLineAmountsAndOnlyAQuoteWithoutPositionsShowsItsPrice) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        QList<OfferPosition> positions;
        double price;
        double expected;
    };
    // 0.125 is exact in binary, so it is a true half cent and becomes 0.13. Two such lines give
    // 0.26, while adding first would give 0.25. Positions decide even when they come to 0 or less:
    // the price of 4850 or 7 shows only for an empty list or a sum that is not finite.
    const Case cases[] = {
        {"no positions", {}, 4850, 4850},
        {"all at unit price 0 is a total of 0", {line(1, 0), line(3, 0)}, 4850, 0},
        {"one positive line wins over the price", {line(1, 0), line(2, 10.5)}, 4850, 21},
        {"a half cent rounds away from zero", {line(1, 0.125)}, 0, 0.13},
        {"lines rounded before adding", {line(1, 0.125), line(1, 0.125)}, 0, 0.26},
        {"0.999 rounds to 1", {line(3, 0.333)}, 0, 1.0},
        {"a credit is a negative total", {line(1, -5)}, 7, -5},
        {"lines that cancel out are 0", {line(1, 10), line(-1, 10)}, 7, 0},
        {"NaN falls back", {line(nan, 2), line(1, 3)}, 7, 7},
        {"infinity falls back", {line(inf, 2)}, 7, 7},
    };
    for (const auto& tc : cases) {
        const Offer offer{.price = tc.price, .positions = tc.positions};
        EXPECT_DOUBLE_EQ(offer.total(), tc.expected) << tc.name;
        // The comparison above treats -0.0 and 0.0 as equal, so the sign is checked separately; a
        // negative zero could be shown with a minus sign.
        EXPECT_FALSE(std::signbit(offer.total()) && offer.total() == 0) << tc.name << ": no negative zero";
    }
    // Compared exactly, without the small tolerance of EXPECT_DOUBLE_EQ, so the result must be the
    // plain sum of the two rounded amounts.
    EXPECT_EQ((Offer{.positions = {line(1, 0.125), line(1, 0.125)}}.total()), 0.13 + 0.13)
        << "the sum is not rounded again";
}

TEST(OfferTest, FiniteAmountsAreRequiredToStore) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_NO_THROW((Offer{.price = 1, .positions = {line(2, 3)}}.requireFiniteAmounts()));
    // total() tolerates such values by falling back to the price, but storing must refuse them,
    // whether they sit in the price, a quantity or a unit price.
    EXPECT_THROW((Offer{.price = nan}.requireFiniteAmounts()), std::invalid_argument);
    EXPECT_THROW((Offer{.positions = {line(inf, 1)}}.requireFiniteAmounts()), std::invalid_argument);
    EXPECT_THROW((Offer{.positions = {line(1, -inf)}}.requireFiniteAmounts()), std::invalid_argument);
}

TEST(OfferTest, CopyWithClearsTheCustomerWhenAsked) {
    const Offer offer{.id = u"o1"_s, .year = 2025, .month = 3, .number = u"AN-2025-001"_s, .price = 9,
                      .authorName = u"Ana"_s, .customerId = u"c1"_s, .customerName = u"Berg"_s};
    // Fields left out of the changes keep their value. The new date is in May, yet month stays 3,
    // because it is not derived from the date.
    const Offer moved = offer.copyWith({.date = QDate(2025, 5, 2), .title = u"Neu"_s});
    EXPECT_EQ(moved.customerId, u"c1"_s);
    EXPECT_EQ(moved.month, 3) << "the filing month stays";
    EXPECT_EQ(moved.title, u"Neu"_s);
    // A customer left out means no change, so removing one needs its own flag. The flag wins over
    // an id and name passed along with it.
    const Offer cleared = offer.copyWith({.clearCustomer = true, .customerId = u"c2"_s, .customerName = u"X"_s});
    EXPECT_FALSE(cleared.customerId.has_value());
    EXPECT_EQ(cleared.customerName, u""_s);
    EXPECT_EQ(cleared.number, u"AN-2025-001"_s);
    EXPECT_EQ(line(2, 3).copyWith({.quantity = 5}).id, u"p"_s);
}

TEST(OfferTest, ReadsARowWithItsEmbeddedRows) {
    // The row gathers the awkward inputs: positions in reverse order, null where a number or text
    // belongs, a customer id without its customer row, and one capture time that is no date.
    const QJsonObject row{
        {u"id"_s, u"o1"_s},
        {u"year"_s, 2025},
        {u"month"_s, 4},
        {u"offer_date"_s, u"2025-04-09"_s},
        {u"number"_s, QJsonValue::Null},
        {u"title"_s, u"Dach"_s},
        {u"price"_s, QJsonValue::Null},
        {u"customer_id"_s, u"c1"_s},
        {u"customers"_s, QJsonValue::Null},
        {u"offer_positions"_s,
         QJsonArray{
             QJsonObject{{u"id"_s, u"b"_s}, {u"title"_s, u"Zwei"_s}, {u"position"_s, 1}, {u"quantity"_s, 2},
                         {u"unit"_s, u"m²"_s}, {u"unit_price"_s, 7.5}},
             QJsonObject{{u"id"_s, u"a"_s}, {u"title"_s, u"Eins"_s}, {u"position"_s, 0},
                         {u"quantity"_s, QJsonValue::Null}, {u"unit"_s, QJsonValue::Null},
                         {u"unit_price"_s, QJsonValue::Null}},
         }},
        {u"offer_photos"_s, QJsonArray{QJsonObject{{u"id"_s, u"f1"_s}, {u"storage_path"_s, u"o1/f1.jpg"_s},
                                                   {u"captured_at"_s, u"2025-04-09T10:00:00"_s}},
                                       QJsonObject{{u"id"_s, u"f2"_s}, {u"storage_path"_s, u"o1/f2.jpg"_s},
                                                   {u"captured_at"_s, u"gestern"_s}}}},
    };
    // Taken before the row is read, so a capture time that falls back to now cannot be earlier.
    const QDateTime before = QDateTime::currentDateTime();
    const Offer offer = Offer::fromRow(row, {{u"o1/f1.jpg"_s, u"https://signed/f1"_s}});
    EXPECT_EQ(offer.date, QDate(2025, 4, 9));
    EXPECT_EQ(offer.number, u""_s);
    EXPECT_EQ(offer.price, 0);
    EXPECT_EQ(offer.customerId, u"c1"_s);
    EXPECT_EQ(offer.customerName, u""_s) << "no customer row found";
    ASSERT_EQ(offer.positions.size(), 2);
    // Sorted by the position field, not by the order in the array: a has 0 and comes before b with
    // 1.
    EXPECT_EQ(offer.positions[0].id, u"a"_s);
    // A null quantity counts as 1 and a null unit price as 0, so an incomplete position still has
    // a finite amount.
    EXPECT_EQ(offer.positions[0].quantity, 1);
    EXPECT_EQ(offer.positions[0].unit, u"Stk"_s);
    EXPECT_EQ(offer.positions[0].unitPrice, 0);
    EXPECT_EQ(offer.positions[1].unit, u"m²"_s);
    // 1 × 0 + 2 × 7.5 = 15; the null price plays no part.
    EXPECT_EQ(offer.total(), 15);
    ASSERT_EQ(offer.photos.size(), 2);
    EXPECT_EQ(offer.photos[0].url, u"https://signed/f1"_s);
    // The text has no time zone and is read as local time.
    EXPECT_EQ(offer.photos[0].capturedAt, QDateTime(QDate(2025, 4, 9), QTime(10, 0)));
    // Only the first photo's path is in the map, so the second is kept without an address.
    EXPECT_FALSE(offer.photos[1].url.has_value());
    EXPECT_GE(offer.photos[1].capturedAt, before) << "an unreadable capture time is now";

    // The reverse case: the customer row is embedded but the id is gone. Name and id are read
    // independently of each other.
    QJsonObject withCustomer = row;
    withCustomer[u"customers"_s] = QJsonObject{{u"display_name"_s, u"Bau Berg"_s}};
    withCustomer.remove(u"customer_id"_s);
    const Offer other = Offer::fromRow(withCustomer);
    EXPECT_EQ(other.customerName, u"Bau Berg"_s);
    EXPECT_FALSE(other.customerId.has_value());

    // Each key is removed from an otherwise good row, so the error can only come from that key.
    for (const char* key : {"id", "year", "month", "offer_date"}) {
        QJsonObject broken = row;
        broken.remove(QString::fromLatin1(key));
        EXPECT_THROW(Offer::fromRow(broken), rows::RowFormatError) << key;
    }
    QJsonObject untitled = row;
    // An embedded row is held to the same strictness: a position without a title or a photo
    // without a path makes the whole offer fail instead of being skipped.
    untitled[u"offer_positions"_s] = QJsonArray{QJsonObject{{u"id"_s, u"x"_s}}};
    EXPECT_THROW(Offer::fromRow(untitled), rows::RowFormatError);
    QJsonObject pathless = row;
    pathless[u"offer_photos"_s] = QJsonArray{QJsonObject{{u"id"_s, u"x"_s}}};
    EXPECT_THROW(Offer::fromRow(pathless), rows::RowFormatError);
}

TEST(OfferTest, WritesTheTotalAsPriceAndTrimmedTexts) {
    const Offer offer{.id = u"o1"_s, .year = 2025, .month = 4, .date = QDate(2025, 4, 9),
                      .number = u" AN-2025-003 "_s, .title = u" Dach "_s, .price = 100,
                      .positions = {line(2, 7.5)}, .authorName = u"Ana"_s};
    // The price is 2 × 7.5 = 15 and not the 100 held in the field. Comparing the whole object also
    // proves that no other keys are written, and that an absent customer is sent as null and not
    // left out.
    EXPECT_EQ(offer.toRow(), (QJsonObject{{u"id"_s, u"o1"_s}, {u"year"_s, 2025}, {u"month"_s, 4},
                                          {u"offer_date"_s, u"2025-04-09"_s}, {u"number"_s, u"AN-2025-003"_s},
                                          {u"title"_s, u"Dach"_s}, {u"price"_s, 15}, {u"created_by_name"_s, u"Ana"_s},
                                          {u"customer_id"_s, QJsonValue::Null}}));
    const OfferPosition p{.id = u"p1"_s, .title = u" Wand "_s, .description = u" roh "_s, .quantity = 2,
                          .unit = u" m "_s, .unitPrice = 3};
    // The offer's id and the place in the list come from the caller, since a position holds
    // neither. Title and unit are trimmed, while the description keeps its spaces.
    EXPECT_EQ(p.toRow(u"o1"_s, 4),
              (QJsonObject{{u"id"_s, u"p1"_s}, {u"offer_id"_s, u"o1"_s}, {u"title"_s, u"Wand"_s},
                           {u"description"_s, u" roh "_s}, {u"quantity"_s, 2}, {u"unit"_s, u"m"_s},
                           {u"unit_price"_s, 3}, {u"position"_s, 4}}));
}
