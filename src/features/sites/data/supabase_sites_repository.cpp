#include "features/sites/data/supabase_sites_repository.h"

#include "core/data/deletes.h"
#include "core/data/signed_in_user.h"
#include "core/data/watch_query.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

// Requests are made in statements of their own and then awaited:
// temporaries inside a co_await expression are not safe with every compiler.

namespace {

const QString table = u"sites"_s;

QCoro::Task<QList<Site>> fetchAll(std::shared_ptr<backend::SupabaseClient> client) {
    auto request = client->from(table).select().order(u"name"_s).rows();
    const QJsonArray rows = co_await std::move(request);
    QList<Site> sites;
    sites.reserve(rows.size());
    for (const QJsonValue& row : rows) sites.append(Site::fromRow(row.toObject()));
    co_return sites;
}

QCoro::Task<std::optional<Site>> fetchOne(std::shared_ptr<backend::SupabaseClient> client, QString id) {
    auto request = client->from(table).select().eq(u"id"_s, id).maybeSingle();
    const auto row = co_await std::move(request);
    if (!row) co_return std::nullopt;
    co_return Site::fromRow(*row);
}

}  // namespace

SupabaseSitesRepository::SupabaseSitesRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<Site>> SupabaseSitesRepository::watchAll() {
    auto client = client_;
    return watchQuery<QList<Site>>(client, [client] { return fetchAll(client); }, {table});
}

async::Stream<std::optional<Site>> SupabaseSitesRepository::watchSite(QString id) {
    auto client = client_;
    return watchQuery<std::optional<Site>>(client, [client, id] { return fetchOne(client, id); }, {table});
}

QCoro::Task<std::optional<Site>> SupabaseSitesRepository::findByName(QString name, int month, int year) {
    // A case-insensitive match of the whole name. The pattern may let a
    // "*" of the name stand for any one character, so the names found are
    // compared here as well.
    const QString wanted = name.trimmed();
    auto request = client_->from(table)
                       .select()
                       .eq(u"year"_s, year)
                       .eq(u"month"_s, month)
                       .ilike(u"name"_s, backend::QueryBuilder::likeLiteral(wanted))
                       .rows();
    const QJsonArray rows = co_await std::move(request);
    QList<QJsonObject> same;
    for (const QJsonValue& row : rows)
        if (row.toObject().value(u"name"_s).toString().compare(wanted, Qt::CaseInsensitive) == 0)
            same.append(row.toObject());
    if (same.size() > 1)
        throw backend::ServiceError(406, u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s,
                                    u"Results contain %1 rows"_s.arg(same.size()));
    if (same.isEmpty()) co_return std::nullopt;
    co_return Site::fromRow(same.first());
}

QCoro::Task<Site> SupabaseSitesRepository::save(Site site) {
    auto request = client_->from(table).upsert(site.toRow(signedInUserId(*client_))).select().single();
    const QJsonObject stored = co_await std::move(request);
    co_return Site::fromRow(stored);
}

QCoro::Task<void> SupabaseSitesRepository::remove(QString id) { return deleteById(client_, table, std::move(id)); }
