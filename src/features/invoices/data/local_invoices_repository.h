#pragma once

#include "core/data/in_memory_table.h"
#include "features/invoices/data/invoices_repository.h"

#include <QDate>

#include <optional>

// The invoices and materials of the in-memory backend, seeded with one demo
// invoice and three materials.
class LocalInvoicesRepository final : public InvoicesRepository {
public:
    // The demo invoice belongs to the month of `today`; by default that of a
    // reference date taken once per run, when the first store is made.
    explicit LocalInvoicesRepository(std::optional<QDate> today = std::nullopt);

    // In storage order: the seed first, new invoices appended, a replaced one in its place.
    async::Stream<QList<Invoice>> watchAll() override;
    QCoro::Task<Invoice> save(Invoice invoice) override;
    QCoro::Task<QList<StoredInvoiceNumber>> numbersInUse() override;
    QCoro::Task<Invoice> saveEdited(Invoice invoice, Invoice loaded) override;
    QCoro::Task<void> saveStatus(QString id, InvoiceStatus status, std::optional<QDate> paidAt) override;
    // By name lower-cased, compared code unit by code unit.
    async::Stream<QList<MaterialItem>> watchMaterials() override;
    // New materials get the id "mat-" and the current time in microseconds.
    // A unit price that is not a usable number is not remembered (logged).
    QCoro::Task<void> rememberMaterial(QString name, QString unit, double unitPrice) override;
    void dispose() override;

    static QList<Invoice> demoInvoices(QDate today);
    static QList<MaterialItem> demoMaterials();

private:
    InMemoryTable<Invoice> invoices_;
    InMemoryTable<MaterialItem> materials_;
};
