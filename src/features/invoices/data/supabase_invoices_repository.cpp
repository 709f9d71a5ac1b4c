/*
 * Reads and writes invoices, their positions and the materials as rows of the hosted database.
 * Reading goes through the watch methods, which rerun a whole fetch for the tables they name and
 * turn the JSON rows into domain objects. Writing an invoice takes two awaited steps, the invoice
 * row and then its positions, with no transaction around them. The coroutines take what they need
 * from the repository before their first await, so they do not touch it after being suspended.
 */
#include "features/invoices/data/supabase_invoices_repository.h"

#include "backend/query_builder.h"
#include "core/data/edited_children.h"
#include "core/data/row_fields.h"
#include "core/data/storage_sync.h"
#include "core/data/watch_query.h"
#include "log/developer_log.h"

#include <QJsonArray>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString invoicesTable = u"invoices"_s;
const QString positionsTable = u"invoice_positions"_s;
const QString materialsTable = u"materials"_s;
const QString logName = u"invoices"_s;

// Fetches the customer's name and the positions nested in each invoice row, in one request. The
// names have to match the keys Invoice::fromRow() and InvoicePosition::fromRow() read: a column
// dropped here would often go unnoticed and read as its default, for example 14 for payment_days.
const QString selectColumns =
    u"id,number,customer_id,status,invoice_date,due_date,is_small_business,header_text,footer_text,note,"
    u"created_by_name,reference,service_from,service_to,payment_days,discount_percent,paid_at,design,"
    u"customers(display_name),"
    u"invoice_positions(id,position,description,quantity,unit,unit_price,vat_rate,discount_percent)"_s;

// The client is taken by value, so the coroutine's frame keeps it alive across the await. A single
// row that Invoice::fromRow() rejects, such as one whose is_small_business is not a boolean, fails
// the whole fetch.
QCoro::Task<QList<Invoice>> fetchInvoices(std::shared_ptr<backend::SupabaseClient> client) {
    auto request = client->from(invoicesTable)
                       .select(selectColumns)
                       .order(u"invoice_date"_s, {.ascending = false, .nullsFirst = false})
                       .rows();
    const QJsonArray rows = co_await std::move(request);
    QList<Invoice> invoices;
    invoices.reserve(rows.size());
    for (const QJsonValue& row : rows) invoices.append(Invoice::fromRow(row.toObject()));
    co_return invoices;
}

// Lenient about the optional columns: a material without a unit reads as "Stk" and one without a
// price as 0.
QCoro::Task<QList<MaterialItem>> fetchMaterials(std::shared_ptr<backend::SupabaseClient> client) {
    auto request = client->from(materialsTable)
                       .select(u"*"_s)
                       .order(u"name"_s, {.ascending = false, .nullsFirst = false})
                       .rows();
    const QJsonArray rows = co_await std::move(request);
    QList<MaterialItem> materials;
    materials.reserve(rows.size());
    for (const QJsonValue& row : rows) materials.append(MaterialItem::fromRow(row.toObject()));
    co_return materials;
}

}  // namespace

SupabaseInvoicesRepository::SupabaseInvoicesRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<Invoice>> SupabaseInvoicesRepository::watchAll() {
    // The fetch lambda captures this copy rather than the repository, so a running stream does not
    // depend on the repository's lifetime.
    auto client = client_;
    // Both tables are named because a change to a position alone does not touch the invoice's row,
    // yet has to bring a new list.
    return watchQuery<QList<Invoice>>(client, [client] { return fetchInvoices(client); },
                                      {invoicesTable, positionsTable});
}

// If the second step fails, the invoice row is already written and the error reaches the caller.
// Saving the same invoice again is fine, since both steps upsert by id.
QCoro::Task<Invoice> SupabaseInvoicesRepository::save(Invoice invoice) {
    invoice.requireUsableAmounts();
    auto client = client_;
    const QJsonObject row = invoice.toRow();
    auto upsertInvoice = client->from(invoicesTable).upsert(row).execute();
    co_await std::move(upsertInvoice);

    // The current positions first, then the ones no longer listed: a failure
    // in between never leaves the invoice without its lines.
    QJsonArray positionRows;
    // The index becomes the stored position, starting at 0; Invoice::fromRow() sorts by it, so the
    // order of the list survives the round trip.
    for (qsizetype i = 0; i < invoice.positions.size(); ++i)
        positionRows.append(invoice.positions[i].toRow(invoice.id, static_cast<int>(i)));
    auto positions = replaceChildRows(client, positionsTable, u"invoice_id"_s, invoice.id, positionRows);
    co_await std::move(positions);
    co_return invoice;
}

QCoro::Task<QList<StoredInvoiceNumber>> SupabaseInvoicesRepository::numbersInUse() {
    auto request = client_->from(invoicesTable).select(u"id,number"_s).rows();
    const QJsonArray rows = co_await std::move(request);
    QList<StoredInvoiceNumber> numbers;
    numbers.reserve(rows.size());
    for (const QJsonValue& row : rows)
        numbers.append({row[u"id"_s].toString(), row[u"number"_s].toString()});
    co_return numbers;
}

QCoro::Task<Invoice> SupabaseInvoicesRepository::saveEdited(Invoice invoice, Invoice loaded) {
    invoice.requireUsableAmounts();
    auto client = client_;
    // Status and paid date are the invoice page's: an editor left open while
    // the invoice was sent or paid must not take that back.
    QJsonObject row = invoice.toRow();
    // A column absent from an upsert stays as it is in the stored row, so taking the keys out is
    // enough.
    row.remove(u"status"_s);
    row.remove(u"paid_at"_s);
    auto upsertInvoice = client->from(invoicesTable).upsert(row).execute();
    co_await std::move(upsertInvoice);

    QJsonArray positionRows;
    for (qsizetype i = 0; i < invoice.positions.size(); ++i)
        positionRows.append(invoice.positions[i].toRow(invoice.id, static_cast<int>(i)));
    // Only what this editor removed is deleted. With a, b and c loaded and a, c and d listed, the
    // result is b alone; a position e added elsewhere meanwhile is in neither list and stays.
    const QStringList removed =
        removedChildIds(loaded.positions, invoice.positions, [](const InvoicePosition& p) { return p.id; });
    auto positions = replaceChildRows(client, positionsTable, u"invoice_id"_s, invoice.id, positionRows, removed);
    co_await std::move(positions);
    co_return invoice;
}

QCoro::Task<void> SupabaseInvoicesRepository::saveStatus(QString id, InvoiceStatus status,
                                                         std::optional<QDate> paidAt) {
    auto client = client_;
    // Just these columns are sent, so a change to other columns made at the same time is not
    // overwritten. Without a paid date the stored one remains.
    QJsonObject change{{u"status"_s, invoiceStatusName(status)}};
    if (paidAt) change.insert(u"paid_at"_s, rows::dateText(*paidAt));
    // The changed row comes back: a change of no row is a failure.
    auto update = client->from(invoicesTable).update(change).eq(u"id"_s, id).select(u"id"_s).single();
    co_await std::move(update);
}

async::Stream<QList<MaterialItem>> SupabaseInvoicesRepository::watchMaterials() {
    auto client = client_;
    return watchQuery<QList<MaterialItem>>(client, [client] { return fetchMaterials(client); }, {materialsTable});
}

QCoro::Task<void> SupabaseInvoicesRepository::rememberMaterial(QString name, QString unit, double unitPrice) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return;
    auto client = client_;
    try {
        // Inside the try, so an unusable price is logged like a failed request and does not reach
        // the caller.
        if (!isUsableAmount(unitPrice)) throw std::invalid_argument("the unit price is not a usable number");
        auto lookup = client->from(materialsTable)
                          .select(u"id,name"_s)
                          .ilike(u"name"_s, backend::QueryBuilder::likeLiteral(trimmed))
                          .maybeSingle();
        const std::optional<QJsonObject> found = co_await std::move(lookup);
        // The pattern is meant to match the name only; the name found is
        // checked here as well, so a pattern sign the service still reads as
        // a wildcard never hides a new material.
        if (found && found->value("name"_L1).toString().compare(trimmed, Qt::CaseInsensitive) == 0) co_return;
        // The id is left to the database, and the name is stored trimmed but in the letter case it
        // was typed in.
        const QJsonObject material{{u"name"_s, trimmed}, {u"unit"_s, unit}, {u"unit_price"_s, unitPrice}};
        auto insert = client->from(materialsTable).insert(material).execute();
        co_await std::move(insert);
    } catch (...) {
        devlog::write(u"material not remembered"_s, logName, std::current_exception());
    }
}
