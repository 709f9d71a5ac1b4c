/*
 * Pins the money, date and row rules of an invoice. Hand-worked tables cover the rounding steps,
 * and a second, literal implementation of the same rules is compared with the model bit by bit on
 * random invoices. The date tests cover due dates and overdue status, including the change of
 * summer time. The row tests write an invoice, reshape the result as a service answer and read it
 * back, then separate values that fall back to a default from those that fail the read.
 */
#include "features/invoices/domain/invoice.h"

#include "core/data/row_fields.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Numbers the positions across the whole run, so no two lines share an id. Compare positions with
// copies of themselves, not with a second call using the same figures.
InvoicePosition line(double quantity, double unitPrice, double vatRate = 20, double discountPercent = 0) {
    static int n = 0;
    return InvoicePosition{.id = u"p"_s + QString::number(++n),
                           .quantity = quantity,
                           .unitPrice = unitPrice,
                           .vatRate = vatRate,
                           .discountPercent = discountPercent};
}

// Fixes the date at 5 March 2026, which the due date tests count from. The status and payment term
// keep their defaults.
Invoice invoiceOf(QList<InvoicePosition> positions, double discountPercent = 0, bool smallBusiness = false) {
    return Invoice{.id = u"i1"_s,
                   .date = QDate(2026, 3, 5),
                   .isSmallBusiness = smallBusiness,
                   .positions = std::move(positions),
                   .discountPercent = discountPercent};
}

// Sets the process's time zone for one test and restores it afterwards.
class TimeZoneGuard {
public:
    // Saves the old value before overwriting it. The C library caches the zone, so tzset() must
    // follow each change of the variable for it to take effect.
    explicit TimeZoneGuard(const char* zone) : previous_(qgetenv("TZ")), hadPrevious_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs on an early return from a failed ASSERT as well, so later tests don't inherit the zone.
    ~TimeZoneGuard() {
        if (hadPrevious_) qputenv("TZ", previous_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray previous_;
    // qgetenv returns an empty array both for an unset variable and for an empty one. This flag
    // keeps them apart, so an unset TZ is unset again and not left empty.
    bool hadPrevious_;
};

}  // namespace

TEST(InvoiceMoney, FiguresFollowTheRoundingSteps) {
    // Three lines of 0.03 show the two VAT paths. The total is rounded once: 0.09 at 20 % is
    // 0.018, so 0.02. The amount per rate is rounded after each addition: 0.006 becomes 0.01,
    // 0.016 becomes 0.02, 0.026 becomes 0.03. The two may therefore differ by a cent, and gross
    // uses the total: 0.09 + 0.02 = 0.11.
    const struct {
        const char* name;
        Invoice invoice;
        // A document discount is spread by each line's share before VAT. Of 9.99 on 199.90, the
        // 99.90 line carries about 4.99, leaving 94.91 at 20 % = 18.98; the 100.00 line keeps
        // about 95.00, which at 10 % gives 9.50.
        double subtotal, discount, net, vatTotal, gross;
        QList<VatAmount> vatByRate;
    } cases[] = {
        {"facade and scaffold", invoiceOf({line(240, 18.50), line(1, 850.00)}), 5290.00, 0, 5290.00, 1058.00, 6348.00,
         {{20, 1058.00}}},
        {"three small lines: VAT total rounded once, per rate after each addition",
         invoiceOf({line(1, 0.03), line(1, 0.03), line(1, 0.03)}), 0.09, 0, 0.09, 0.02, 0.11, {{20, 0.03}}},
        {"document discount spread over two rates", invoiceOf({line(10, 9.99, 20), line(1, 100.00, 10)}, 5), 199.90,
         9.99, 189.91, 28.48, 218.39, {{20, 18.98}, {10, 9.50}}},
        {"small business charges no VAT", invoiceOf({line(240, 18.50, 20), line(1, 850, 10)}, 0, true), 5290.00, 0,
         5290.00, 0, 5290.00, {}},
        {"rate 0 has no entry, a zero amount at 20 has one", invoiceOf({line(2, 10, 0), line(0, 10, 20)}), 20, 0, 20,
         0, 20, {{20, 0.00}}},
        {"no positions", invoiceOf({}), 0, 0, 0, 0, 0, {}},
        {"discount on a zero subtotal", invoiceOf({}, 10), 0, 0, 0, 0, 0, {}},
        {"negative amounts round away from zero", invoiceOf({line(-1, 0.125)}), -0.13, 0, -0.13, -0.03, -0.16,
         {{20, -0.03}}},
        {"line discount", invoiceOf({line(3, 12.345, 20, 12.5)}), 32.41, 0, 32.41, 6.48, 38.89, {{20, 6.48}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison is intended: every figure must be the very double that its decimal
        // literal gives, so a result left unrounded fails.
        EXPECT_EQ(c.invoice.subtotal(), c.subtotal);
        EXPECT_EQ(c.invoice.discount(), c.discount);
        EXPECT_EQ(c.invoice.net(), c.net);
        EXPECT_EQ(c.invoice.vatTotal(), c.vatTotal);
        EXPECT_EQ(c.invoice.gross(), c.gross);
        EXPECT_EQ(c.invoice.vatByRate(), c.vatByRate);
    }
}

TEST(InvoiceMoney, ACreditLineOrAZeroRateNeverGivesNegativeZero) {
    // A credit line at price 0, a credit at 0 %, a credit of a fraction of a
    // cent and a credit that cancels a charge: every figure that is zero is +0.
    const Invoice invoices[] = {
        invoiceOf({line(-1, 0)}),
        invoiceOf({line(-2, 10, 0)}),
        invoiceOf({line(-1, 0.004, 20, 10)}),
        invoiceOf({line(1, 10), line(-1, 10)}, 5),
    };
    for (const Invoice& inv : invoices) {
        for (const InvoicePosition& p : inv.positions) {
            // 0.0 and -0.0 compare equal, so the sign bit is looked at directly. Multiplying -1 by
            // 0, or rounding -0.004 to cents, gives -0.0 in plain floating point, which would be
            // printed as "-0".
            for (double figure : {p.gross0(), p.discount(), p.lineNet()})
                if (figure == 0) {
                    EXPECT_FALSE(std::signbit(figure)) << p.quantity << " x " << p.unitPrice;
                }
        }
        for (double figure : {inv.subtotal(), inv.discount(), inv.net(), inv.vatTotal(), inv.gross()})
            if (figure == 0) {
                EXPECT_FALSE(std::signbit(figure)) << inv.positions.size();
            }
        for (const VatAmount& vat : inv.vatByRate())
            if (vat.amount == 0) {
                EXPECT_FALSE(std::signbit(vat.amount)) << vat.rate;
            }
    }
    // The loop above passes over figures that aren't zero, so this makes sure the 0 % credit
    // really has a VAT total of zero.
    EXPECT_EQ(invoices[1].vatTotal(), 0.0);
    EXPECT_FALSE(std::signbit(invoices[1].vatTotal()));
}

TEST(InvoiceMoney, PositionsRoundTheExactDouble) {
    // Rounding applies to the double that the product gives, not to the decimal on paper. The
    // discount is taken from the rounded gross: 12.5 % of 37.04 is 4.63, and 37.04 - 4.63 = 32.41.
    const struct {
        double quantity, unitPrice, discountPercent;
        double gross0, discount, lineNet;
    } cases[] = {
        {240, 18.50, 0, 4440.00, 0, 4440.00},
        {3, 12.345, 12.5, 37.04, 4.63, 32.41},  // 3 × 12.345 is 37.035000000000004
        {1, 1.005, 0, 1.00, 0, 1.00},           // 100.49999999999999 rounds down
        {1, 2.675, 0, 2.68, 0, 2.68},           // exactly 267.5 rounds up
        {-1, 0.125, 0, -0.13, 0, -0.13},
        {1, 10, 100, 10, 10, 0},
        {2, 7.5, 15, 15, 2.25, 12.75},
    };
    for (const auto& c : cases) {
        const InvoicePosition p = line(c.quantity, c.unitPrice, 20, c.discountPercent);
        SCOPED_TRACE(testing::Message() << c.quantity << " x " << c.unitPrice << " - " << c.discountPercent << "%");
        EXPECT_EQ(p.gross0(), c.gross0);
        EXPECT_EQ(p.discount(), c.discount);
        EXPECT_EQ(p.lineNet(), c.lineNet);
    }
}

TEST(InvoiceDates, DueDateFollowsTheTermUnlessSet) {
    Invoice invoice = invoiceOf({});
    // The default term is 14 days: 5 March becomes 19 March. The due date is worked out on demand,
    // so a new date or term in the next two lines moves it; 30 days from 5 March is 4 April.
    EXPECT_EQ(invoice.effectiveDueDate(), QDate(2026, 3, 19));
    EXPECT_EQ(invoice.copyWith({.date = QDate(2026, 4, 1)}).effectiveDueDate(), QDate(2026, 4, 15));
    EXPECT_EQ(invoice.copyWith({.paymentDays = 30}).effectiveDueDate(), QDate(2026, 4, 4));

    // A due date that is set wins over the term, and it stays put when the date and the term
    // change afterwards.
    const Invoice fixed = invoice.copyWith({.dueDate = QDate(2026, 5, 1)});
    EXPECT_EQ(fixed.effectiveDueDate(), QDate(2026, 5, 1));
    EXPECT_EQ(fixed.copyWith({.date = QDate(2026, 4, 1), .paymentDays = 3}).effectiveDueDate(), QDate(2026, 5, 1));
}

TEST(InvoiceDates, TermCountsCalendarDaysAcrossTheEndOfSummerTime) {
    // Must come before any local time is made in this test, as the meaning of midnight depends on
    // the zone.
    TimeZoneGuard vienna("Europe/Vienna");
    // Summer time ends on 25 October 2026: 14 × 24 hours from the 20th's
    // midnight would be 23:00 on 2 November.
    const Invoice invoice = invoiceOf({}).copyWith({.date = QDate(2026, 10, 20), .status = InvoiceStatus::sent});
    EXPECT_EQ(invoice.effectiveDueDate(), QDate(2026, 11, 3));
    // Counting 14 times 24 hours would put the deadline at 23:00 on this evening and call the
    // invoice overdue half an hour later.
    EXPECT_FALSE(invoice.isOverdue(QDateTime(QDate(2026, 11, 2), QTime(23, 30))));
    EXPECT_TRUE(invoice.isOverdue(QDateTime(QDate(2026, 11, 3), QTime(0, 30))));

    // And into summer time (29 March 2026).
    const Invoice spring = invoice.copyWith({.date = QDate(2026, 3, 20)});
    // 20 March plus 14 calendar days, with the one 23-hour day making no difference.
    EXPECT_EQ(spring.effectiveDueDate(), QDate(2026, 4, 3));
}

TEST(InvoiceDates, OnlySentInvoicesAreOverdueFromTheirDueDatesMidnight) {
    const Invoice sent = invoiceOf({}).copyWith({.dueDate = QDate(2026, 3, 10), .status = InvoiceStatus::sent});
    const QDateTime midnight(QDate(2026, 3, 10), QTime(0, 0));
    EXPECT_FALSE(sent.isOverdue(midnight.addMSecs(-1)));
    // The limit is strict: at midnight itself the invoice isn't overdue, a second later it is, and
    // so it counts as overdue through the rest of the due day.
    EXPECT_FALSE(sent.isOverdue(midnight));
    EXPECT_TRUE(sent.isOverdue(midnight.addSecs(1)));
    EXPECT_TRUE(sent.isOverdue(QDateTime(QDate(2026, 3, 10), QTime(23, 59))));
    const QDateTime muchLater(QDate(2030, 1, 1), QTime(12, 0));
    // Years past the due date, the status alone still keeps these from being overdue.
    for (InvoiceStatus status : {InvoiceStatus::draft, InvoiceStatus::paid, InvoiceStatus::cancelled})
        EXPECT_FALSE(sent.copyWith({.status = status}).isOverdue(muchLater)) << invoiceStatusName(status).toStdString();
}

TEST(InvoiceCopy, ClearCustomerWinsAndFixedFieldsStay) {
    Invoice invoice = invoiceOf({line(1, 1)});
    invoice.customerId = u"c1"_s;
    invoice.customerName = u"Bau Berg"_s;
    invoice.note = u"intern"_s;
    invoice.authorName = u"Ana"_s;
    invoice.paidAt = QDate(2026, 3, 6);

    // The clear flag overrides a customer id and name given in the same call, and leaves the id
    // unset and the name empty. It is needed because leaving the id out means "keep it".
    const Invoice cleared = invoice.copyWith({.clearCustomer = true, .customerId = u"c2"_s, .customerName = u"X"_s});
    EXPECT_FALSE(cleared.customerId.has_value());
    EXPECT_EQ(cleared.customerName, u""_s);

    // Changing the id alone keeps the old customer's name, so a caller that switches customers has
    // to pass both. Setting the status to paid leaves the payment date as it was.
    const Invoice changed = invoice.copyWith({.customerId = u"c2"_s, .number = u"RE-1"_s, .status = InvoiceStatus::paid});
    EXPECT_EQ(changed.customerId, u"c2"_s);
    EXPECT_EQ(changed.customerName, u"Bau Berg"_s);
    EXPECT_EQ(changed.id, u"i1"_s);
    EXPECT_EQ(changed.note, u"intern"_s);
    EXPECT_EQ(changed.authorName, u"Ana"_s);
    EXPECT_EQ(changed.paidAt, QDate(2026, 3, 6));
    EXPECT_EQ(changed.positions, invoice.positions);

    const InvoicePosition p = invoice.positions[0].copyWith({.description = u"Neu"_s, .vatRate = 10});
    EXPECT_EQ(p.id, invoice.positions[0].id);
    EXPECT_EQ(p.description, u"Neu"_s);
    EXPECT_EQ(p.vatRate, 10);
    EXPECT_EQ(p.quantity, 1);
}

TEST(InvoiceStatusNames, StoredByNameAnythingElseIsADraft) {
    // Each status must survive being written as a name and read back.
    for (InvoiceStatus s : {InvoiceStatus::draft, InvoiceStatus::sent, InvoiceStatus::paid, InvoiceStatus::cancelled})
        EXPECT_EQ(invoiceStatusFromName(invoiceStatusName(s)), s);
    EXPECT_EQ(invoiceStatusName(InvoiceStatus::cancelled), u"cancelled"_s);
    // Names are matched with their case, so "Sent" isn't recognised. "overdue" is no stored status
    // either; it is worked out from the due date.
    EXPECT_EQ(invoiceStatusFromName(u"Sent"_s), InvoiceStatus::draft);
    EXPECT_EQ(invoiceStatusFromName(u"overdue"_s), InvoiceStatus::draft);
    EXPECT_EQ(invoiceStatusFromName(std::nullopt), InvoiceStatus::draft);
}

TEST(InvoiceRows, WrittenRowReadsBackTheSameInvoice) {
    // The number and the reference carry outer spaces on purpose, to show that writing trims them.
    Invoice invoice{
        .id = u"i1"_s,
        .number = u" RE-2026-004 "_s,
        .customerId = u"c1"_s,
        .customerName = u"Bau Berg"_s,
        .status = InvoiceStatus::paid,
        .date = QDate(2026, 3, 5),
        .dueDate = QDate(2026, 3, 25),
        .isSmallBusiness = true,
        .headerText = u"Kopf\nzweite Zeile"_s,
        .footerText = u"Fuß"_s,
        .note = u"Notiz"_s,
        .positions = {line(240, 18.5), line(1, 850, 10, 2.5)},
        .authorName = u"Ana"_s,
        .reference = u"  PO-7 "_s,
        .serviceFrom = QDate(2026, 2, 1),
        .serviceTo = QDate(2026, 2, 28),
        .paymentDays = 30,
        .discountPercent = 3.5,
        .paidAt = QDate(2026, 3, 20),
        .design = DocumentDesign{.layout = u"band"_s, .accent = 0xFF112233, .logoSize = 60, .showSender = false},
    };
    invoice.positions[1].description = u"Gerüst"_s;
    invoice.positions[1].unit = u"pauschal"_s;

    QJsonObject row = invoice.toRow();
    EXPECT_EQ(row[u"number"_s], u"RE-2026-004"_s);
    EXPECT_EQ(row[u"reference"_s], u"PO-7"_s);
    EXPECT_EQ(row[u"invoice_date"_s], u"2026-03-05"_s);
    EXPECT_EQ(row[u"paid_at"_s], u"2026-03-20"_s);
    EXPECT_EQ(row[u"status"_s], u"paid"_s);
    EXPECT_EQ(row[u"design"_s], invoice.design.toJson());
    // The customer's name is left out of the written row; on reading it comes from the joined
    // customer object.
    EXPECT_FALSE(row.contains(u"customer_name"_s));
    EXPECT_FALSE(row.contains(u"customers"_s));
    // Catches a column that is added or dropped without this test being adapted.
    EXPECT_EQ(row.keys().size(), 18);

    // As the service answers: the joined customer and the positions embedded, in another order.
    row[u"customers"_s] = QJsonObject{{u"display_name"_s, u"Bau Berg"_s}};
    // Positions are rows of their own, with the invoice id and their place passed in. They are
    // embedded in reverse here, so reading has to sort them by position.
    row[u"invoice_positions"_s] =
        QJsonArray{invoice.positions[1].toRow(invoice.id, 1), invoice.positions[0].toRow(invoice.id, 0)};
    const Invoice read = Invoice::fromRow(row);
    EXPECT_EQ(read.number, u"RE-2026-004"_s);
    EXPECT_EQ(read.reference, u"PO-7"_s);
    // Compared as rows and not as invoices, because the original still holds the untrimmed number
    // and reference.
    EXPECT_EQ(read.toRow(), invoice.toRow());
    EXPECT_EQ(read.customerName, u"Bau Berg"_s);
    EXPECT_EQ(read.positions, invoice.positions);
    EXPECT_EQ(read.design, invoice.design);

    const QJsonObject positionRow = invoice.positions[1].toRow(u"i1"_s, 1);
    EXPECT_EQ(positionRow, (QJsonObject{{u"id"_s, invoice.positions[1].id}, {u"invoice_id"_s, u"i1"_s},
                                        {u"position"_s, 1}, {u"description"_s, u"Gerüst"_s},
                                        {u"quantity"_s, 1}, {u"unit"_s, u"pauschal"_s}, {u"unit_price"_s, 850},
                                        {u"vat_rate"_s, 10}, {u"discount_percent"_s, 2.5}}));

    const Invoice bare = invoiceOf({});
    const QJsonObject bareRow = bare.toRow();
    // Unset values are written as explicit nulls. A key left out would read as Undefined and fail
    // here, since isNull() is false for it.
    for (const char* column : {"customer_id", "due_date", "service_from", "service_to", "paid_at"})
        EXPECT_TRUE(bareRow[QLatin1StringView(column)].isNull()) << column;
}

TEST(InvoiceRows, MissingValuesReadAsTheirDefaults) {
    // Mixes missing keys, nulls and values of the wrong kind in one row. Amounts may come as text,
    // so "7.5" reads as 7.5, while "2,5" and true fall back to the default.
    const Invoice read = Invoice::fromRow(QJsonObject{
        {u"id"_s, u"i1"_s},
        {u"invoice_date"_s, u"2026-03-05T00:00:00+00:00"_s},
        {u"number"_s, QJsonValue::Null},
        {u"status"_s, u"weird"_s},
        {u"customers"_s, QJsonValue::Null},
        {u"design"_s, u"not a design"_s},
        {u"discount_percent"_s, u"7.5"_s},
        {u"invoice_positions"_s,
         QJsonArray{
             QJsonObject{{u"id"_s, u"b"_s}, {u"position"_s, 1}, {u"quantity"_s, u"2,5"_s}, {u"unit_price"_s, u"12.5"_s}},
             QJsonObject{{u"id"_s, u"a"_s}, {u"position"_s, QJsonValue::Null}, {u"unit"_s, QJsonValue::Null},
                         {u"vat_rate"_s, QJsonValue::Null}, {u"discount_percent"_s, true}},
         }},
    });
    // Only the day is taken from a full timestamp.
    EXPECT_EQ(read.date, QDate(2026, 3, 5));
    EXPECT_EQ(read.number, u""_s);
    EXPECT_EQ(read.status, InvoiceStatus::draft);
    EXPECT_EQ(read.customerName, u""_s);
    EXPECT_FALSE(read.customerId.has_value());
    EXPECT_FALSE(read.dueDate.has_value());
    EXPECT_FALSE(read.isSmallBusiness);
    EXPECT_EQ(read.paymentDays, 14);
    EXPECT_EQ(read.discountPercent, 7.5);
    EXPECT_EQ(read.design, DocumentDesign::defaults());
    ASSERT_EQ(read.positions.size(), 2);
    // A position of null sorts ahead of position 1, so "a" comes first although it is listed
    // second. Comparing it with a position that has just an id covers the remaining defaults at
    // once.
    EXPECT_EQ(read.positions[0], (InvoicePosition{.id = u"a"_s}));  // quantity 1, "Stk", 0, 20 %, 0 %
    EXPECT_EQ(read.positions[1].quantity, 1);  // "2,5" is not a number
    EXPECT_EQ(read.positions[1].unitPrice, 12.5);

    // A null name reads as empty, a missing unit as "Stk", and a price given as text is still a
    // price.
    const MaterialItem material = MaterialItem::fromRow(
        QJsonObject{{u"id"_s, u"m1"_s}, {u"name"_s, QJsonValue::Null}, {u"unit_price"_s, u"4.20"_s}});
    EXPECT_EQ(material, (MaterialItem{.id = u"m1"_s, .name = u""_s, .unit = u"Stk"_s, .unitPrice = 4.2}));
}

TEST(InvoiceRows, MalformedRowsFailTheRead) {
    // The smallest row that reads, an id and a date. It is asserted first, so that each failure
    // below comes from the one column changed.
    const QJsonObject good{{u"id"_s, u"i1"_s}, {u"invoice_date"_s, u"2026-03-05"_s}};
    ASSERT_NO_THROW(Invoice::fromRow(good));
    // Optional dates may be absent, but one that is present has to be valid. The term must be a
    // whole JSON number, so 14.5 and "14" fail, and the flag must be a real boolean; neither gets
    // the leniency that amounts have.
    const struct {
        const char* column;
        QJsonValue value;
    } cases[] = {
        {"id", QJsonValue::Undefined},
        {"invoice_date", QJsonValue::Undefined},
        {"invoice_date", QJsonValue::Null},
        {"invoice_date", u"05.03.2026"_s},
        {"due_date", u"2026-13-01"_s},
        {"paid_at", 20260305},
        {"payment_days", 14.5},
        {"payment_days", u"14"_s},
        {"is_small_business", u"true"_s},
        {"is_small_business", 1},
        {"invoice_positions", QJsonArray{QJsonObject{{u"description"_s, u"no id"_s}}}},
    };
    for (const auto& c : cases) {
        QJsonObject row = good;
        // Undefined marks a case that takes the column out of the row instead of giving it a
        // value.
        if (c.value.isUndefined()) row.remove(QLatin1StringView(c.column));
        else row[QLatin1StringView(c.column)] = c.value;
        EXPECT_THROW(Invoice::fromRow(row), rows::RowFormatError) << c.column << " " << rows::textForm(c.value).toStdString();
    }
    EXPECT_THROW(MaterialItem::fromRow(QJsonObject{{u"name"_s, u"x"_s}}), rows::RowFormatError);
}

TEST(InvoiceAmounts, UnusableNumbersAreRefusedBeforeWriting) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The limits of plus and minus 1e9 are themselves allowed, for the quantity, price, VAT rate
    // and both discounts.
    EXPECT_NO_THROW(invoiceOf({line(1e9, -1e9, 1e9, -1e9)}, 1e9).requireUsableAmounts());
    // Puts each value into one field at a time, so that a field left unchecked shows. NaN is in
    // the list because every ordering comparison with it is false, which lets it slip through a
    // plain "greater than the limit" test.
    for (double bad : {nan, inf, -inf, 1.5e9, -1e10}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(invoiceOf({}, bad).requireUsableAmounts(), std::invalid_argument);
        EXPECT_THROW(invoiceOf({line(bad, 1)}).requireUsableAmounts(), std::invalid_argument);
        EXPECT_THROW(invoiceOf({line(1, bad)}).requireUsableAmounts(), std::invalid_argument);
        EXPECT_THROW(invoiceOf({line(1, 1, bad)}).requireUsableAmounts(), std::invalid_argument);
        EXPECT_THROW(invoiceOf({line(1, 1, 20, bad)}).requireUsableAmounts(), std::invalid_argument);
    }
}

namespace {

// The figures computed literally as the rules state them, with std::round,
// each share recomputing the subtotal.
namespace reference {

// Rounded to cents; a zero is always +0, as the model keeps it.
double cents(double x) {
    const double c = std::round(x * 100.0) / 100.0;
    // -0.0 == 0.0 is true, so the positive literal replaces either zero.
    return c == 0.0 ? 0.0 : c;
}
double gross0(const InvoicePosition& p) { return cents(p.quantity * p.unitPrice); }
// Rounds three times: the gross, the discount taken from it, and the difference.
double lineNet(const InvoicePosition& p) { return cents(gross0(p) - cents(gross0(p) * p.discountPercent / 100.0)); }
double subtotal(const Invoice& inv) {
    double sum = 0.0;
    for (const InvoicePosition& p : inv.positions) sum += lineNet(p);
    return cents(sum);
}
double discount(const Invoice& inv) { return cents(subtotal(inv) * inv.discountPercent / 100.0); }
double net(const Invoice& inv) { return cents(subtotal(inv) - discount(inv)); }
// Without the test for zero, lines that cancel each other would divide by zero and spread NaN or
// infinity into the VAT.
double share(const Invoice& inv, const InvoicePosition& p) {
    return subtotal(inv) == 0 ? 0.0 : lineNet(p) / subtotal(inv);
}
// Left unrounded on purpose: VAT is worked out from the exact share and rounded only after it is
// added up.
double base(const Invoice& inv, const InvoicePosition& p) { return lineNet(p) - discount(inv) * share(inv, p); }
double vatTotal(const Invoice& inv) {
    if (inv.isSmallBusiness) return 0;
    double sum = 0.0;
    for (const InvoicePosition& p : inv.positions) sum += base(inv, p) * p.vatRate / 100.0;
    return cents(sum);
}
// Keeps the rates in the order in which they first appear among the positions, which the
// comparison with the model relies on. Lines at rate 0 get no entry.
QList<VatAmount> vatByRate(const Invoice& inv) {
    QList<VatAmount> out;
    if (inv.isSmallBusiness) return out;
    for (const InvoicePosition& p : inv.positions) {
        if (p.vatRate == 0) continue;
        const double vat = base(inv, p) * p.vatRate / 100.0;
        qsizetype i = 0;
        while (i < out.size() && out[i].rate != p.vatRate) ++i;
        // Starts the rate's sum at 0.0, so the first amount goes through an addition like the
        // later ones and is rounded at once.
        if (i == out.size()) out.append({p.vatRate, cents(0.0 + vat)});
        else out[i].amount = cents(out[i].amount + vat);
    }
    return out;
}
double gross(const Invoice& inv) { return cents(net(inv) + vatTotal(inv)); }

}  // namespace reference

// Equal as bit patterns: the same double, the sign of a zero included.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(InvoiceMoney, EveryFigureIsTheDoubleTheRulesGive) {
    // The fixed seed repeats the same sequence, so a failing case turns up again on the next run
    // of the same build.
    QRandomGenerator random(20261217);
    const double rates[] = {20, 10, 13, 0, 7.7, 19};
    // Zero is listed three times, so three picks in eight have no discount on average.
    const double percents[] = {0, 0, 0, 5, 12.5, 2.5, 33.333, 100};
    const auto pick = [&](const auto& values) { return values[random.bounded(int(std::size(values)))]; };
    // Quantities and prices with a few decimals, sometimes negative or zero.
    const auto amount = [&](int decimals, int range) {
        const double scale = std::pow(10.0, decimals);
        return (std::floor(random.bounded(2.0 * range * scale)) - std::floor(range * scale / 8)) / scale;
    };
    // Single lines first: many of them, amounts small and large.
    for (int i = 0; i < 300000; ++i) {
        // Every tenth quantity and every seventh price is drawn from a far larger range, and both
        // coincide at multiples of 70. Odd rounds have no discount; the even ones may also draw
        // discounts below 0 or above 100 %.
        const InvoicePosition p = line(amount(random.bounded(4), i % 10 ? 500 : 2000000),
                                       amount(2 + random.bounded(3), i % 7 ? 2000 : 50000000), 20,
                                       i % 2 ? 0.0 : amount(random.bounded(4), 100));
        // ASSERT ends the test at the first mismatch and prints its figures, instead of reporting
        // up to 300000 of them.
        ASSERT_TRUE(same(p.lineNet(), reference::lineNet(p)))
            << p.quantity << " x " << p.unitPrice << " - " << p.discountPercent << "%";
        ASSERT_TRUE(same(p.discount(), reference::cents(reference::gross0(p) * p.discountPercent / 100.0)));
    }
    for (int round = 0; round < 3000; ++round) {
        // Two rounds in three have no document discount for certain, and every eleventh is a small
        // business, so both VAT branches are reached. The count drawn below can be 0, which covers
        // empty invoices too.
        Invoice inv = invoiceOf({}, round % 3 ? 0 : pick(percents), round % 11 == 0);
        const int count = random.bounded(12);
        for (int i = 0; i < count; ++i)
            inv.positions.append(line(amount(random.bounded(4), 500), amount(2 + random.bounded(2), 2000),
                                      pick(rates), pick(percents)));
        SCOPED_TRACE(round);
        // Lines are checked before the totals built on them, so a rounding fault is reported where
        // it starts.
        for (const InvoicePosition& p : inv.positions) {
            ASSERT_TRUE(same(p.gross0(), reference::gross0(p)));
            ASSERT_TRUE(same(p.lineNet(), reference::lineNet(p))) << p.quantity << " x " << p.unitPrice;
        }
        ASSERT_TRUE(same(inv.subtotal(), reference::subtotal(inv)));
        ASSERT_TRUE(same(inv.discount(), reference::discount(inv)));
        ASSERT_TRUE(same(inv.net(), reference::net(inv)));
        ASSERT_TRUE(same(inv.vatTotal(), reference::vatTotal(inv)));
        ASSERT_TRUE(same(inv.gross(), reference::gross(inv)));
        const QList<VatAmount> byRate = inv.vatByRate();
        const QList<VatAmount> expected = reference::vatByRate(inv);
        // The sizes have to match before the entries are compared by index.
        ASSERT_EQ(byRate.size(), expected.size());
        for (qsizetype i = 0; i < byRate.size(); ++i) {
            ASSERT_TRUE(same(byRate[i].rate, expected[i].rate));
            ASSERT_TRUE(same(byRate[i].amount, expected[i].amount));
        }
    }
}
