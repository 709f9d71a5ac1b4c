/*
 * Chooses the employee store for the current backend and derives two values from it: the live
 * employee list and the names of the active employees. Each provider watches the one before it, so
 * a new backend choice replaces the store, then the stream, then the names.
 */
#include "features/employees/data/providers.h"

#include "features/employees/data/local_employees_repository.h"
#include "features/employees/data/supabase_employees_repository.h"

const state::Provider<std::shared_ptr<EmployeesRepository>> employeesRepositoryProvider =
    state::provider<std::shared_ptr<EmployeesRepository>>(
        "employeesRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<EmployeesRepository> {
            std::shared_ptr<EmployeesRepository> repo;
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseEmployeesRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalEmployeesRepository>();
            // The callback holds its own shared pointer, so the repository still exists when
            // dispose runs.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

const state::StreamProvider<QList<Employee>> employeesStreamProvider =
    state::streamProvider<QList<Employee>>(
        "employeesStreamProvider", [](state::Ref& ref) { return ref.watch(employeesRepositoryProvider)->watchEmployees(); },
        state::keepAlive);

const state::Provider<QStringList> employeeNameSuggestionsProvider =
    state::provider<QStringList>(
        "employeeNameSuggestionsProvider", [](state::Ref& ref) {
            QStringList names;
            // Until a list has arrived the loop runs over an empty one, giving no names.
            for (const Employee& e : ref.watch(employeesStreamProvider).valueOr({}))
                if (e.isActive) names.append(e.name);
            return names;
        });
