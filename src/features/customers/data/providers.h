#pragma once

#include "core/data/backend.h"
#include "features/customers/data/customers_repository.h"
#include "features/customers/data/local_customers_repository.h"
#include "features/customers/data/supabase_customers_repository.h"
#include "state/providers.h"

#include <QHashFunctions>

#include <memory>
#include <optional>

// A customer id that may be absent, as a family key.
inline size_t qHash(const std::optional<QString>& id, size_t seed = 0) {
    return id ? qHash(*id, seed) : qHash(0, seed);
}

// The customers store of the chosen backend; disposed with the provider.
inline const auto customersRepositoryProvider = state::provider<std::shared_ptr<CustomersRepository>>(
    "customersRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<CustomersRepository> {
        std::shared_ptr<CustomersRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseCustomersRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalCustomersRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

// Every customer of the firm in view, live.
inline const auto customersProvider = state::streamProvider<QList<Customer>>(
    "customersProvider", [](state::Ref& ref) { return ref.watch(customersRepositoryProvider)->watchAll(); });

// The customer with that id from the latest list (empty while none has
// arrived); none for no id or an unknown one. Follows every change of the list.
inline const auto customerByIdProvider = state::providerFamily<std::optional<Customer>, std::optional<QString>>(
    "customerByIdProvider", [](state::Ref& ref, const std::optional<QString>& id) -> std::optional<Customer> {
        if (!id) return std::nullopt;
        for (const Customer& customer : ref.watch(customersProvider).valueOr({}))
            if (customer.id == *id) return customer;
        return std::nullopt;
    });
