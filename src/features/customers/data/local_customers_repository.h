#pragma once

#include "core/data/in_memory_table.h"
#include "features/customers/data/customers_repository.h"

// The customers of the in-memory backend, seeded with two demo customers.
class LocalCustomersRepository final : public CustomersRepository {
public:
    LocalCustomersRepository();

    // Sorted by display name, lower-cased, compared code unit by code unit.
    async::Stream<QList<Customer>> watchAll() override;
    QCoro::Task<Customer> save(Customer customer) override;
    QCoro::Task<void> remove(QString id) override;
    void dispose() override;

    static QList<Customer> demoCustomers();

private:
    InMemoryTable<Customer> table_;
};
