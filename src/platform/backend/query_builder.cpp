/*
 * Collects the parts of a table request by chained calls and turns them into one HTTP request when
 * it is run. Each filter becomes a query parameter, and request() joins these with the columns,
 * order, limit, Prefer header and JSON body that the chosen kind needs. A read without a limit
 * goes through pagedRequest() and readAll(), which gathers pages into one array; everything else
 * is a single exchange through run(). Running does not change the builder, and error statuses
 * surface as ServiceError.
 */
#include "backend/query_builder.h"

#include "backend/errors.h"
#include "backend/supabase_client.h"
#include "format/shortest_number.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>


namespace backend {

namespace {

// The listed signs stay readable because the query syntax uses them. Others such as "&" and "="
// are encoded, so "a&b" becomes "a%26b" and cannot start a new parameter.
QByteArray encode(const QString& s) { return QUrl::toPercentEncoding(s, ",()*:"); }

// Spaces outside double quotes carry no meaning in a select list.
QString compactColumns(const QString& columns) {
    QString out;
    bool quoted = false;
    for (const QChar c : columns) {
        // The quotes themselves are kept: `id, "work day"` becomes `id,"work day"`.
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c.isSpace()) continue;
        out += c;
    }
    return out;
}

// Quotes a value that would otherwise be read as list syntax: `b,c` becomes `"b,c"`, while `abc`
// stays as it is. An empty text is quoted too, so that it still counts as an element.
QString quoteListValue(const QString& v) {
    static const QString special = QStringLiteral(",()\" \\:.");
    bool needs = v.isEmpty();
    for (const QChar c : v) needs = needs || special.contains(c);
    if (!needs) return v;
    QString escaped = v;
    // Backslashes go first; otherwise the ones added before the quotes would be doubled. `a"b`
    // ends as `"a\"b"`.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QJsonValue parseBody(const QByteArray& body) {
    // A write that does not ask for its rows back may answer with no body, which counts as null
    // and not as an error.
    if (body.trimmed().isEmpty()) return QJsonValue::Null;
    QJsonParseError err;
    // QJsonDocument takes an object or array at the top level, so the body is wrapped: `5` is
    // parsed as `[5]` and unwrapped again.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &err);
    if (err.error != QJsonParseError::NoError) throw ServiceError(502, {}, QStringLiteral("answer is not JSON"));
    return doc.array().first();
}

// The parameters are taken by value because they must live in the coroutine across its suspension.
QCoro::Task<QJsonValue> run(std::shared_ptr<SupabaseClient> client, HttpRequest request) {
    const HttpResponse res = co_await client->send(std::move(request));
    if (!res.ok()) throw ServiceError::fromResponse(res.status, res.body);
    co_return parseBody(res.body);
}

// The service answers at most a set number of rows to one read (1,000 unless
// the project sets fewer). A read without a limit asks for the rows a page at
// a time until a page comes back short, so no row is cut silently. A total in
// the answer's Content-Range ("0-999/2500") is honoured when the service
// sends one.
constexpr qsizetype pageRows = 1000;

std::optional<qsizetype> totalOf(const QByteArray& contentRange) {
    const qsizetype slash = contentRange.indexOf('/');
    if (slash < 0) return std::nullopt;
    bool ok = false;
    const qsizetype total = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qsizetype>(total) : std::nullopt;
}

QCoro::Task<QJsonArray> readAll(std::shared_ptr<SupabaseClient> client, HttpRequest request) {
    QJsonArray all;
    for (;;) {
        // Counts the rows received, not the pages asked for: if the first page brought 500 of a
        // known 2500 rows, the next starts at 500.
        const qsizetype from = all.size();
        HttpRequest page = request;
        page.setHeader("Range-Unit", "items");
        // Both ends are inclusive: the first page is "0-999", the second, after 1000 rows,
        // "1000-1999".
        page.setHeader("Range", QByteArray::number(from) + '-' + QByteArray::number(from + pageRows - 1));
        auto task = client->send(std::move(page));
        const HttpResponse res = co_await std::move(task);
        // Asking past the last row of a table that filled its pages exactly.
        if (res.status == 416 && from > 0) break;
        // On the first page a 416 is an error like any other, since no rows came before it.
        if (!res.ok()) throw ServiceError::fromResponse(res.status, res.body);
        const QJsonArray rows = parseBody(res.body).toArray();
        for (const QJsonValue& row : rows) all.append(row);
        const std::optional<qsizetype> total = totalOf(res.header("content-range"));
        // Ends the loop even when the total promises more rows than the service delivers.
        if (rows.isEmpty()) break;
        // With a total of 2500 it stops once 2500 rows are held. Without one, a page of 1000 rows
        // leads to another request and a page of 999 ends the read.
        if (total ? all.size() >= *total : rows.size() < pageRows) break;
    }
    co_return all;
}

}  // namespace

QueryBuilder::QueryBuilder(std::shared_ptr<SupabaseClient> client, QString table)
    : client_(std::move(client)), table_(std::move(table)) {}

// Leaves the kind alone, so it can be called before or after insert(), upsert(), update() or
// remove().
QueryBuilder& QueryBuilder::select(const QString& columns) {
    select_ = compactColumns(columns);
    return *this;
}
QueryBuilder& QueryBuilder::insert(const QJsonValue& rows) {
    kind_ = Kind::insert;
    body_ = rows;
    return *this;
}
QueryBuilder& QueryBuilder::upsert(const QJsonValue& rows, const UpsertOptions& options) {
    kind_ = Kind::upsert;
    body_ = rows;
    upsert_ = options;
    return *this;
}
QueryBuilder& QueryBuilder::update(const QJsonObject& values) {
    kind_ = Kind::update;
    body_ = values;
    return *this;
}
QueryBuilder& QueryBuilder::remove() {
    kind_ = Kind::remove;
    return *this;
}

QString QueryBuilder::text(const QVariant& value) {
    // Comes before the switch because a null value may still carry a type.
    if (value.isNull()) return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODateWithMs);
    // The shortest form that reads back to the same value: 0.1, not
    // 0.10000000000000001, so that an equality on a numeric column holds.
    case QMetaType::Double: return format::shortestText(value.toDouble());
    case QMetaType::Float: return format::shortestText(value.toFloat());
    default: return value.toString();
    }
}

// Builds the operator and value of one parameter: not_().eq("a", 1) gives a=not.eq.1. The flag is
// cleared here, so one not_() covers one filter. Parameters are kept in a list and not a map, so a
// column can have both a gte and an lte.
QueryBuilder& QueryBuilder::filter(const QString& column, const QString& op, const QString& value) {
    const QString prefix = negateNext_ ? QStringLiteral("not.") : QString();
    negateNext_ = false;
    params_.append({column, prefix + op + QLatin1Char('.') + value});
    return *this;
}

QueryBuilder& QueryBuilder::eq(const QString& c, const QVariant& v) { return filter(c, QStringLiteral("eq"), text(v)); }
QueryBuilder& QueryBuilder::neq(const QString& c, const QVariant& v) { return filter(c, QStringLiteral("neq"), text(v)); }
QueryBuilder& QueryBuilder::gt(const QString& c, const QVariant& v) { return filter(c, QStringLiteral("gt"), text(v)); }
QueryBuilder& QueryBuilder::gte(const QString& c, const QVariant& v) { return filter(c, QStringLiteral("gte"), text(v)); }
QueryBuilder& QueryBuilder::lt(const QString& c, const QVariant& v) { return filter(c, QStringLiteral("lt"), text(v)); }
QueryBuilder& QueryBuilder::lte(const QString& c, const QVariant& v) { return filter(c, QStringLiteral("lte"), text(v)); }
// The pattern is sent with its wildcards in force; a literal text has to pass through
// likeLiteral() first.
QueryBuilder& QueryBuilder::like(const QString& c, const QString& p) { return filter(c, QStringLiteral("like"), p); }
QueryBuilder& QueryBuilder::ilike(const QString& c, const QString& p) { return filter(c, QStringLiteral("ilike"), p); }
QueryBuilder& QueryBuilder::is(const QString& c, const QVariant& v) { return filter(c, QStringLiteral("is"), text(v)); }

// {"a", "b,c"} becomes `in.(a,"b,c")`, and an empty list becomes `in.()`.
QueryBuilder& QueryBuilder::in(const QString& column, const QStringList& values) {
    QStringList quoted;
    for (const auto& v : values) quoted.append(quoteListValue(v));
    return filter(column, QStringLiteral("in"), QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')'));
}

QueryBuilder& QueryBuilder::not_() {
    negateNext_ = true;
    return *this;
}

// Terms add up in call order, the first being the main sort key. A descending order with
// nullsFirst set to false gives "work_date.desc.nullslast".
QueryBuilder& QueryBuilder::order(const QString& column, const OrderOptions& options) {
    QString term = column + (options.ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (options.nullsFirst) term += *options.nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast");
    order_.append(term);
    return *this;
}

// Setting a limit also turns off paging in execute() and rows(): the read becomes one request.
QueryBuilder& QueryBuilder::limit(int count) {
    limit_ = count;
    return *this;
}

QString QueryBuilder::likeLiteral(const QString& text) {
    QString out;
    for (const QChar c : text) {
        // The service turns every `*` of a pattern into `%`, escaped or
        // not: it can only be matched as "any one character".
        if (c == QLatin1Char('*')) {
            // Left without a backslash on purpose, so that it acts as a wildcard.
            out += QLatin1Char('_');
            continue;
        }
        // "50%_a" becomes "50\%\_a".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

HttpRequest QueryBuilder::request() const {
    HttpRequest req;
    QList<QPair<QString, QString>> params;
    QStringList prefer;
    switch (kind_) {
    case Kind::read: req.method = "GET"; break;
    case Kind::insert:
    case Kind::upsert: req.method = "POST"; break;
    case Kind::update: req.method = "PATCH"; break;
    case Kind::remove: req.method = "DELETE"; break;
    }
    if (kind_ == Kind::read) {
        params.append({QStringLiteral("select"), select_.value_or(QStringLiteral("*"))});
    } else {
        if (kind_ == Kind::upsert) {
            prefer.append(upsert_.ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                                   : QStringLiteral("resolution=merge-duplicates"));
            if (!upsert_.onConflict.isEmpty())
                params.append({QStringLiteral("on_conflict"), compactColumns(upsert_.onConflict)});
        }
        // Rows of an array may differ in their keys: naming the union of
        // the columns lets the service take them (missing keys are null).
        if ((kind_ == Kind::insert || kind_ == Kind::upsert) && body_.isArray()) {
            // The rows {"a": 1} and {"a": 2, "b": 3} give "a","b", each name once. An empty array
            // names no columns, and the parameter is left out.
            QStringList columns;
            for (const QJsonValue& row : body_.toArray())
                for (const QString& key : row.toObject().keys())
                    if (!columns.contains(key)) columns.append(key);
            // The quotes keep a name with a comma or another special sign in one piece.
            for (QString& c : columns) c = QLatin1Char('"') + c + QLatin1Char('"');
            if (!columns.isEmpty()) params.append({QStringLiteral("columns"), columns.join(QLatin1Char(','))});
        }
        // Without select() no rows are asked for.
        if (select_) {
            prefer.append(QStringLiteral("return=representation"));
            params.append({QStringLiteral("select"), *select_});
        }
    }
    // For an update or a remove, these filters are what picks the rows; with none, the request
    // addresses the whole table.
    params.append(params_);
    if (!order_.isEmpty()) params.append({QStringLiteral("order"), order_.join(QLatin1Char(','))});
    if (limit_) params.append({QStringLiteral("limit"), QString::number(*limit_)});

    // Names and values are encoded one by one before joining, so the "&" and "=" added here are
    // the only separators.
    QByteArray query;
    for (const auto& [k, v] : params) {
        if (!query.isEmpty()) query += '&';
        query += encode(k) + '=' + encode(v);
    }
    // A slash in the table name is encoded as well, which keeps the name one path segment.
    req.url = QUrl(client_->endpoint("/rest/v1/") + QString::fromLatin1(QUrl::toPercentEncoding(table_)));
    req.url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!prefer.isEmpty()) req.setHeader("Prefer", prefer.join(QLatin1Char(',')).toUtf8());
    if (kind_ == Kind::insert || kind_ == Kind::upsert || kind_ == Kind::update) {
        req.setHeader("Content-Type", "application/json");
        // A value that is neither an array nor an object is sent as an empty object.
        req.body = body_.isArray() ? QJsonDocument(body_.toArray()).toJson(QJsonDocument::Compact)
                                   : QJsonDocument(body_.toObject()).toJson(QJsonDocument::Compact);
    }
    return req;
}

// Works on a copy, so running a read leaves no extra order term in the builder. An order by
// work_date is sent as "work_date.asc,id.asc".
HttpRequest QueryBuilder::pagedRequest() const {
    QueryBuilder paged = *this;
    // The dot matters: "id.desc" counts as an order by id, "site_id.asc" does not.
    const bool byId = std::any_of(order_.cbegin(), order_.cend(),
                                  [](const QString& term) { return term.startsWith(QStringLiteral("id.")); });
    if (!byId) paged.order(QStringLiteral("id"));
    return paged.request();
}

QCoro::Task<QJsonValue> QueryBuilder::execute() const {
    if (kind_ == Kind::read && !limit_) {
        auto task = readAll(client_, pagedRequest());
        const QJsonArray rows = co_await std::move(task);
        co_return QJsonValue(rows);
    }
    auto task = run(client_, request());
    const QJsonValue value = co_await std::move(task);
    co_return value;
}

// Makes the same choice as execute(). A write without select() yields null, which becomes an empty
// array here.
QCoro::Task<QJsonArray> QueryBuilder::rows() const {
    if (kind_ == Kind::read && !limit_) {
        auto task = readAll(client_, pagedRequest());
        const QJsonArray rows = co_await std::move(task);
        co_return rows;
    }
    auto task = run(client_, request());
    const QJsonValue v = co_await std::move(task);
    co_return v.toArray();
}

QCoro::Task<QJsonObject> QueryBuilder::single() const {
    HttpRequest req = request();
    // Asks the service for a bare object instead of an array. It refuses when the row count is not
    // one, and run() throws that refusal.
    req.setHeader("Accept", "application/vnd.pgrst.object+json");
    auto task = run(client_, std::move(req));
    const QJsonValue v = co_await std::move(task);
    co_return v.toObject();
}

// Fetches an ordinary array and counts here, since with the Accept header of single() having no
// row would be an error.
QCoro::Task<std::optional<QJsonObject>> QueryBuilder::maybeSingle() const {
    auto task = run(client_, request());
    const QJsonArray rows = (co_await std::move(task)).toArray();
    // The status and texts are set locally, in the form of the service's own error; three rows
    // give the details "Results contain 3 rows".
    if (rows.size() > 1)
        throw ServiceError(406, QStringLiteral("PGRST116"),
                           QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                           QStringLiteral("Results contain %1 rows").arg(rows.size()));
    if (rows.isEmpty()) co_return std::nullopt;
    co_return rows.first().toObject();
}

}  // namespace backend
