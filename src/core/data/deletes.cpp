/*
 * Deletes one hosted row and throws when the answer lists none.
 */
#include "core/data/deletes.h"

#include "backend/supabase_client.h"

#include <QJsonArray>

// By-value parameters live in the coroutine frame, so they outlast the suspension.
QCoro::Task<void> deleteById(std::shared_ptr<backend::SupabaseClient> client, QString table, QString id) {
    auto request = client->from(table).remove().eq(QStringLiteral("id"), id).select(QStringLiteral("id")).rows();
    const QJsonArray deleted = co_await std::move(request);
    if (deleted.isEmpty()) throw NotDeletedError();
}
