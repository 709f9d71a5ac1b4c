/*
 * Turns invoice rows into domain objects and back, and computes an invoice's amounts. Amounts
 * build up in a fixed order: each line is rounded to cents, the lines sum to the subtotal, the
 * document discount comes off, and VAT is taken on each line's discounted share. The public
 * getters store nothing and recompute from the positions on every call, sharing the helpers at the
 * top so that their results rest on the same rounding. Reading fills in defaults for many missing
 * columns, while requireUsableAmounts() is the strict check made before storing.
 */
#include "features/invoices/domain/invoice.h"

#include "core/data/row_fields.h"
#include "core/utils/money.h"

#include <QJsonArray>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The largest magnitude an amount, rate or percentage may have to be stored.
constexpr double amountBound = 1e9;

// Null and a missing key both mean "no date"; anything else has to be a date and goes to
// requireDate().
std::optional<QDate> optDate(const QJsonObject& row, QLatin1StringView key) {
    const QJsonValue v = row.value(key);
    if (v.isNull() || v.isUndefined()) return std::nullopt;
    return rows::requireDate(row, key);
}

// Writes an explicit null for "no date", so storing the row empties the column; leaving the key
// out would keep the old date.
QJsonValue dateOrNull(const std::optional<QDate>& date) {
    return date ? QJsonValue(rows::dateText(*date)) : QJsonValue(QJsonValue::Null);
}

// Only an absent value falls back to 14 days; a stored 0 stays 0.
int paymentDaysOf(const QJsonObject& row) {
    const QJsonValue v = row.value("payment_days"_L1);
    if (v.isNull() || v.isUndefined()) return 14;
    return rows::requireInt(row, "payment_days"_L1);
}

// Text or a number is refused rather than read as false, since this flag decides whether VAT is
// charged at all.
bool smallBusinessOf(const QJsonObject& row) {
    const QJsonValue v = row.value("is_small_business"_L1);
    if (v.isNull() || v.isUndefined()) return false;
    if (!v.isBool()) throw rows::RowFormatError("column is_small_business: not a boolean");
    return v.toBool();
}

QString unitOf(const QJsonObject& row) {
    const QJsonValue unit = row.value("unit"_L1);
    return unit.isString() ? unit.toString() : u"Stk"_s;
}

void requireUsable(double value, const char* what) {
    if (!isUsableAmount(value)) throw std::invalid_argument(std::string(what) + " is not a usable number");
}

// The rounding steps of one line, shared by the position's getters and the
// invoice's passes (kept inline so a pass over many lines overlaps them).
inline double gross0Of(const InvoicePosition& p) { return roundToCents(p.quantity * p.unitPrice); }

// For 3 × 9.99 with 10 percent off, the gross is 2997 cents, the discount 299.7 rounded to 300
// cents, and the net 26.97.
inline double lineNetOf(const InvoicePosition& p) {
    // Whole numbers of cents below 10^14 pass "divided by 100, times 100,
    // rounded" unchanged, which spares two of the four divisions the steps
    // name and gives the same doubles. A zero gross may change the sign of
    // its zero, so it takes the long way, as do larger amounts.
    constexpr double centsLimit = 1e14;
    const double grossCents = roundHalfAwayFromZero(p.quantity * p.unitPrice * 100.0);
    const double gross = grossCents / 100.0;
    const bool small = std::fabs(grossCents) < centsLimit;
    // The usual line without a discount ends here, after a single division.
    if (p.discountPercent == 0 && gross != 0 && small) return gross;
    const double discountCents = roundHalfAwayFromZero(gross * p.discountPercent / 100.0 * 100.0);
    if (small && std::fabs(discountCents) < centsLimit) return (grossCents - discountCents) / 100.0;
    return roundToCents(gross - discountCents / 100.0);
}

// The line nets of one pass, and their sum rounded once: the subtotal.
struct LineNets {
    // Up to 256 lines need no heap allocation.
    QVarLengthArray<double, 256> nets;
    double subtotal = 0;

    explicit LineNets(const QList<InvoicePosition>& positions) {
        nets.reserve(positions.size());
        // Summed unrounded and rounded once at the end, exactly as Invoice::subtotal() does; the
        // two have to stay alike, or gross() and net() would start from different subtotals.
        double sum = 0.0;
        for (const InvoicePosition& p : positions) {
            const double net = lineNetOf(p);
            nets.append(net);
            sum += net;
        }
        subtotal = roundToCents(sum);
    }
};

// The document discount of a subtotal.
double discountOf(double subtotal, double percent) { return roundToCents(subtotal * percent / 100.0); }

// A line net less its share of the document discount, the share being the
// line's part of the subtotal (none of a zero subtotal).
double discountedBase(double lineNet, double subtotal, double documentDiscount) {
    // Without a document discount the base is the line net (at most the sign
    // of a zero differs, which the sums that follow drop): a finite subtotal
    // means finite line nets and shares, whose product with 0 is a zero.
    if (documentDiscount == 0 && std::isfinite(subtotal)) return lineNet;
    // With a subtotal of 200 and a discount of 20, a line of 50 has the share 0.25 and carries 5
    // of the discount, which leaves 45. The test for zero avoids a division by zero when the lines
    // cancel out or are empty.
    const double share = subtotal == 0 ? 0.0 : lineNet / subtotal;
    return lineNet - documentDiscount * share;
}

}  // namespace

// These names are what the status column holds. A new status also needs a line in
// invoiceStatusFromName(), which would otherwise read it back as a draft.
QString invoiceStatusName(InvoiceStatus status) {
    switch (status) {
    case InvoiceStatus::draft: return u"draft"_s;
    case InvoiceStatus::sent: return u"sent"_s;
    case InvoiceStatus::paid: return u"paid"_s;
    case InvoiceStatus::cancelled: return u"cancelled"_s;
    }
    // Reached only by a value outside the enum, for instance one made by a cast.
    return u"draft"_s;
}

// A missing or unknown name counts as a draft, so one odd row does not stop the list from loading.
InvoiceStatus invoiceStatusFromName(const std::optional<QString>& name) {
    if (!name) return InvoiceStatus::draft;
    if (*name == "sent"_L1) return InvoiceStatus::sent;
    if (*name == "paid"_L1) return InvoiceStatus::paid;
    if (*name == "cancelled"_L1) return InvoiceStatus::cancelled;
    return InvoiceStatus::draft;
}

// Accepts numbers sent as text too: " 12.50 " gives 12.5. The text is parsed with a decimal point
// whatever the system's language, so "12,50" gives the fallback, as do "nan" and "inf".
double numberOr(const QJsonValue& value, double fallback) {
    if (value.isDouble()) return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed)) return parsed;
    }
    return fallback;
}

// The bound itself is allowed, and negative values are too. The finite test is needed for the
// message-free rejection of NaN and infinities alike.
bool isUsableAmount(double value) { return std::isfinite(value) && std::fabs(value) <= amountBound; }

// --- InvoicePosition -------------------------------------------------------

InvoicePosition InvoicePosition::copyWith(const Patch& p) const {
    // Fields the patch leaves unset keep their value. The id is not part of it, so the copy still
    // stands for the same stored position.
    InvoicePosition copy = *this;
    if (p.description) copy.description = *p.description;
    if (p.quantity) copy.quantity = *p.quantity;
    if (p.unit) copy.unit = *p.unit;
    if (p.unitPrice) copy.unitPrice = *p.unitPrice;
    if (p.vatRate) copy.vatRate = *p.vatRate;
    if (p.discountPercent) copy.discountPercent = *p.discountPercent;
    return copy;
}

double InvoicePosition::gross0() const { return gross0Of(*this); }

// Taken from the gross already rounded to cents, as lineNet() does, so the gross less this
// discount agrees with the line net.
double InvoicePosition::discount() const { return roundToCents(gross0() * discountPercent / 100.0); }

double InvoicePosition::lineNet() const { return lineNetOf(*this); }

// Only the id is required. Without their columns, quantity becomes 1, the VAT rate 20, and price
// and discount 0.
InvoicePosition InvoicePosition::fromRow(const QJsonObject& row) {
    return InvoicePosition{
        .id = rows::requireString(row, "id"_L1),
        .description = rows::optString(row, "description"_L1),
        .quantity = numberOr(row.value("quantity"_L1), 1),
        .unit = unitOf(row),
        .unitPrice = numberOr(row.value("unit_price"_L1), 0),
        .vatRate = numberOr(row.value("vat_rate"_L1), 20),
        .discountPercent = numberOr(row.value("discount_percent"_L1), 0),
    };
}

// The invoice's id and the index come from the caller, because a position knows neither its
// invoice nor its place in the list.
QJsonObject InvoicePosition::toRow(const QString& invoiceId, int position) const {
    return QJsonObject{
        {u"id"_s, id},
        {u"invoice_id"_s, invoiceId},
        {u"position"_s, position},
        {u"description"_s, description},
        {u"quantity"_s, quantity},
        {u"unit"_s, unit},
        {u"unit_price"_s, unitPrice},
        {u"vat_rate"_s, vatRate},
        {u"discount_percent"_s, discountPercent},
    };
}

// --- Invoice ---------------------------------------------------------------

Invoice Invoice::copyWith(const Patch& p) const {
    // The id, note and authorName are not covered by the patch and always carry over.
    Invoice copy = *this;
    if (p.customerId) copy.customerId = *p.customerId;
    if (p.customerName) copy.customerName = *p.customerName;
    if (p.date) copy.date = *p.date;
    if (p.design) copy.design = *p.design;
    if (p.discountPercent) copy.discountPercent = *p.discountPercent;
    if (p.dueDate) copy.dueDate = *p.dueDate;
    if (p.footerText) copy.footerText = *p.footerText;
    if (p.headerText) copy.headerText = *p.headerText;
    if (p.isSmallBusiness) copy.isSmallBusiness = *p.isSmallBusiness;
    if (p.number) copy.number = *p.number;
    if (p.paidAt) copy.paidAt = *p.paidAt;
    if (p.paymentDays) copy.paymentDays = *p.paymentDays;
    if (p.positions) copy.positions = *p.positions;
    if (p.reference) copy.reference = *p.reference;
    if (p.serviceFrom) copy.serviceFrom = *p.serviceFrom;
    if (p.serviceTo) copy.serviceTo = *p.serviceTo;
    if (p.status) copy.status = *p.status;
    // Comes after the single fields, so clearing wins when the same patch also sets a customer.
    // The id and name go together, leaving no name without its customer.
    if (p.clearCustomer) {
        copy.customerId.reset();
        copy.customerName.clear();
    }
    return copy;
}

// Each getter makes one pass over the positions for their line nets; the
// subtotal they sum to is the same for every share of a call.

double Invoice::subtotal() const {
    double sum = 0.0;
    for (const InvoicePosition& position : positions) sum += lineNetOf(position);
    return roundToCents(sum);
}

double Invoice::discount() const { return discountOf(subtotal(), discountPercent); }

// The subtotal is computed once and used twice; with 200 and 10 percent the result is 200 − 20 =
// 180.
double Invoice::net() const {
    const double sub = subtotal();
    return roundToCents(sub - discountOf(sub, discountPercent));
}

namespace {

// The line nets must come from this invoice's own positions, as both are read by the same index.
// With 10 percent off lines of 50 at 10 percent VAT and 150 at 20 percent, the bases are 45 and
// 135 and the VAT is 4.5 + 27 = 31.5.
double vatTotalOf(const Invoice& invoice, const LineNets& lines) {
    if (invoice.isSmallBusiness) return 0;
    const double documentDiscount = discountOf(lines.subtotal, invoice.discountPercent);
    double sum = 0.0;
    for (qsizetype i = 0; i < lines.nets.size(); ++i)
        sum += discountedBase(lines.nets[i], lines.subtotal, documentDiscount) * invoice.positions[i].vatRate / 100.0;
    return roundToCents(sum);
}

}  // namespace

double Invoice::vatTotal() const { return vatTotalOf(*this, LineNets(positions)); }

QList<VatAmount> Invoice::vatByRate() const {
    QList<VatAmount> entries;
    if (isSmallBusiness) return entries;
    const LineNets lines(positions);
    const double documentDiscount = discountOf(lines.subtotal, discountPercent);
    for (qsizetype i = 0; i < lines.nets.size(); ++i) {
        const double rate = positions[i].vatRate;
        // Lines at zero percent get no entry, although they still carry their share of the
        // document discount.
        if (rate == 0) continue;
        const double vat = discountedBase(lines.nets[i], lines.subtotal, documentDiscount) * rate / 100.0;
        const auto entry =
            std::find_if(entries.begin(), entries.end(), [rate](const VatAmount& e) { return e.rate == rate; });
        // Adding 0.0 turns a negative zero into a plain one, as a sum starting at 0.0 would.
        if (entry == entries.end())
            entries.append({.rate = rate, .amount = roundToCents(0.0 + vat)});
        else
            entry->amount = roundToCents(entry->amount + vat);
    }
    return entries;
}

// Net and VAT are rounded separately and then added, so the total matches the two figures shown
// apart: 180 + 31.5 = 211.5. One set of line nets serves both.
double Invoice::gross() const {
    const LineNets lines(positions);
    const double net = roundToCents(lines.subtotal - discountOf(lines.subtotal, discountPercent));
    return roundToCents(net + vatTotalOf(*this, lines));
}

QDate Invoice::effectiveDueDate() const {
    // Calendar days: a term across a change of summer time still ends on
    // the right day.
    if (dueDate) return *dueDate;
    // An invoice dated the 6th with 14 payment days is due on the 20th.
    return date.addDays(paymentDays);
}

bool Invoice::isOverdue(const QDateTime& now) const {
    // Drafts, paid and cancelled invoices are never overdue, whatever their dates.
    if (status != InvoiceStatus::sent) return false;
    const QDate due = effectiveDueDate();
    return due.isValid() && QDateTime(due, QTime(0, 0)) < now;
}

// Stops at the first unusable value and names it in the exception. The repositories call this
// before their first write, so a rejected invoice leaves nothing half stored.
void Invoice::requireUsableAmounts() const {
    requireUsable(discountPercent, "the invoice's discount");
    for (const InvoicePosition& position : positions) {
        requireUsable(position.quantity, "a position's quantity");
        requireUsable(position.unitPrice, "a position's unit price");
        requireUsable(position.vatRate, "a position's VAT rate");
        requireUsable(position.discountPercent, "a position's discount");
    }
}

// The id and the invoice date are required. The customer's name comes from the nested customers
// object and is empty when there is none.
Invoice Invoice::fromRow(const QJsonObject& row) {
    Invoice invoice{
        .id = rows::requireString(row, "id"_L1),
        .number = rows::optString(row, "number"_L1),
        .customerId = rows::optNullableString(row, "customer_id"_L1),
        .customerName = rows::optString(row.value("customers"_L1).toObject(), "display_name"_L1),
        .status = invoiceStatusFromName(rows::optNullableString(row, "status"_L1)),
        .date = rows::requireDate(row, "invoice_date"_L1),
        .dueDate = optDate(row, "due_date"_L1),
        .isSmallBusiness = smallBusinessOf(row),
        .headerText = rows::optString(row, "header_text"_L1),
        .footerText = rows::optString(row, "footer_text"_L1),
        .note = rows::optString(row, "note"_L1),
        .authorName = rows::optString(row, "created_by_name"_L1),
        .reference = rows::optString(row, "reference"_L1),
        .serviceFrom = optDate(row, "service_from"_L1),
        .serviceTo = optDate(row, "service_to"_L1),
        .paymentDays = paymentDaysOf(row),
        .discountPercent = numberOr(row.value("discount_percent"_L1), 0),
        .paidAt = optDate(row, "paid_at"_L1),
        .design = DocumentDesign::fromJson(row.value("design"_L1)),
    };

    // The place in the list is held beside each position only for sorting, as InvoicePosition has
    // no field for it.
    QList<std::pair<int, InvoicePosition>> positions;
    for (const QJsonValue& v : row.value("invoice_positions"_L1).toArray()) {
        const QJsonObject position = v.toObject();
        positions.append({rows::optInt(position, "position"_L1), InvoicePosition::fromRow(position)});
    }
    // Stable, so positions with the same stored index keep the order in which they arrived.
    std::stable_sort(positions.begin(), positions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    invoice.positions.reserve(positions.size());
    for (auto& [index, position] : positions) invoice.positions.append(std::move(position));
    return invoice;
}

// Covers the invoice's own columns only: positions are written as separate rows through
// InvoicePosition::toRow(), and the customer's name is left out because it belongs to the
// customer's row. The keys status and paid_at are removed again by the hosted saveEdited(), so
// renaming them here means changing them there.
QJsonObject Invoice::toRow() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"number"_s, number.trimmed()},
        {u"customer_id"_s, rows::nullable(customerId)},
        {u"status"_s, invoiceStatusName(status)},
        {u"invoice_date"_s, rows::dateText(date)},
        {u"due_date"_s, dateOrNull(dueDate)},
        {u"is_small_business"_s, isSmallBusiness},
        {u"header_text"_s, headerText},
        {u"footer_text"_s, footerText},
        {u"note"_s, note},
        {u"created_by_name"_s, authorName},
        {u"reference"_s, reference.trimmed()},
        {u"service_from"_s, dateOrNull(serviceFrom)},
        {u"service_to"_s, dateOrNull(serviceTo)},
        {u"payment_days"_s, paymentDays},
        {u"design"_s, design.toJson()},
        {u"discount_percent"_s, discountPercent},
        {u"paid_at"_s, dateOrNull(paidAt)},
    };
}

// Shares the unit default "Stk" with invoice positions, so both read a missing unit the same way.
MaterialItem MaterialItem::fromRow(const QJsonObject& row) {
    return MaterialItem{
        .id = rows::requireString(row, "id"_L1),
        .name = rows::optString(row, "name"_L1),
        .unit = unitOf(row),
        .unitPrice = numberOr(row.value("unit_price"_L1), 0),
    };
}
