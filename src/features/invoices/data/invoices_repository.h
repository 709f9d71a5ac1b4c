#pragma once

#include "async/stream.h"
#include "features/invoices/domain/invoice.h"

#include <QCoro/QCoroTask>
#include <QList>

// The number an invoice of the firm carries, as stored.
struct StoredInvoiceNumber {
    QString invoiceId;
    QString number;
};

// The firm's invoices with their positions, and the materials remembered
// from typed positions. Invoices are never deleted.
class InvoicesRepository {
public:
    virtual ~InvoicesRepository() = default;

    // Every invoice with its positions in order: the current list, then a
    // new list after every change. The order is the backend's.
    virtual async::Stream<QList<Invoice>> watchAll() = 0;
    // Inserts the invoice or replaces the one with its id, with all its
    // positions, and yields the invoice given. Throws std::invalid_argument,
    // before storing anything, when an amount, rate or percentage is not a
    // usable number (Invoice::requireUsableAmounts).
    virtual QCoro::Task<Invoice> save(Invoice invoice) = 0;
    // The number of every stored invoice of the firm, read from the store
    // now (not from a list that may be behind).
    virtual QCoro::Task<QList<StoredInvoiceNumber>> numbersInUse() = 0;
    // Stores what an editor changed of the stored invoice it loaded
    // (`loaded`): every column but the status and the paid date, which the
    // editor never shows; the positions it lists; and deletes only the
    // positions of `loaded` it no longer lists, so positions added elsewhere
    // meanwhile stay. Yields the invoice given. Throws like save().
    virtual QCoro::Task<Invoice> saveEdited(Invoice invoice, Invoice loaded) = 0;
    // Writes only the status of the invoice `id`, and the paid date when one
    // is given. Throws when no stored invoice has that id.
    virtual QCoro::Task<void> saveStatus(QString id, InvoiceStatus status, std::optional<QDate> paidAt) = 0;
    // The remembered materials in name order, live.
    virtual async::Stream<QList<MaterialItem>> watchMaterials() = 0;
    // Remembers a material under the trimmed name unless one of that name,
    // in any case of letters, is stored already. A blank name does nothing.
    // Never fails.
    virtual QCoro::Task<void> rememberMaterial(QString name, QString unit, double unitPrice) = 0;
    virtual void dispose() = 0;
};
