/*
 * Keeps one subscription to customerByIdProvider, caches its latest value and passes it to the
 * callback.
 */
#include "features/customers/data/customer_watch.h"

#include "features/customers/data/providers.h"

CustomerWatch::CustomerWatch(state::ProviderContainer& container, OnChange onChange)
    : container_(container), onChange_(std::move(onChange)) {}

void CustomerWatch::follow(const std::optional<QString>& id) {
    // The outer optional is empty until the first call, so even a first follow(nullopt)
    // subscribes.
    if (followed_ && *followed_ == id) return;
    followed_ = id;
    customer_.reset();
    subscription_ = container_.listen(
        customerByIdProvider(id),
        [this](const std::optional<Customer>& customer) {
            customer_ = customer;
            if (onChange_) onChange_(customer_);
        },
        true);
}
