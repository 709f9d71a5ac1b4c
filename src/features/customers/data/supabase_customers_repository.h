#pragma once

#include "backend/supabase_client.h"
#include "features/customers/data/customers_repository.h"

#include <memory>

// The customers of the hosted backend: table `customers`.
class SupabaseCustomersRepository final : public CustomersRepository {
public:
    explicit SupabaseCustomersRepository(std::shared_ptr<backend::SupabaseClient> client);

    // Ordered by the service's `display_name`, descending, rows without one last.
    async::Stream<QList<Customer>> watchAll() override;
    // Stores the trimmed row; yields the customer given, untrimmed.
    QCoro::Task<Customer> save(Customer customer) override;
    QCoro::Task<void> remove(QString id) override;
    void dispose() override {}

private:
    std::shared_ptr<backend::SupabaseClient> client_;
};
