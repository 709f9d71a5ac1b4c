#pragma once

#include "async/stream.h"
#include "features/customers/domain/customer.h"

#include <QCoro/QCoroTask>
#include <QList>

// The firm's customers.
class CustomersRepository {
public:
    virtual ~CustomersRepository() = default;

    // Every customer: the current list at once, then a new list after every change.
    virtual async::Stream<QList<Customer>> watchAll() = 0;
    // Inserts the customer or replaces the one with its id; yields the customer given.
    virtual QCoro::Task<Customer> save(Customer customer) = 0;
    virtual QCoro::Task<void> remove(QString id) = 0;
    virtual void dispose() = 0;
};
