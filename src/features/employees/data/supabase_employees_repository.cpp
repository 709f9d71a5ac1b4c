/*
 * Reads and writes employees as rows of the hosted table `employees`, with Employee::fromRow
 * turning rows into employees. The coroutines that await a request first copy the client pointer
 * into a local, so the client outlives a repository destroyed while a request is under way; after
 * an await they use locals and parameters, not members.
 */
#include "features/employees/data/supabase_employees_repository.h"

#include "core/data/deletes.h"
#include "core/data/watch_query.h"
#include "core/utils/new_id.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

SupabaseEmployeesRepository::SupabaseEmployeesRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<Employee>> SupabaseEmployeesRepository::watchEmployees() {
    // The query lambda captures the client, not this, so it can run again without relying on the
    // repository.
    auto client = client_;
    return watchQuery<QList<Employee>>(
        client_,
        [client]() -> QCoro::Task<QList<Employee>> {
            const backend::OrderOptions order{.ascending = false, .nullsFirst = false};
            const QJsonArray rows = co_await client->from(u"employees"_s).select().order(u"full_name"_s, order).rows();
            QList<Employee> employees;
            employees.reserve(rows.size());
            for (const QJsonValue& row : rows) employees.append(Employee::fromRow(row.toObject()));
            co_return employees;
        },
        {u"employees"_s});
}

QCoro::Task<void> SupabaseEmployeesRepository::save(Employee employee) {
    auto client = client_;
    // No user_id is sent, so a changed hasAccount is not written by this method. A missing e-mail
    // goes out as an empty string, not as null.
    const QJsonObject row{{u"id"_s, employee.id},
                          {u"full_name"_s, employee.name.trimmed()},
                          {u"email"_s, employee.email.trimmed()},
                          {u"is_active"_s, employee.isActive}};
    co_await client->from(u"employees"_s).upsert(row).execute();
}

QCoro::Task<void> SupabaseEmployeesRepository::remove(QString id) {
    return deleteById(client_, u"employees"_s, std::move(id));
}

// Works in three steps: clean the list, ask which names are stored, then send the rest in one
// request. For example " Ana ", "Ana" and "" leave just "Ana" to look up.
QCoro::Task<void> SupabaseEmployeesRepository::ensureNames(QStringList names) {
    auto client = client_;
    QStringList wanted;
    for (const QString& given : names) {
        const QString name = given.trimmed();
        if (!name.isEmpty() && !wanted.contains(name)) wanted.append(name);
    }
    // With no usable name there is nothing to ask the server.
    if (wanted.isEmpty()) co_return;
    const QJsonArray existing =
        co_await client->from(u"employees"_s).select(u"full_name"_s).in(u"full_name"_s, wanted).rows();
    QSet<QString> known;
    // Stored names are lower-cased here and the wanted ones in the loop below; both sides need the
    // same form for the set lookup to match.
    for (const QJsonValue& row : existing) known.insert(row.toObject().value(u"full_name").toString().toLower().trimmed());
    QJsonArray missing;
    for (const QString& name : wanted)
        if (!known.contains(name.toLower())) missing.append(QJsonObject{{u"id"_s, newId()}, {u"full_name"_s, name}});
    if (missing.isEmpty()) co_return;
    // A row that conflicts with a stored one is then skipped instead of overwriting it.
    const backend::UpsertOptions options{.ignoreDuplicates = true};
    co_await client->from(u"employees"_s).upsert(missing, options).execute();
}

QCoro::Task<Employee> SupabaseEmployeesRepository::ensureAccountEmployee(QString email, QString name,
                                                                         std::optional<QString> userId) {
    auto client = client_;
    const QString key = email.trimmed().toLower();
    const QJsonArray found = co_await client->from(u"employees"_s).select().eq(u"email"_s, key).limit(1).rows();
    // Reusing the stored id turns the upsert into an update of that row; a new id makes it an
    // insert.
    const QString id = found.isEmpty() ? newId() : found.first().toObject().value(u"id").toString();
    // The given user id comes first, then that of the signed-in user. With neither the column is
    // written as null, which fromRow reads as having no account.
    QJsonValue linkedUser = QJsonValue::Null;
    if (userId)
        linkedUser = *userId;
    else if (const auto user = client->auth().currentUser())
        linkedUser = user->id;
    const QJsonObject row{{u"id"_s, id}, {u"full_name"_s, name.trimmed()}, {u"email"_s, key}, {u"user_id"_s, linkedUser}};
    // The employee returned is built from the row the server sends back, so it includes columns
    // not sent here, such as is_active.
    const QJsonObject stored = co_await client->from(u"employees"_s).upsert(row).select().single();
    co_return Employee::fromRow(stored);
}

QCoro::Task<bool> SupabaseEmployeesRepository::hasAccountEmployee(QString userId, QString /*email*/) {
    auto client = client_;
    // One id is enough, as only the existence of a linked row matters.
    auto request = client->from(u"employees"_s).select(u"id"_s).eq(u"user_id"_s, userId).limit(1).rows();
    const QJsonArray linked = co_await std::move(request);
    co_return !linked.isEmpty();
}

QCoro::Task<bool> SupabaseEmployeesRepository::sendInvitation(QString email, QString name, QString language) {
    auto client = client_;
    const QJsonObject body{{u"email"_s, email.trimmed()}, {u"name"_s, name.trimmed()}, {u"language"_s, language}};
    const backend::FunctionResponse response = co_await client->invoke(u"send-invite"_s, body);
    // A status below 400 counts as sent: 200 gives true, 404 gives false.
    co_return response.status < 400;
}
