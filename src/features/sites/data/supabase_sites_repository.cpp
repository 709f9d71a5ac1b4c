#include "features/sites/data/supabase_sites_repository.h"

#include "core/data/deletes.h"
#include "core/data/row_fields.h"
#include "core/data/signed_in_user.h"
#include "core/data/watch_query.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

// Requests are made in statements of their own and then awaited:
// temporaries inside a co_await expression are not safe with every compiler.

namespace {

const QString sitesTable = u"sites"_s;

QCoro::Task<QList<Site>> fetchAll(std::shared_ptr<backend::SupabaseClient> client) {
    auto request = client->from(sitesTable).select().order(u"name"_s).rows();
    const QJsonArray rows = co_await std::move(request);
    QList<Site> sites;
    sites.reserve(rows.size());
    for (const QJsonValue& row : rows) sites.append(Site::fromRow(row.toObject()));
    co_return sites;
}

QCoro::Task<std::optional<Site>> fetchOne(std::shared_ptr<backend::SupabaseClient> client, QString id) {
    auto request = client->from(sitesTable).select().eq(u"id"_s, id).maybeSingle();
    const auto row = co_await std::move(request);
    if (!row) co_return std::nullopt;
    co_return Site::fromRow(*row);
}

// Whether row `a` was made before row `b`: by `created_at` where both carry
// one, a row with a stamp before one without, then by id, so the choice is
// the same on every device.
bool isOlder(const QJsonObject& a, const QJsonObject& b) {
    const std::optional<QDateTime> madeA = rows::parseTimestamp(a.value(u"created_at"_s));
    const std::optional<QDateTime> madeB = rows::parseTimestamp(b.value(u"created_at"_s));
    if (madeA.has_value() != madeB.has_value()) return madeA.has_value();
    if (madeA && *madeA != *madeB) return *madeA < *madeB;
    return a.value(u"id"_s).toString() < b.value(u"id"_s).toString();
}

}  // namespace

SupabaseSitesRepository::SupabaseSitesRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<Site>> SupabaseSitesRepository::watchAll() {
    auto client = client_;
    return watchQuery<QList<Site>>(client, [client] { return fetchAll(client); }, {sitesTable});
}

async::Stream<std::optional<Site>> SupabaseSitesRepository::watchSite(QString id) {
    auto client = client_;
    return watchQuery<std::optional<Site>>(client, [client, id] { return fetchOne(client, id); }, {sitesTable});
}

QCoro::Task<std::optional<Site>> SupabaseSitesRepository::findByName(QString name, int month, int year) {
    // A case-insensitive match of the whole name. The pattern may let a
    // "*" of the name stand for any one character, so the names found are
    // compared here as well.
    const QString wanted = name.trimmed();
    auto request = client_->from(sitesTable)
                       .select()
                       .eq(u"year"_s, year)
                       .eq(u"month"_s, month)
                       .ilike(u"name"_s, backend::QueryBuilder::likeLiteral(wanted))
                       .rows();
    const QJsonArray rows = co_await std::move(request);
    // Two sites of one name in a month can exist from before names were
    // kept apart: the oldest is the one rows join.
    std::optional<QJsonObject> oldest;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        if (row.value(u"name"_s).toString().compare(wanted, Qt::CaseInsensitive) != 0) continue;
        if (!oldest || isOlder(row, *oldest)) oldest = row;
    }
    if (!oldest) co_return std::nullopt;
    co_return Site::fromRow(*oldest);
}

QCoro::Task<Site> SupabaseSitesRepository::save(Site site) {
    // The author is written once, when the site is made; a rename by someone
    // else keeps it. An update that changed no row answers none: the site is new.
    QJsonObject contents = site.toRow(std::nullopt);
    contents.remove(u"created_by"_s);
    contents.remove(u"id"_s);
    auto update = client_->from(sitesTable).update(contents).eq(u"id"_s, site.id).select().rows();
    const QJsonArray updated = co_await std::move(update);
    if (!updated.isEmpty()) co_return Site::fromRow(updated.first().toObject());
    auto insert = client_->from(sitesTable).insert(site.toRow(signedInUserId(*client_))).select().single();
    const QJsonObject stored = co_await std::move(insert);
    co_return Site::fromRow(stored);
}

QCoro::Task<void> SupabaseSitesRepository::remove(QString id) { return deleteById(client_, sitesTable, std::move(id)); }
