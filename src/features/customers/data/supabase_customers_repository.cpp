/*
 * Reads and writes customers in the hosted table, turning rows into Customer values and back with
 * fromRow() and toRow(). The Supabase client is shared, and the coroutines and the watch query
 * hold their own pointer to it, so they don't rely on the repository staying alive.
 */
#include "features/customers/data/supabase_customers_repository.h"

#include "core/data/deletes.h"
#include "core/data/watch_query.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString customersTable = u"customers"_s;

QCoro::Task<QList<Customer>> fetchCustomers(std::shared_ptr<backend::SupabaseClient> client) {
    auto request =
        client->from(customersTable).select().order(u"display_name"_s, {.ascending = false, .nullsFirst = false}).rows();
    const QJsonArray rows = co_await std::move(request);
    QList<Customer> customers;
    customers.reserve(rows.size());
    // fromRow() throws for a row without an id, so one such row fails the whole fetch and no
    // partial list is returned.
    for (const QJsonValue& row : rows) customers.append(Customer::fromRow(row.toObject()));
    co_return customers;
}

}  // namespace

SupabaseCustomersRepository::SupabaseCustomersRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<Customer>> SupabaseCustomersRepository::watchAll() {
    auto client = client_;
    // The query captures the client and not `this`, so it can run again after the repository is
    // gone.
    return watchQuery<QList<Customer>>(client, [client] { return fetchCustomers(client); }, {customersTable});
}

QCoro::Task<Customer> SupabaseCustomersRepository::save(Customer customer) {
    // A local copy, because `this` may be destroyed while the request is awaited.
    auto client = client_;
    auto request = client->from(customersTable).upsert(customer.toRow()).execute();
    co_await std::move(request);
    co_return customer;
}

QCoro::Task<void> SupabaseCustomersRepository::remove(QString id) {
    // Not a coroutine itself: the task of deleteById is handed straight to the caller, errors
    // included.
    return deleteById(client_, customersTable, std::move(id));
}
