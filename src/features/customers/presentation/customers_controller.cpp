#include "features/customers/presentation/customers_controller.h"

#include "features/customers/data/providers.h"

// Tasks are made in statements of their own and then awaited: temporaries
// inside a co_await expression are not safe with every compiler.

QCoro::Task<std::optional<Customer>> CustomersController::save(Customer customer) {
    auto task = guardValue<Customer>([this, customer]() -> QCoro::Task<Customer> {
        const auto repo = ref().read(customersRepositoryProvider);
        auto saving = repo->save(customer);
        Customer saved = co_await std::move(saving);
        co_return saved;
    });
    co_return co_await std::move(task);
}

QCoro::Task<bool> CustomersController::remove(QString id) {
    auto task = guard([this, id]() -> QCoro::Task<void> {
        const auto repo = ref().read(customersRepositoryProvider);
        auto removing = repo->remove(id);
        co_await std::move(removing);
    });
    co_return co_await std::move(task);
}

const state::NotifierProvider<CustomersController> customersControllerProvider =
    state::notifierProvider<CustomersController>("customersControllerProvider");
