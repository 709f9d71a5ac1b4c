#pragma once

#include "core/data/backend.h"
#include "features/employees/data/employees_repository.h"
#include "state/providers.h"

#include <QStringList>

#include <memory>

// The firm's employee store of the current backend choice. Disposed with the
// provider; rebuilt only when the backend choice changes.
extern const state::Provider<std::shared_ptr<EmployeesRepository>> employeesRepositoryProvider;

// The firm's employees.
extern const state::StreamProvider<QList<Employee>> employeesStreamProvider;

// The names of the active employees, in list order; empty while the list
// loads or failed without an earlier list.
extern const state::Provider<QStringList> employeeNameSuggestionsProvider;
