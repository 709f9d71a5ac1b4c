#pragma once

#include "backend/supabase_client.h"
#include "features/invoices/data/invoices_repository.h"

#include <memory>

// The invoices of the hosted backend: tables `invoices`, `invoice_positions`
// and `materials`.
class SupabaseInvoicesRepository final : public InvoicesRepository {
public:
    explicit SupabaseInvoicesRepository(std::shared_ptr<backend::SupabaseClient> client);

    // Newest invoice date first, invoices without one last.
    async::Stream<QList<Invoice>> watchAll() override;
    // The invoice row, then the current positions (upserted), then the
    // removal of the positions no longer listed; each awaited in turn.
    QCoro::Task<Invoice> save(Invoice invoice) override;
    QCoro::Task<QList<StoredInvoiceNumber>> numbersInUse() override;
    QCoro::Task<Invoice> saveEdited(Invoice invoice, Invoice loaded) override;
    QCoro::Task<void> saveStatus(QString id, InvoiceStatus status, std::optional<QDate> paidAt) override;
    // By name descending, materials without one last.
    async::Stream<QList<MaterialItem>> watchMaterials() override;
    // Looks the name up ignoring case (matched literally; the found name is
    // compared again here), then inserts. Every failure, several stored
    // matches among them, is logged as "material not remembered" under
    // "invoices" and swallowed.
    QCoro::Task<void> rememberMaterial(QString name, QString unit, double unitPrice) override;
    void dispose() override {}

private:
    std::shared_ptr<backend::SupabaseClient> client_;
};
