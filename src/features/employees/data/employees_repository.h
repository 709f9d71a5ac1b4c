#pragma once

#include "async/stream.h"
#include "features/employees/domain/employee.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

// The store of the firm's employees.
class EmployeesRepository {
public:
    virtual ~EmployeesRepository() = default;

    virtual async::Stream<QList<Employee>> watchEmployees() = 0;
    // Inserts, or replaces the employee with the same id.
    virtual QCoro::Task<void> save(Employee employee) = 0;
    virtual QCoro::Task<void> remove(QString id) = 0;
    // Makes sure every non-blank name (trimmed) has an employee.
    virtual QCoro::Task<void> ensureNames(QStringList names) = 0;
    // The employee linked to the sign-in account with this e-mail: an
    // existing one when found, otherwise a new one.
    virtual QCoro::Task<Employee> ensureAccountEmployee(QString email, QString name,
                                                        std::optional<QString> userId = std::nullopt) = 0;
    // Whether an employee is linked to this sign-in account already: by the
    // account's id where the store keeps it (hosted), else by an employee
    // with the account's e-mail that has an account.
    virtual QCoro::Task<bool> hasAccountEmployee(QString userId, QString email) = 0;
    // True when the invitation mail was accepted.
    virtual QCoro::Task<bool> sendInvitation(QString email, QString name, QString language) = 0;
    virtual void dispose() = 0;
};
