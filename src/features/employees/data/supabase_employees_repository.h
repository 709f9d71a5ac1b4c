#pragma once

#include "backend/supabase_client.h"
#include "features/employees/data/employees_repository.h"

#include <memory>

// The firm's employees in the hosted table `employees` (the service files
// new rows under the signed-in account's firm and shows only that firm's),
// and invitations through the server function `send-invite`.
class SupabaseEmployeesRepository final : public EmployeesRepository {
public:
    explicit SupabaseEmployeesRepository(std::shared_ptr<backend::SupabaseClient> client);

    // By name, descending, rows without a name last.
    async::Stream<QList<Employee>> watchEmployees() override;
    QCoro::Task<void> save(Employee employee) override;
    QCoro::Task<void> remove(QString id) override;
    QCoro::Task<void> ensureNames(QStringList names) override;
    QCoro::Task<Employee> ensureAccountEmployee(QString email, QString name,
                                                std::optional<QString> userId = std::nullopt) override;
    QCoro::Task<bool> hasAccountEmployee(QString userId, QString email) override;
    QCoro::Task<bool> sendInvitation(QString email, QString name, QString language) override;
    void dispose() override {}

private:
    std::shared_ptr<backend::SupabaseClient> client_;
};
