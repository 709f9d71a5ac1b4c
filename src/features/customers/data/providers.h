#pragma once

#include "core/data/backend.h"
#include "features/customers/data/customers_repository.h"
#include "state/providers.h"

#include <QHashFunctions>

#include <memory>
#include <optional>

// A customer id that may be absent, as a family key.
inline size_t qHash(const std::optional<QString>& id, size_t seed = 0) {
    return id ? qHash(*id, seed) : qHash(0, seed);
}

// The customers store of the chosen backend; disposed with the provider.
extern const state::Provider<std::shared_ptr<CustomersRepository>> customersRepositoryProvider;

// Every customer of the firm in view, live.
extern const state::StreamProvider<QList<Customer>> customersProvider;

// The customer with that id from the latest list (empty while none has
// arrived); none for no id or an unknown one. Follows every change of the list.
extern const state::ProviderFamily<std::optional<Customer>, std::optional<QString>> customerByIdProvider;
