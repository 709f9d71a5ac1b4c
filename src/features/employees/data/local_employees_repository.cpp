/*
 * Keeps the employees in an in-memory table and answers every request from it. Reads go through
 * one stream that sorts a copy of the rows, while the writes find rows by id, lower-cased name or
 * lower-cased e-mail and change the table directly. None of the coroutines here suspends, and a
 * QCoro task starts at once, so a change is already made when the call returns its task.
 */
#include "features/employees/data/local_employees_repository.h"

#include "core/data/deletes.h"
#include "core/utils/new_id.h"
#include "features/auth/data/demo_accounts.h"

#include <algorithm>

LocalEmployeesRepository::LocalEmployeesRepository()
    : table_(QList<Employee>{
          {.id = QStringLiteral("emp-telo"),
           .name = QStringLiteral("Telo Quarnet"),
           .email = QString::fromLatin1(demo_accounts::workerEmail),
           .hasAccount = true},
          {.id = QStringLiteral("emp-orvena"), .name = QStringLiteral("Orvena Kelmadi")},
          {.id = QStringLiteral("emp-ravin"), .name = QStringLiteral("Ravin Venmoor")},
      }) {}

async::Stream<QList<Employee>> LocalEmployeesRepository::watchEmployees() {
    // The table keeps its own order; only the copy handed to watchers is sorted. The sort is
    // stable, so names equal but for case stay in table order.
    return table_.watch().map([](const QList<Employee>& rows) {
        QList<Employee> sorted = rows;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Employee& a, const Employee& b) { return a.name.toLower() < b.name.toLower(); });
        return sorted;
    });
}

QCoro::Task<void> LocalEmployeesRepository::save(Employee employee) {
    // The id is copied first because employee is moved into the same call whose predicate compares
    // ids.
    const QString id = employee.id;
    table_.upsert([&](const Employee& e) { return e.id == id; }, std::move(employee));
    co_return;
}

QCoro::Task<void> LocalEmployeesRepository::remove(QString id) {
    requireDeleted(table_.remove([&](const Employee& e) { return e.id == id; }));
    co_return;
}

QCoro::Task<void> LocalEmployeesRepository::ensureNames(QStringList names) {
    for (const QString& given : names) {
        const QString name = given.trimmed();
        if (name.isEmpty()) continue;
        const QString lower = name.toLower();
        // Each new name is in the table before the next is checked, so "Ana" followed by " ana"
        // adds one employee, spelled "Ana".
        if (table_.find([&](const Employee& e) { return e.name.toLower() == lower; })) continue;
        table_.insert(Employee{.id = newId(), .name = name});
    }
    co_return;
}

QCoro::Task<Employee> LocalEmployeesRepository::ensureAccountEmployee(QString email, QString name,
                                                                      std::optional<QString> /*userId*/) {
    const QString key = email.trimmed().toLower();
    const QString trimmedName = name.trimmed();
    const QString lowerName = trimmedName.toLower();
    // A match by e-mail wins; the name is tried only when no row has that e-mail, so an employee
    // entered earlier by name gets the account instead of a second row.
    std::optional<Employee> found = table_.find([&](const Employee& e) { return e.email.toLower() == key; });
    if (!found) found = table_.find([&](const Employee& e) { return e.name.toLower() == lowerName; });
    const Employee base = found ? *found : Employee{.id = newId(), .name = trimmedName};
    // The copy keeps the id and isActive of the row found, while name and e-mail are overwritten.
    // Keeping the id makes the upsert below replace that row; a fresh id adds one.
    const Employee linked = base.copyWith({.name = trimmedName, .email = key, .hasAccount = true});
    table_.upsert([&](const Employee& e) { return e.id == linked.id; }, linked);
    co_return linked;
}

QCoro::Task<bool> LocalEmployeesRepository::hasAccountEmployee(QString /*userId*/, QString email) {
    // Employees here keep no account id: the account's e-mail tells.
    const QString key = email.trimmed().toLower();
    co_return table_.find([&](const Employee& e) { return e.hasAccount && e.email.toLower() == key; }).has_value();
}

// Nothing is sent from here; the caller is simply told that it worked.
QCoro::Task<bool> LocalEmployeesRepository::sendInvitation(QString, QString, QString) { co_return true; }

void LocalEmployeesRepository::dispose() { table_.dispose(); }
