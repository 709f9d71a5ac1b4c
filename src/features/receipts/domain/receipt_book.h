#pragma once

#include "core/widgets/period.h"
#include "features/receipts/domain/receipt.h"

#include <QDate>
#include <QList>
#include <QString>

// The receipts a list shows: those dated in `period` as seen from `today`
// whose title, a blank and supplier contain the search text (trimmed, any
// letter case), newest date first.
QList<Receipt> receiptsInView(const QList<Receipt>& receipts, Period period, const QString& search, QDate today);

// The sums of a list of receipts, unrounded.
struct ReceiptSums {
    double expenses = 0;  // the gross amounts of the expenses, added in list order
    double income = 0;    // the gross amounts of the income, likewise
    double balance() const { return income - expenses; }
};
ReceiptSums receiptSums(const QList<Receipt>& receipts);
