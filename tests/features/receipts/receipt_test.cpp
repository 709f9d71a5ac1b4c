/*
 * Checks the receipt's data rules without any screen: how a database row becomes a `Receipt` and
 * back, how copies and amount checks behave, and how the book filters, sorts and sums. Small
 * builders make rows and receipts with only the fields a case needs, and tables of cases list
 * input next to the expected result. Dates are fixed and `receiptsInView` is given its "today", so
 * the results for a period do not depend on the day of the run.
 */
#include "core/data/row_fields.h"
#include "features/receipts/domain/receipt.h"
#include "features/receipts/domain/receipt_book.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTimeZone>

#include <limits>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The smallest row that can be read: an id and a date. A key in `extra` replaces the default of
// the same name, which is how a test puts in a malformed date.
QJsonObject receiptRow(QJsonObject extra = {}) {
    QJsonObject row{{u"id"_s, u"r1"_s}, {u"receipt_date"_s, u"2026-12-03"_s}};
    for (auto it = extra.begin(); it != extra.end(); ++it) row.insert(it.key(), it.value());
    return row;
}

Receipt on(const QString& id, QDate date, ReceiptKind kind, double gross, const QString& title = {},
           const QString& supplier = {}) {
    return Receipt{.id = id, .kind = kind, .title = title, .supplier = supplier, .date = date, .gross = gross};
}

// Keeps the order of the list, so comparing ids checks the sorting along with the filter.
QStringList idsOf(const QList<Receipt>& receipts) {
    QStringList out;
    for (const Receipt& r : receipts) out.append(r.id);
    return out;
}

}  // namespace

// Anything but the exact lower-case text falls back to expense: another case, an empty text, null,
// a number or no column at all. None of these makes reading fail.
TEST(ReceiptKindTest, OnlyExactlyIncomeIsIncome) {
    const struct {
        QJsonValue stored;
        ReceiptKind kind;
    } cases[] = {
        {u"income"_s, ReceiptKind::income}, {u"Income"_s, ReceiptKind::expense}, {u""_s, ReceiptKind::expense},
        {QJsonValue::Null, ReceiptKind::expense}, {u"expense"_s, ReceiptKind::expense}, {7, ReceiptKind::expense},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Receipt::fromRow(receiptRow({{u"kind"_s, c.stored}})).kind, c.kind) << rows::textForm(c.stored).toStdString();
    }
    EXPECT_EQ(Receipt::fromRow(receiptRow()).kind, ReceiptKind::expense) << "no kind column";
    EXPECT_EQ(kindName(ReceiptKind::income), u"income"_s);
    EXPECT_EQ(kindName(ReceiptKind::expense), u"expense"_s);
}

TEST(ReceiptRowTest, ReadsEveryColumnWithItsPhotos) {
    const QJsonObject row = receiptRow({
        {u"kind"_s, u"income"_s},
        {u"title"_s, u"Anzahlung"_s},
        {u"supplier"_s, u"Familie Berisha"_s},
        {u"gross"_s, 1250.5},
        {u"vat_rate"_s, 10},
        {u"note"_s, u"bar"_s},
        {u"created_by_name"_s, u"Ana"_s},
        {u"receipt_photos"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"storage_path"_s, u"r1/p1.jpg"_s},
                                {u"captured_at"_s, u"2026-12-03 08:15:00.123456+01"_s}},
                    QJsonObject{{u"id"_s, u"p2"_s}, {u"storage_path"_s, u"r1/p2.jpg"_s}, {u"captured_at"_s, 12}}}},
    });
    // Taken before the row is read, so a capture time that falls back to the current time cannot
    // be earlier.
    const QDateTime before = QDateTime::currentDateTime();
    // Signed addresses are looked up by storage path. Only the first photo has one here, so the
    // second must come out without a URL.
    const Receipt r = Receipt::fromRow(row, {{u"r1/p1.jpg"_s, u"https://x/signed/p1"_s}});
    EXPECT_EQ(r.id, u"r1"_s);
    EXPECT_EQ(r.kind, ReceiptKind::income);
    EXPECT_EQ(r.title, u"Anzahlung"_s);
    EXPECT_EQ(r.supplier, u"Familie Berisha"_s);
    EXPECT_EQ(r.date, QDate(2026, 12, 3));
    EXPECT_EQ(r.gross, 1250.5);
    EXPECT_EQ(r.vatRate, 10);
    EXPECT_EQ(r.note, u"bar"_s);
    EXPECT_EQ(r.authorName, u"Ana"_s);
    ASSERT_EQ(r.photos.size(), 2);
    EXPECT_EQ(r.photos[0].id, u"p1"_s);
    EXPECT_EQ(r.photos[0].storagePath, u"r1/p1.jpg"_s);
    EXPECT_EQ(r.photos[0].url, u"https://x/signed/p1"_s);
    // 08:15 at one hour ahead of UTC is 07:15 UTC, and the microseconds .123456 are cut to 123
    // milliseconds.
    EXPECT_EQ(r.photos[0].capturedAt, QDateTime(QDate(2026, 12, 3), QTime(7, 15, 0, 123), Qt::UTC));
    EXPECT_EQ(r.photos[0].caption, QString());
    EXPECT_FALSE(r.photos[1].url.has_value()) << "a path that could not be signed has no URL";
    EXPECT_GE(r.photos[1].capturedAt, before) << "a capture time that does not read is the current time";
}

TEST(ReceiptRowTest, MissingColumnsFallBackAndMissingKeysFail) {
    const Receipt bare = Receipt::fromRow(receiptRow());
    EXPECT_EQ(bare.gross, 0);
    // A missing rate is 20, not 0, while a missing amount is 0.
    EXPECT_EQ(bare.vatRate, 20);
    // QString treats null and empty as equal, so these checks accept either.
    EXPECT_EQ(bare.title, QString());
    EXPECT_EQ(bare.supplier, QString());
    EXPECT_EQ(bare.note, QString());
    EXPECT_EQ(bare.authorName, QString());
    EXPECT_TRUE(bare.photos.isEmpty());
    // A column that is present but null gives the same defaults as one that is missing.
    const Receipt nulls = Receipt::fromRow(receiptRow({{u"gross"_s, QJsonValue::Null}, {u"vat_rate"_s, QJsonValue::Null},
                                                       {u"title"_s, QJsonValue::Null}}));
    EXPECT_EQ(nulls.gross, 0);
    EXPECT_EQ(nulls.vatRate, 20);
    EXPECT_EQ(Receipt::fromRow(receiptRow({{u"gross"_s, u"12.5"_s}})).gross, 12.5) << "a numeric text reads as its number";

    // Id and date have no default: without either of them the row is refused.
    QJsonObject noId = receiptRow();
    noId.remove(u"id"_s);
    EXPECT_THROW(Receipt::fromRow(noId), rows::RowFormatError);
    QJsonObject noDate = receiptRow();
    noDate.remove(u"receipt_date"_s);
    EXPECT_THROW(Receipt::fromRow(noDate), rows::RowFormatError);
    // A date in the German day-first form is refused, not guessed at.
    EXPECT_THROW(Receipt::fromRow(receiptRow({{u"receipt_date"_s, u"3.12.2026"_s}})), rows::RowFormatError);
}

TEST(ReceiptRowTest, WritesTheRowWithTitleAndSupplierTrimmed) {
    // The blanks around title, supplier and note, and a year below 1000, are there for the row
    // check that follows.
    const Receipt r{.id = u"r9"_s, .kind = ReceiptKind::income, .title = u"  Anzahlung "_s,
                    .supplier = u" Bau Berg "_s, .date = QDate(987, 3, 5), .gross = 0.1, .vatRate = 13,
                    .note = u" roh \n"_s, .authorName = u"Ana"_s};
    // Compares the whole object, so a column too many fails as well; photos are not part of the
    // row. Title and supplier lose their outer blanks, the note keeps its own, and the year 987 is
    // padded to four digits.
    EXPECT_EQ(r.toRow(), (QJsonObject{{u"id"_s, u"r9"_s}, {u"kind"_s, u"income"_s}, {u"title"_s, u"Anzahlung"_s},
                                      {u"supplier"_s, u"Bau Berg"_s}, {u"receipt_date"_s, u"0987-03-05"_s},
                                      {u"gross"_s, 0.1}, {u"vat_rate"_s, 13}, {u"note"_s, u" roh \n"_s},
                                      {u"created_by_name"_s, u"Ana"_s}}));
    // Reads the written row back. The title is left out of the comparison because trimming has
    // changed it.
    const Receipt back = Receipt::fromRow(r.toRow());
    EXPECT_EQ(back.kind, ReceiptKind::income);
    EXPECT_EQ(back.date, r.date);
    EXPECT_EQ(back.gross, 0.1);
    EXPECT_EQ(back.vatRate, 13);
    EXPECT_EQ(back.note, r.note);
}

TEST(ReceiptTest, CopyKeepsIdAndAuthorAndRefusesAmountsThatAreNoNumber) {
    const Receipt r{.id = u"r1"_s, .title = u"A"_s, .date = QDate(2026, 1, 2), .authorName = u"Ana"_s};
    // Only the fields named here change; the title, which is not named, carries over from the
    // original.
    const Receipt copy = r.copyWith({.kind = ReceiptKind::income, .gross = 3, .photos = QList<Attachment>{{.id = u"p"_s}}});
    EXPECT_EQ(copy.id, u"r1"_s);
    EXPECT_EQ(copy.authorName, u"Ana"_s);
    EXPECT_EQ(copy.title, u"A"_s);
    EXPECT_EQ(copy.kind, ReceiptKind::income);
    EXPECT_EQ(copy.gross, 3);
    EXPECT_EQ(copy.photos.size(), 1);
    EXPECT_NO_THROW(r.requireFiniteAmounts());
    // NaN and both infinities are tried on one amount at a time while the other stays finite, so a
    // check that covers only one of the two fails here.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(r.copyWith({.gross = bad}).requireFiniteAmounts(), std::invalid_argument);
        EXPECT_THROW(r.copyWith({.vatRate = bad}).requireFiniteAmounts(), std::invalid_argument);
    }
}

TEST(ReceiptBookTest, KeepsThePeriodAndTheSearchNewestFirst) {
    const QDate today(2026, 12, 17);
    // Deliberately not in date order, so the expected ids also prove the sorting.
    const QList<Receipt> all{
        on(u"dec3"_s, QDate(2026, 12, 3), ReceiptKind::expense, 100, u"Farbe"_s, u"Baumarkt Drenova"_s),
        on(u"nov20"_s, QDate(2026, 11, 20), ReceiptKind::income, 500, u"Anzahlung"_s, u"Familie Berisha"_s),
        on(u"dec15"_s, QDate(2026, 12, 15), ReceiptKind::income, 80, u"Rest"_s, u"Bau Berg"_s),
        on(u"oct1"_s, QDate(2026, 10, 1), ReceiptKind::expense, 40, u"Schrauben"_s, u"Baumarkt Drenova"_s),
        on(u"jan25"_s, QDate(2025, 1, 5), ReceiptKind::expense, 9, u"Alt"_s),
    };
    // Seen from 17 December, the quarter starts on 1 October, so `oct1` tests its first day.
    // `jan25` lies in the year before and appears only under `all`. The search ignores case and
    // outer blanks, and "farbe baumarkt" matches across the end of the title and the start of the
    // supplier.
    const struct {
        Period period;
        QString search;
        QStringList ids;
    } cases[] = {
        {Period::thisMonth, {}, {u"dec15"_s, u"dec3"_s}},
        {Period::lastMonth, {}, {u"nov20"_s}},
        {Period::thisQuarter, {}, {u"dec15"_s, u"dec3"_s, u"nov20"_s, u"oct1"_s}},
        {Period::thisYear, {}, {u"dec15"_s, u"dec3"_s, u"nov20"_s, u"oct1"_s}},
        {Period::all, {}, {u"dec15"_s, u"dec3"_s, u"nov20"_s, u"oct1"_s, u"jan25"_s}},
        {Period::thisMonth, u"  DRENOVA "_s, {u"dec3"_s}},
        {Period::all, u"drenova"_s, {u"dec3"_s, u"oct1"_s}},
        {Period::lastMonth, u"drenova"_s, {}},
        {Period::all, u"farbe baumarkt"_s, {u"dec3"_s}},  // title, a blank, supplier
        {Period::all, u"xyz"_s, {}},
    };
    // The period number and the search text are printed on failure, since the cases share one line
    // of code.
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(receiptsInView(all, c.period, c.search, today)), c.ids)
            << int(c.period) << " '" << c.search.toStdString() << "'";
    // January looks back at December of the year before.
    EXPECT_EQ(idsOf(receiptsInView(all, Period::lastMonth, {}, QDate(2027, 1, 10))), (QStringList{u"dec15"_s, u"dec3"_s}));
}

TEST(ReceiptBookTest, SumsExpensesIncomeAndBalanceUnrounded) {
    const QDate d(2026, 12, 1);
    // Expenses are summed as positive numbers and taken off the income: 250.5 less 50.25 gives
    // 200.25. An income of -20 stays under income and is not turned into an expense.
    const struct {
        QList<Receipt> receipts;
        double expenses, income, balance;
    } cases[] = {
        {{}, 0, 0, 0},
        {{on(u"a"_s, d, ReceiptKind::expense, 100)}, 100, 0, -100},
        {{on(u"a"_s, d, ReceiptKind::income, 250.5), on(u"b"_s, d, ReceiptKind::expense, 50.25)}, 50.25, 250.5, 200.25},
        {{on(u"a"_s, d, ReceiptKind::expense, 0.1), on(u"b"_s, d, ReceiptKind::expense, 0.2)}, 0.1 + 0.2, 0, -(0.1 + 0.2)},
        {{on(u"a"_s, d, ReceiptKind::income, -20)}, 0, -20, -20},
    };
    for (const auto& c : cases) {
        const ReceiptSums sums = receiptSums(c.receipts);
        // EXPECT_EQ compares doubles exactly. 0.1 + 0.2 is slightly more than 0.3 in binary, so a
        // sum rounded to cents would fail this case.
        EXPECT_EQ(sums.expenses, c.expenses);
        EXPECT_EQ(sums.income, c.income);
        EXPECT_EQ(sums.balance(), c.balance);
    }
}
