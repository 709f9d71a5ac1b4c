#pragma once

#include "core/data/attachment.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Whether money came in or went out.
enum class ReceiptKind { income, expense };

// The stored text of a kind ("income", "expense").
QString kindName(ReceiptKind kind);
// Exactly "income" is income; any other text, and none, is an expense.
ReceiptKind kindFromName(const QString& name);

// A voucher of money that came in or went out, with photos of the paper.
// No value equality: lookups compare ids.
struct Receipt {
    QString id;
    ReceiptKind kind = ReceiptKind::expense;
    QString title;
    QString supplier;
    QDate date;
    double gross = 0;     // euros, as entered
    double vatRate = 20;  // percent
    QString note;
    QList<Attachment> photos;  // captions always empty
    QString authorName;        // "" until the first save stamps it

    struct Patch {
        std::optional<ReceiptKind> kind;
        std::optional<QString> title;
        std::optional<QString> supplier;
        std::optional<QDate> date;
        std::optional<double> gross;
        std::optional<double> vatRate;
        std::optional<QString> note;
        std::optional<QList<Attachment>> photos;
    };
    // The id and the author are never changed by a copy.
    Receipt copyWith(const Patch& patch) const;

    // Throws std::invalid_argument when the gross or the VAT rate is NaN or
    // infinite: such a value is no amount and must never be stored.
    void requireFiniteAmounts() const;

    // Reads a `receipts` row with its embedded `receipt_photos`. `photoUrls`
    // maps storage paths to signed URLs. Throws rows::RowFormatError without
    // an id or a readable `receipt_date`; every other column falls back.
    static Receipt fromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls = {});
    // The stored `receipts` row: title and supplier trimmed, the note as is.
    QJsonObject toRow() const;
};
