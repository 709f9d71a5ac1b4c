#pragma once

#include "core/data/in_memory_table.h"
#include "features/employees/data/employees_repository.h"

// The employees of the in-memory demo, listed by lower-cased name. Starts
// with three active demo employees; the first is the demo worker account's.
class LocalEmployeesRepository final : public EmployeesRepository {
public:
    LocalEmployeesRepository();

    async::Stream<QList<Employee>> watchEmployees() override;
    QCoro::Task<void> save(Employee employee) override;
    QCoro::Task<void> remove(QString id) override;
    QCoro::Task<void> ensureNames(QStringList names) override;
    QCoro::Task<Employee> ensureAccountEmployee(QString email, QString name,
                                                std::optional<QString> userId = std::nullopt) override;
    QCoro::Task<bool> hasAccountEmployee(QString userId, QString email) override;
    QCoro::Task<bool> sendInvitation(QString email, QString name, QString language) override;
    void dispose() override;

    QList<Employee> rows() const { return table_.rows(); }

private:
    InMemoryTable<Employee> table_;
};
