/*
 * Keeps the customers in an in-memory table that starts with the demo customers. Saves and
 * removals go to that table, and watchAll() derives its sorted lists from the table's own stream,
 * so the table's order is never changed by sorting.
 */
#include "features/customers/data/local_customers_repository.h"

#include "core/data/deletes.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

QList<Customer> LocalCustomersRepository::demoCustomers() {
    return {
        Customer{.id = u"customer-1"_s,
                 .kind = CustomerKind::organisation,
                 .firstName = u"Ilvie"_s,
                 .lastName = u"Venmoor"_s,
                 .firmName = u"Hausverwaltung Venmoor GmbH"_s,
                 .email = u"office@venmoor-hv.at"_s,
                 .phone = u"+43 664 2817 553"_s,
                 .street = u"Mariahilfer Straße 112"_s,
                 .postalCode = u"1070"_s,
                 .city = u"Wien"_s,
                 .country = u"Österreich"_s,
                 .vatId = u"ATU48219375"_s},
        Customer{.id = u"customer-2"_s,
                 .kind = CustomerKind::organisation,
                 .firstName = u"Selvar"_s,
                 .lastName = u"Quarnet"_s,
                 .email = u"selvar.quarnet@mail.example"_s,
                 .street = u"Birkenweg 7"_s,
                 .postalCode = u"70173"_s,
                 .city = u"Stuttgart"_s},
    };
}

LocalCustomersRepository::LocalCustomersRepository() : table_(demoCustomers()) {}

async::Stream<QList<Customer>> LocalCustomersRepository::watchAll() {
    return table_.watch().map([](const QList<Customer>& customers) {
        QList<Customer> sorted = customers;
        // The sort is stable: customers with equal lower-cased names stay in table order. Code
        // units are compared, not language rules, so a name starting with "ä" comes after one
        // starting with "z".
        std::stable_sort(sorted.begin(), sorted.end(), [](const Customer& a, const Customer& b) {
            return a.displayName().toLower() < b.displayName().toLower();
        });
        return sorted;
    });
}

QCoro::Task<Customer> LocalCustomersRepository::save(Customer customer) {
    const QString id = customer.id;
    // Matching is by id alone, so a customer with a known id replaces the whole stored entry.
    table_.upsert([&id](const Customer& c) { return c.id == id; }, customer);
    co_return customer;
}

QCoro::Task<void> LocalCustomersRepository::remove(QString id) {
    // The result of the removal passes through requireDeleted before the task ends.
    requireDeleted(table_.remove([&id](const Customer& c) { return c.id == id; }));
    co_return;
}

void LocalCustomersRepository::dispose() { table_.dispose(); }
