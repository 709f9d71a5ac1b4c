#pragma once

#include "core/utils/guarded_controller.h"
#include "features/customers/domain/customer.h"
#include "state/providers.h"

#include <QString>

#include <optional>

// Every write of customers goes through here, as guarded runs over the
// current customers store (read when the run starts).
class CustomersController : public GuardedController {
public:
    // The saved customer, or none when the save failed.
    QCoro::Task<std::optional<Customer>> save(Customer customer);
    // True when the customer was deleted without error.
    QCoro::Task<bool> remove(QString id);
};

extern const state::NotifierProvider<CustomersController> customersControllerProvider;
