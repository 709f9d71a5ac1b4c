#pragma once

#include "features/print/domain/document_design.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Where an invoice stands. Stored by the value's name.
enum class InvoiceStatus { draft, sent, paid, cancelled };

QString invoiceStatusName(InvoiceStatus status);
// "sent", "paid" and "cancelled" are theirs; any other text, or none, is a draft.
InvoiceStatus invoiceStatusFromName(const std::optional<QString>& name);

// One line of an invoice. Amounts in euros; rates and discounts in percent.
struct InvoicePosition {
    QString id;
    QString description;
    double quantity = 1;
    QString unit = QStringLiteral("Stk");
    double unitPrice = 0;  // net, per unit
    double vatRate = 20;
    double discountPercent = 0;

    bool operator==(const InvoicePosition&) const = default;

    struct Patch {
        std::optional<QString> description;
        std::optional<double> quantity;
        std::optional<QString> unit;
        std::optional<double> unitPrice;
        std::optional<double> vatRate;
        std::optional<double> discountPercent;
    };
    // The id is never changed by a copy.
    InvoicePosition copyWith(const Patch& patch) const;

    // Quantity times unit price, rounded to cents.
    double gross0() const;
    // gross0() times the discount percent, divided by 100, rounded to cents.
    double discount() const;
    // gross0() minus discount(), rounded to cents.
    double lineNet() const;

    // Reads an embedded `invoice_positions` row (its `position` is read by
    // the caller for sorting). Numbers fall back to their defaults when
    // missing or unreadable. Throws rows::RowFormatError without an id.
    static InvoicePosition fromRow(const QJsonObject& row);
    // The stored row of the position at `position` of invoice `invoiceId`.
    QJsonObject toRow(const QString& invoiceId, int position) const;
};

// A VAT rate and the VAT charged at it.
struct VatAmount {
    double rate = 0;
    double amount = 0;

    bool operator==(const VatAmount&) const = default;
};

// An invoice with its lines. Every figure comes from the getters below,
// recomputed from the positions on every call; screens and documents never
// round on their own. No value equality.
struct Invoice {
    QString id;
    QString number;
    std::optional<QString> customerId;
    QString customerName;  // read from the joined customer; never written
    InvoiceStatus status = InvoiceStatus::draft;
    QDate date;
    std::optional<QDate> dueDate;  // none: the payment term decides
    bool isSmallBusiness = false;  // no VAT is charged
    QString headerText;
    QString footerText;
    QString note;
    QList<InvoicePosition> positions;
    QString authorName;
    QString reference;
    std::optional<QDate> serviceFrom;
    std::optional<QDate> serviceTo;
    int paymentDays = 14;
    double discountPercent = 0;  // of the whole invoice
    std::optional<QDate> paidAt;
    DocumentDesign design;

    struct Patch {
        bool clearCustomer = false;  // wins over customerId and customerName
        std::optional<QString> customerId;
        std::optional<QString> customerName;
        std::optional<QDate> date;
        std::optional<DocumentDesign> design;
        std::optional<double> discountPercent;
        std::optional<QDate> dueDate;
        std::optional<QString> footerText;
        std::optional<QString> headerText;
        std::optional<bool> isSmallBusiness;
        std::optional<QString> number;
        std::optional<QDate> paidAt;
        std::optional<int> paymentDays;
        std::optional<QList<InvoicePosition>> positions;
        std::optional<QString> reference;
        std::optional<QDate> serviceFrom;
        std::optional<QDate> serviceTo;
        std::optional<InvoiceStatus> status;
    };
    // id, note and authorName are kept; the optional dates can be set but
    // not cleared.
    Invoice copyWith(const Patch& patch) const;

    // The positions' line nets added in order, rounded once.
    double subtotal() const;
    // The document discount: subtotal() times discountPercent / 100, rounded.
    double discount() const;
    // subtotal() minus discount(), rounded.
    double net() const;
    // The VAT of all positions, each on its line net less its share of the
    // document discount, added unrounded and rounded once. 0 for a small business.
    double vatTotal() const;
    // The VAT per rate in the order the rates are first met, rounded after
    // every addition; rate 0 has no entry. Empty for a small business. May
    // differ from vatTotal() by a cent or so.
    QList<VatAmount> vatByRate() const;
    // net() plus vatTotal(), rounded.
    double gross() const;

    // The due date if set, else the date plus paymentDays calendar days.
    QDate effectiveDueDate() const;
    // Sent, and the due date's midnight lies before `now` (so an invoice is
    // overdue all day on its due date).
    bool isOverdue(const QDateTime& now = QDateTime::currentDateTime()) const;

    // Throws std::invalid_argument naming the first quantity, price, rate or
    // percentage that is NaN, infinite or beyond ±1e9.
    void requireUsableAmounts() const;

    // Reads an `invoices` row with embedded `customers(display_name)` and
    // `invoice_positions` (sorted by `position`). Throws rows::RowFormatError
    // when id or invoice_date is missing, or a column holds a value of the
    // wrong kind where it has no default (payment_days, is_small_business,
    // the dates).
    static Invoice fromRow(const QJsonObject& row);
    // The stored `invoices` row: number and reference trimmed, no customer
    // name, dates as "YYYY-MM-DD" or null.
    QJsonObject toRow() const;
};

// A material remembered from typed positions, offered as a suggestion.
struct MaterialItem {
    QString id;
    QString name;
    QString unit = QStringLiteral("Stk");
    double unitPrice = 0;

    bool operator==(const MaterialItem&) const = default;

    // Throws rows::RowFormatError without an id.
    static MaterialItem fromRow(const QJsonObject& row);
};

// A stored number column: a JSON number, or a text that reads as a finite
// number; `fallback` for anything else.
double numberOr(const QJsonValue& value, double fallback);

// Whether an amount may be stored: finite and within ±1e9.
bool isUsableAmount(double value);
