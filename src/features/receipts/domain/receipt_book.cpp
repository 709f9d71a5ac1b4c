/*
 * Filters and sorts receipts for display and adds up their amounts, leaving the given lists
 * unchanged.
 */
#include "features/receipts/domain/receipt_book.h"

#include <algorithm>

QList<Receipt> receiptsInView(const QList<Receipt>& receipts, Period period, const QString& search, QDate today) {
    const QString query = search.trimmed().toLower();
    QList<Receipt> kept;
    for (const Receipt& r : receipts) {
        if (!contains(period, r.date, today)) continue;
        // The blank keeps the two texts apart: "Farbe" from "Baumarkt" is found by "farbe bau" but
        // not by "farbebau". An empty search keeps everything in the period.
        if (!query.isEmpty() && !(r.title + QLatin1Char(' ') + r.supplier).toLower().contains(query)) continue;
        kept.append(r);
    }
    // Stable, so receipts of the same day keep the order they came in.
    std::stable_sort(kept.begin(), kept.end(), [](const Receipt& a, const Receipt& b) { return a.date > b.date; });
    return kept;
}

ReceiptSums receiptSums(const QList<Receipt>& receipts) {
    ReceiptSums sums;
    for (const Receipt& r : receipts) (r.kind == ReceiptKind::income ? sums.income : sums.expenses) += r.gross;
    return sums;
}
