#pragma once

#include "core/data/attachment.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One priced line of a quote.
struct OfferPosition {
    QString id;
    QString title;
    QString description;
    double quantity = 1;
    QString unit = QStringLiteral("Stk");
    double unitPrice = 0;

    struct Patch {
        std::optional<QString> description;
        std::optional<double> quantity;
        std::optional<QString> title;
        std::optional<QString> unit;
        std::optional<double> unitPrice;
    };
    // The id is never changed by a copy.
    OfferPosition copyWith(const Patch& patch) const;

    // Quantity times unit price, rounded to cents.
    double lineAmount() const;

    // Reads an embedded `offer_positions` row (its `position` is read by the
    // caller for sorting). Throws rows::RowFormatError without id or title.
    static OfferPosition fromRow(const QJsonObject& row);
    // The stored row of the position at `position` of quote `offerId`.
    QJsonObject toRow(const QString& offerId, int position) const;
};

// A quote: priced positions for a customer or a property, with photos,
// filed under the year and month in which it was created. No value equality.
struct Offer {
    QString id;
    int year = 0;
    int month = 0;  // 1-12; year and month never change after creation
    QDate date;
    QString number;
    QString title;
    double price = 0;  // the stored amount; what total() falls back to
    QList<OfferPosition> positions;
    QList<Attachment> photos;  // captions always empty
    QString authorName;
    std::optional<QString> customerId;
    QString customerName;  // read from the joined customer; never written

    struct Patch {
        bool clearCustomer = false;  // wins over customerId and customerName
        std::optional<QString> customerId;
        std::optional<QString> customerName;
        std::optional<QDate> date;
        std::optional<QList<Attachment>> photos;
        std::optional<QList<OfferPosition>> positions;
        std::optional<QString> title;
    };
    Offer copyWith(const Patch& patch) const;

    // The sum of the positions' rounded line amounts, added in order and not
    // rounded again (0 and below included); the stored price only for a
    // quote without positions (or a sum that is no finite number).
    double total() const;

    // Throws std::invalid_argument naming the first amount (price, quantity
    // or unit price) that is NaN or infinite.
    void requireFiniteAmounts() const;

    // Reads an `offers` row with embedded `customers(display_name)`,
    // `offer_positions` and `offer_photos`. `photoUrls` maps storage paths to
    // signed URLs. Throws rows::RowFormatError when a required column is
    // missing or malformed.
    static Offer fromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls = {});
    // The stored `offers` row: number and title trimmed, price = total().
    QJsonObject toRow() const;
};
