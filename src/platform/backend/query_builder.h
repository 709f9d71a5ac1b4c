#pragma once

#include "backend/http_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace backend {

class SupabaseClient;

struct OrderOptions {
    bool ascending = true;
    std::optional<bool> nullsFirst;  // unset: the service's default
};

struct UpsertOptions {
    QString onConflict;  // comma-separated columns; empty: the primary key
    bool ignoreDuplicates = false;
};

// A request to one table of the REST interface, built by chaining:
//
//   co_await client->from("entries").select("id,work_date,entry_shifts(*)")
//                   .eq("site_id", siteId).order("work_date").rows();
//   co_await client->from("entries").upsert(row).execute();
//   co_await client->from("entry_photos").remove().in("id", ids).execute();
//
// A read is a select; insert, upsert, update and remove make it a write
// (select() on a write asks for the stored rows back). not_() negates the
// filter that follows it. Filter values are sent as text: bools as
// true/false, dates in ISO form, a null QVariant as null.
class QueryBuilder {
public:
    QueryBuilder(std::shared_ptr<SupabaseClient> client, QString table);

    QueryBuilder& select(const QString& columns = QStringLiteral("*"));
    QueryBuilder& insert(const QJsonValue& rows);  // an object or an array of objects
    QueryBuilder& upsert(const QJsonValue& rows, const UpsertOptions& options = {});
    QueryBuilder& update(const QJsonObject& values);
    QueryBuilder& remove();

    QueryBuilder& eq(const QString& column, const QVariant& value);
    QueryBuilder& neq(const QString& column, const QVariant& value);
    QueryBuilder& gt(const QString& column, const QVariant& value);
    QueryBuilder& gte(const QString& column, const QVariant& value);
    QueryBuilder& lt(const QString& column, const QVariant& value);
    QueryBuilder& lte(const QString& column, const QVariant& value);
    QueryBuilder& like(const QString& column, const QString& pattern);
    QueryBuilder& ilike(const QString& column, const QString& pattern);  // "*" and "%" match anything
    QueryBuilder& is(const QString& column, const QVariant& value);     // null, true or false
    QueryBuilder& in(const QString& column, const QStringList& values);
    QueryBuilder& not_();

    QueryBuilder& order(const QString& column, const OrderOptions& options = {});
    QueryBuilder& limit(int count);

    // The HTTP request as it will be sent (without the credentials).
    HttpRequest request() const;

    // Runs it. Reads answer the array of rows; writes answer null, or the
    // stored rows when select() was called.
    QCoro::Task<QJsonValue> execute() const;
    // Runs a read and answers its rows. Without limit() it reads every row:
    // the service answers a capped number of rows at a time, so the rows
    // are asked for in pages (Range) until a page comes back short. Such a
    // read is ordered by `id` last (ascending, unless an order() names it):
    // rows that agree on every other sort key keep one order from page to
    // page, so none is answered twice or left out. The table must have an
    // `id` column.
    QCoro::Task<QJsonArray> rows() const;
    // Exactly one row; none or several fail with the service's error.
    QCoro::Task<QJsonObject> single() const;
    // At most one row (nullopt for none); several fail with ServiceError
    // code "PGRST116".
    QCoro::Task<std::optional<QJsonObject>> maybeSingle() const;

    // A like/ilike pattern for a text: "%", "_" and the escape sign "\"
    // are escaped. The service reads "*" as "%" even when escaped, so "*"
    // becomes "_" (any one character): the pattern may also match texts
    // that have another character there, and callers compare the found
    // texts with their own.
    static QString likeLiteral(const QString& text);

private:
    enum class Kind { read, insert, upsert, update, remove };
    // The request of a read of every row, page by page: the order ends with `id`.
    HttpRequest pagedRequest() const;
    QueryBuilder& filter(const QString& column, const QString& op, const QString& value);
    static QString text(const QVariant& value);

    std::shared_ptr<SupabaseClient> client_;
    QString table_;
    Kind kind_ = Kind::read;
    std::optional<QString> select_;
    QJsonValue body_;
    UpsertOptions upsert_;
    QList<QPair<QString, QString>> params_;
    QStringList order_;
    std::optional<int> limit_;
    bool negateNext_ = false;
};

}  // namespace backend
