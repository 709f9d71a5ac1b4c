#pragma once

#include "core/data/backend.h"
#include "features/employees/data/employees_repository.h"
#include "features/employees/data/local_employees_repository.h"
#include "features/employees/data/supabase_employees_repository.h"
#include "state/providers.h"

#include <QStringList>

#include <memory>

// The firm's employee store of the current backend choice. Disposed with the
// provider; rebuilt only when the backend choice changes.
inline const auto employeesRepositoryProvider = state::provider<std::shared_ptr<EmployeesRepository>>(
    "employeesRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<EmployeesRepository> {
        std::shared_ptr<EmployeesRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseEmployeesRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalEmployeesRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

// The firm's employees.
inline const auto employeesStreamProvider = state::streamProvider<QList<Employee>>(
    "employeesStreamProvider", [](state::Ref& ref) { return ref.watch(employeesRepositoryProvider)->watchEmployees(); },
    state::keepAlive);

// The names of the active employees, in list order; empty while the list
// loads or failed without an earlier list.
inline const auto employeeNameSuggestionsProvider = state::provider<QStringList>(
    "employeeNameSuggestionsProvider", [](state::Ref& ref) {
        QStringList names;
        for (const Employee& e : ref.watch(employeesStreamProvider).valueOr({}))
            if (e.isActive) names.append(e.name);
        return names;
    });
