/*
 * Keeps the invoices and the remembered materials in two in-memory tables that start out with demo
 * data. The watch methods hand out the tables' live streams, while the writing methods look a row
 * up, change a copy and put it back by id. None of the coroutines awaits anything, so each runs
 * through in one go and, on one thread, no other write falls between its lookup and its store.
 * Invoices are checked for usable amounts before the table is touched. dispose() ends both tables
 * and belongs at the very end.
 */
#include "features/invoices/data/local_invoices_repository.h"

#include "core/data/edited_children.h"
#include "log/developer_log.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

QDate referenceDate() {
    // A function-local static is set on the first call only, so a store made after midnight, or in
    // the next month, still seeds the same month as the first one did.
    static const QDate date = QDate::currentDate();
    return date;
}

qint64 nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The days 6 and 20 exist in every month, so both dates are valid for whatever month is given, and
// they lie the 14 days apart that the footer text names. Before discounts the lines come to 240 ×
// 18.5 = 4440 and 1 × 850.
QList<Invoice> LocalInvoicesRepository::demoInvoices(QDate today) {
    return {
        Invoice{
            .id = u"invoice-1"_s,
            .number = QString::number(today.year()) + u"-0001"_s,
            .customerId = u"customer-1"_s,
            .customerName = u"Hausverwaltung Venmoor GmbH"_s,
            .status = InvoiceStatus::sent,
            .date = QDate(today.year(), today.month(), 6),
            .dueDate = QDate(today.year(), today.month(), 20),
            .headerText = u"Für die Arbeiten im August danken wir Ihnen."_s,
            .footerText = u"Zahlbar innerhalb von 14 Tagen ohne Abzug."_s,
            .positions =
                {
                    InvoicePosition{.id = u"ipos-1"_s,
                                    .description = u"Fassade streichen, zwei Anstriche"_s,
                                    .quantity = 240,
                                    .unit = u"m²"_s,
                                    .unitPrice = 18.5,
                                    .vatRate = 20},
                    InvoicePosition{.id = u"ipos-2"_s,
                                    .description = u"Gerüst auf- und abbauen"_s,
                                    .quantity = 1,
                                    .unit = u"pauschal"_s,
                                    .unitPrice = 850,
                                    .vatRate = 20},
                },
            .authorName = u"Admin"_s,
        },
    };
}

QList<MaterialItem> LocalInvoicesRepository::demoMaterials() {
    return {
        MaterialItem{.id = u"mat-1"_s, .name = u"Dispersionsfarbe weiß"_s, .unit = u"l"_s, .unitPrice = 4.2},
        MaterialItem{.id = u"mat-2"_s, .name = u"Fassade streichen"_s, .unit = u"m²"_s, .unitPrice = 18.5},
        MaterialItem{.id = u"mat-3"_s, .name = u"Gerüst auf- und abbauen"_s, .unit = u"pauschal"_s, .unitPrice = 850},
    };
}

LocalInvoicesRepository::LocalInvoicesRepository(std::optional<QDate> today)
    : invoices_(demoInvoices(today.value_or(referenceDate()))), materials_(demoMaterials()) {}

async::Stream<QList<Invoice>> LocalInvoicesRepository::watchAll() { return invoices_.watch(); }

QCoro::Task<Invoice> LocalInvoicesRepository::save(Invoice invoice) {
    // Has to come first: a rejected invoice then leaves the stored one as it was.
    invoice.requireUsableAmounts();
    const QString id = invoice.id;
    invoices_.upsert([&id](const Invoice& stored) { return stored.id == id; }, invoice);
    co_return invoice;
}

QCoro::Task<QList<StoredInvoiceNumber>> LocalInvoicesRepository::numbersInUse() {
    QList<StoredInvoiceNumber> numbers;
    for (const Invoice& invoice : invoices_.rows()) numbers.append({invoice.id, invoice.number});
    co_return numbers;
}

// Merges the editor's invoice into the row as it is stored now. If the editor loaded positions A
// and B and lists A and C, while D was added elsewhere, then A, C and D are kept and B goes. An id
// that is not stored yet is simply added as given.
QCoro::Task<Invoice> LocalInvoicesRepository::saveEdited(Invoice invoice, Invoice loaded) {
    invoice.requireUsableAmounts();
    const QString id = invoice.id;
    const auto byId = [&id](const Invoice& stored) { return stored.id == id; };
    Invoice toStore = invoice;
    if (const std::optional<Invoice> stored = invoices_.find(byId)) {
        // Status and paid date come from the stored row, because the editor's copy may be older
        // than a change made by saveStatus().
        toStore.status = stored->status;
        toStore.paidAt = stored->paidAt;
        toStore.positions = withChildrenAddedElsewhere(invoice.positions, loaded.positions, stored->positions,
                                                       [](const InvoicePosition& p) { return p.id; });
    }
    invoices_.upsert(byId, toStore);
    // The caller gets back its own invoice, not the merged row, so status, paid date and positions
    // added elsewhere have to be read from watchAll().
    co_return invoice;
}

QCoro::Task<void> LocalInvoicesRepository::saveStatus(QString id, InvoiceStatus status, std::optional<QDate> paidAt) {
    const auto byId = [&id](const Invoice& stored) { return stored.id == id; };
    std::optional<Invoice> stored = invoices_.find(byId);
    // Without this check there would be no row to change; an unknown id is an error here, whereas
    // save() would add it.
    if (!stored) throw std::runtime_error("no stored invoice has this id");
    stored->status = status;
    // No date given means "leave it": a paid date stored earlier survives a later change of
    // status.
    if (paidAt) stored->paidAt = paidAt;
    invoices_.upsert(byId, *stored);
    co_return;
}

async::Stream<QList<MaterialItem>> LocalInvoicesRepository::watchMaterials() {
    return materials_.watch().map([](const QList<MaterialItem>& materials) {
        QList<std::pair<QString, MaterialItem>> keyed;
        keyed.reserve(materials.size());
        // Each name is lower-cased once here instead of in every comparison of the sort.
        for (const MaterialItem& m : materials) keyed.append({m.name.toLower(), m});
        // Stable, so names that differ only in case stay in storage order. Code units are
        // compared, not a language's alphabet: "öl" comes after "zement".
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<MaterialItem> sorted;
        sorted.reserve(keyed.size());
        for (auto& [key, m] : keyed) sorted.append(std::move(m));
        return sorted;
    });
}

QCoro::Task<void> LocalInvoicesRepository::rememberMaterial(QString name, QString unit, double unitPrice) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return;
    try {
        // Thrown inside the try on purpose: the handler below logs it, and the caller never sees a
        // failure.
        if (!isUsableAmount(unitPrice)) throw std::invalid_argument("the unit price is not a usable number");
        const QString key = trimmed.toLower();
        // A name already known keeps its stored unit and price; the new ones are dropped.
        if (materials_.find([&key](const MaterialItem& m) { return m.name.toLower() == key; })) co_return;
        materials_.insert(MaterialItem{.id = u"mat-"_s + QString::number(nowMicros()),
                                       .name = trimmed,
                                       .unit = unit,
                                       .unitPrice = unitPrice});
    } catch (...) {
        devlog::write(u"material not remembered"_s, u"invoices"_s, std::current_exception());
    }
}

void LocalInvoicesRepository::dispose() {
    invoices_.dispose();
    materials_.dispose();
}
