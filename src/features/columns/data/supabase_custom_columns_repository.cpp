/*
 * Reads and writes the custom columns as rows of a hosted table. One coroutine does the reading
 * for both the single fetch and the watched query, and the server does the sorting. Writes send
 * the rows that toRow builds.
 */
#include "features/columns/data/supabase_custom_columns_repository.h"

#include "core/data/deletes.h"
#include "core/data/watch_query.h"

using namespace Qt::Literals::StringLiterals;

// Requests are made in statements of their own and then awaited:
// temporaries inside a co_await expression are not safe with every compiler.

namespace {

const QString columnsTable = u"custom_columns"_s;

// The client comes in as a shared_ptr by value, so the coroutine frame keeps it alive while the
// request is awaited, even if the repository is gone by then.
QCoro::Task<QList<CustomColumn>> fetch(std::shared_ptr<backend::SupabaseClient> client) {
    auto request = client->from(columnsTable).select().order(u"sort_index"_s).rows();
    const QJsonArray rows = co_await std::move(request);
    QList<CustomColumn> columns;
    columns.reserve(rows.size());
    for (const QJsonValue& row : rows) columns.append(CustomColumn::fromRow(row.toObject()));
    co_return columns;
}

}  // namespace

SupabaseCustomColumnsRepository::SupabaseCustomColumnsRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<CustomColumn>> SupabaseCustomColumnsRepository::watchColumns() {
    // The query captures a copy of the client instead of `this`, so running it does not depend on
    // the repository object.
    auto client = client_;
    return watchQuery<QList<CustomColumn>>(client, [client] { return fetch(client); }, {columnsTable});
}

QCoro::Task<QList<CustomColumn>> SupabaseCustomColumnsRepository::fetchColumns() { return fetch(client_); }

QCoro::Task<void> SupabaseCustomColumnsRepository::save(CustomColumn column) {
    auto request = client_->from(columnsTable).upsert(column.toRow()).execute();
    co_await std::move(request);
}

QCoro::Task<void> SupabaseCustomColumnsRepository::saveAll(QList<CustomColumn> columns) {
    QJsonArray rows;
    for (const CustomColumn& column : columns) rows.append(column.toRow());
    // The whole list goes out as one upsert, so a reordering does not take a request per column.
    auto request = client_->from(columnsTable).upsert(rows).execute();
    co_await std::move(request);
}

QCoro::Task<void> SupabaseCustomColumnsRepository::remove(QString id) {
    return deleteById(client_, columnsTable, std::move(id));
}
