/*
 * Groups the work entries by site, then builds one crew for each site of the month and sorts the
 * crews.
 */
#include "features/employees/domain/site_crew.h"

#include <QHash>

#include <algorithm>

QList<SiteCrew> siteCrews(int year, int month, const QList<Site>& sites, const QList<WorkEntry>& entries) {
    QHash<QString, QList<const WorkEntry*>> rowsBySite;
    // The hash holds pointers into entries, which stays unchanged for the whole call. Grouping
    // first spares a scan of all entries for each site.
    for (const WorkEntry& entry : entries) rowsBySite[entry.siteId].append(&entry);

    QList<SiteCrew> crews;
    for (const Site& site : sites) {
        // The month is checked on the site, not on the entries: every row of a matching site
        // counts, whatever its date.
        if (site.year != year || site.month != month) continue;
        SiteCrew crew{.site = site};
        for (const WorkEntry* row : rowsBySite.value(site.id)) {
            for (const WorkerShift& shift : row->shifts)
                if (!shift.workerName.trimmed().isEmpty() && !crew.workers.contains(shift.workerName))
                    crew.workers.append(shift.workerName);
            crew.totalMinutes += row->totalMinutes();
            ++crew.entryCount;
            if (!crew.lastWorked || row->date > *crew.lastWorked) crew.lastWorked = row->date;
        }
        std::sort(crew.workers.begin(), crew.workers.end());
        crews.append(crew);
    }
    // A crew without rows comes after every crew with a date.
    std::stable_sort(crews.begin(), crews.end(), [](const SiteCrew& a, const SiteCrew& b) {
        if (a.lastWorked.has_value() != b.lastWorked.has_value()) return a.lastWorked.has_value();
        // Past the first check both crews have a date or neither has, so b's date may be read
        // whenever a's is set.
        if (a.lastWorked && *a.lastWorked != *b.lastWorked) return *a.lastWorked > *b.lastWorked;
        return a.site.name < b.site.name;
    });
    return crews;
}
