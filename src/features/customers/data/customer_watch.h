#pragma once

#include "async/subscription.h"
#include "features/customers/domain/customer.h"
#include "state/container.h"

#include <functional>
#include <optional>

// Follows the customer of a document as the customer list changes: the
// customer of the id last given (none without an id or when the list has no
// such customer). A new id drops the old customer and follows the new one.
class CustomerWatch {
public:
    using OnChange = std::function<void(const std::optional<Customer>&)>;

    CustomerWatch(state::ProviderContainer& container, OnChange onChange);

    // Starts following `id`; nothing happens when it is the id followed.
    void follow(const std::optional<QString>& id);
    const std::optional<Customer>& customer() const { return customer_; }

private:
    state::ProviderContainer& container_;
    OnChange onChange_;
    std::optional<std::optional<QString>> followed_;
    std::optional<Customer> customer_;
    async::Subscription subscription_;
};
