#include "backend/query_builder.h"

#include "backend/errors.h"
#include "backend/supabase_client.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>

namespace backend {

namespace {

QByteArray encode(const QString& s) { return QUrl::toPercentEncoding(s, ",()*:"); }

// Spaces outside double quotes carry no meaning in a select list.
QString compactColumns(const QString& columns) {
    QString out;
    bool quoted = false;
    for (const QChar c : columns) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c.isSpace()) continue;
        out += c;
    }
    return out;
}

QString quoteListValue(const QString& v) {
    static const QString special = QStringLiteral(",()\" \\:.");
    bool needs = v.isEmpty();
    for (const QChar c : v) needs = needs || special.contains(c);
    if (!needs) return v;
    QString escaped = v;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QJsonValue parseBody(const QByteArray& body) {
    if (body.trimmed().isEmpty()) return QJsonValue::Null;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &err);
    if (err.error != QJsonParseError::NoError) throw ServiceError(502, {}, QStringLiteral("answer is not JSON"));
    return doc.array().first();
}

QCoro::Task<QJsonValue> run(std::shared_ptr<SupabaseClient> client, HttpRequest request) {
    const HttpResponse res = co_await client->send(std::move(request));
    if (!res.ok()) throw ServiceError::fromResponse(res.status, res.body);
    co_return parseBody(res.body);
}

}  // namespace

QueryBuilder::QueryBuilder(std::shared_ptr<SupabaseClient> client, QString table)
    : client_(std::move(client)), table_(std::move(table)) {}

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
    if (value.isNull()) return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 17);
    default: return value.toString();
    }
}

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
QueryBuilder& QueryBuilder::like(const QString& c, const QString& p) { return filter(c, QStringLiteral("like"), p); }
QueryBuilder& QueryBuilder::ilike(const QString& c, const QString& p) { return filter(c, QStringLiteral("ilike"), p); }
QueryBuilder& QueryBuilder::is(const QString& c, const QVariant& v) { return filter(c, QStringLiteral("is"), text(v)); }

QueryBuilder& QueryBuilder::in(const QString& column, const QStringList& values) {
    QStringList quoted;
    for (const auto& v : values) quoted.append(quoteListValue(v));
    return filter(column, QStringLiteral("in"), QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')'));
}

QueryBuilder& QueryBuilder::not_() {
    negateNext_ = true;
    return *this;
}

QueryBuilder& QueryBuilder::order(const QString& column, const OrderOptions& options) {
    QString term = column + (options.ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (options.nullsFirst) term += *options.nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast");
    order_.append(term);
    return *this;
}

QueryBuilder& QueryBuilder::limit(int count) {
    limit_ = count;
    return *this;
}

QString QueryBuilder::likeLiteral(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            out += QLatin1Char('\\');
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
        if (select_) {
            prefer.append(QStringLiteral("return=representation"));
            params.append({QStringLiteral("select"), *select_});
        }
    }
    params.append(params_);
    if (!order_.isEmpty()) params.append({QStringLiteral("order"), order_.join(QLatin1Char(','))});
    if (limit_) params.append({QStringLiteral("limit"), QString::number(*limit_)});

    QByteArray query;
    for (const auto& [k, v] : params) {
        if (!query.isEmpty()) query += '&';
        query += encode(k) + '=' + encode(v);
    }
    req.url = QUrl(client_->endpoint("/rest/v1/") + QString::fromLatin1(QUrl::toPercentEncoding(table_)));
    req.url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!prefer.isEmpty()) req.setHeader("Prefer", prefer.join(QLatin1Char(',')).toUtf8());
    if (kind_ == Kind::insert || kind_ == Kind::upsert || kind_ == Kind::update) {
        req.setHeader("Content-Type", "application/json");
        req.body = body_.isArray() ? QJsonDocument(body_.toArray()).toJson(QJsonDocument::Compact)
                                   : QJsonDocument(body_.toObject()).toJson(QJsonDocument::Compact);
    }
    return req;
}

QCoro::Task<QJsonValue> QueryBuilder::execute() const { return run(client_, request()); }

QCoro::Task<QJsonArray> QueryBuilder::rows() const {
    auto task = run(client_, request());
    const QJsonValue v = co_await std::move(task);
    co_return v.toArray();
}

QCoro::Task<QJsonObject> QueryBuilder::single() const {
    HttpRequest req = request();
    req.setHeader("Accept", "application/vnd.pgrst.object+json");
    auto task = run(client_, std::move(req));
    const QJsonValue v = co_await std::move(task);
    co_return v.toObject();
}

QCoro::Task<std::optional<QJsonObject>> QueryBuilder::maybeSingle() const {
    auto task = run(client_, request());
    const QJsonArray rows = (co_await std::move(task)).toArray();
    if (rows.size() > 1)
        throw ServiceError(406, QStringLiteral("PGRST116"),
                           QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                           QStringLiteral("Results contain %1 rows").arg(rows.size()));
    if (rows.isEmpty()) co_return std::nullopt;
    co_return rows.first().toObject();
}

}  // namespace backend
