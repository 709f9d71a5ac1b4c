#pragma once

#include "core/utils/guarded_controller.h"
#include "features/employees/domain/employee.h"
#include "state/providers.h"

#include <QString>

#include <optional>

// Runs the writes of the employee list and its form. Each operation except
// invite is a guarded run over the current employee store and answers true
// when no error occurred.
class EmployeesController : public GuardedController {
public:
    // With an e-mail (trimmed, not empty): a worker account is created with
    // the password (empty when none), linked to an employee and invited; a
    // failed invitation does not fail the operation. Without one: a new
    // active employee without account.
    QCoro::Task<bool> addWorker(QString email, QString name, std::optional<QString> password);
    // Sends an invitation in the app's language; any failure answers false.
    // Leaves the state alone.
    QCoro::Task<bool> invite(QString email, QString name);
    QCoro::Task<bool> save(Employee employee);
    QCoro::Task<bool> remove(QString id);
    QCoro::Task<bool> setActive(Employee employee, bool active);
};

extern const state::NotifierProvider<EmployeesController> employeesControllerProvider;
