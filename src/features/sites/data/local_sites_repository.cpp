/*
 * Serves sites from table_, which starts with two demo sites dated to the given day's month.
 * Reads, watches and writes all go through that one table, and sites are told apart by id when
 * saved or removed.
 */
#include "features/sites/data/local_sites_repository.h"

#include "core/data/deletes.h"

using namespace Qt::Literals::StringLiterals;

const QString LocalSitesRepository::firstDemoSiteId = u"site-1"_s;
const QString LocalSitesRepository::secondDemoSiteId = u"site-2"_s;

namespace {

// The static is set on the first call, so repositories made without a date share one month even if
// the process runs past midnight.
QDate referenceDate() {
    static const QDate date = QDate::currentDate();
    return date;
}

}  // namespace

QList<Site> LocalSitesRepository::demoSites(QDate today) {
    return {
        Site{.id = firstDemoSiteId, .name = u"Rruga Agim Ramadani 15, Prishtinë"_s, .year = today.year(),
             .month = today.month()},
        Site{.id = secondDemoSiteId, .name = u"Lindenstraße 8, Stuttgart"_s, .year = today.year(),
             .month = today.month()},
    };
}

LocalSitesRepository::LocalSitesRepository(std::optional<QDate> today)
    : table_(demoSites(today.value_or(referenceDate()))) {}

async::Stream<QList<Site>> LocalSitesRepository::watchAll() { return table_.watch(); }

async::Stream<std::optional<Site>> LocalSitesRepository::watchSite(QString id) {
    // The id is captured by value because the mapping runs after this call has returned. An id not
    // in the list gives nullopt.
    return table_.watch().map([id](const QList<Site>& sites) -> std::optional<Site> {
        for (const Site& site : sites)
            if (site.id == id) return site;
        return std::nullopt;
    });
}

QCoro::Task<std::optional<Site>> LocalSitesRepository::findByName(QString name, int month, int year) {
    // Both names are trimmed and lowercased, so " lindenstraße 8, stuttgart " finds the second
    // demo site, but only with its own month and year.
    const QString wanted = name.trimmed().toLower();
    co_return table_.find([&](const Site& site) {
        return site.year == year && site.month == month && site.name.trimmed().toLower() == wanted;
    });
}

QCoro::Task<Site> LocalSitesRepository::save(Site site) {
    const QString id = site.id;
    table_.upsert([&id](const Site& s) { return s.id == id; }, site);
    co_return site;
}

QCoro::Task<void> LocalSitesRepository::remove(QString id) {
    requireDeleted(table_.remove([&id](const Site& s) { return s.id == id; }));
    co_return;
}

void LocalSitesRepository::dispose() { table_.dispose(); }
