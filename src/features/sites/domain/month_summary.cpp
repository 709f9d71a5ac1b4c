/*
 * Adds up entries per month and per site. Sites are walked first, to open a slot for each month
 * and note which slot each site belongs to; rows then find their month through their site id. The
 * list keeps the order and the hash gives the lookup, so both must change together.
 */
#include "features/sites/domain/month_summary.h"

MonthSummary MonthSummaries::value(int month) const {
    const auto it = index_.constFind(month);
    return it == index_.cend() ? MonthSummary{} : entries_.at(*it).second;
}

QList<int> MonthSummaries::keys() const {
    QList<int> months;
    months.reserve(entries_.size());
    for (const auto& [month, summary] : entries_) months.append(month);
    return months;
}

MonthSummaries monthSummaries(int year, const QList<Site>& sites, const QList<WorkEntry>& rows) {
    MonthSummaries result;
    // Site id -> slot of its month in the result.
    QHash<QString, qsizetype> slotOfSite;
    slotOfSite.reserve(sites.size());
    for (const Site& site : sites) {
        if (site.year != year) continue;
        auto it = result.index_.find(site.month);
        if (it == result.index_.end()) {
            // The size before the append is the index the new month will get: the first month
            // takes slot 0, the next slot 1.
            it = result.index_.insert(site.month, result.entries_.size());
            result.entries_.append({site.month, MonthSummary{}});
        }
        result.entries_[*it].second.siteCount += 1;
        slotOfSite.insert(site.id, *it);
    }
    for (const WorkEntry& row : rows) {
        const auto it = slotOfSite.constFind(row.siteId);
        if (it == slotOfSite.cend()) continue;
        // The reference stays valid because no month is appended in this loop.
        MonthSummary& summary = result.entries_[*it].second;
        summary.entryCount += 1;
        summary.minutes += row.totalMinutes();
    }
    return result;
}

int siteTotalMinutes(const QList<WorkEntry>& rows) {
    int total = 0;
    for (const WorkEntry& row : rows) total += row.totalMinutes();
    return total;
}
