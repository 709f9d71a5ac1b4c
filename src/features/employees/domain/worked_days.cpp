/*
 * Picks one employee's shifts out of the work entries as a flat list, and adds such a list up into
 * totals. The two functions share no state: summarize takes any list of worked days, in any order,
 * and that order decides the order of its sites.
 */
#include "features/employees/domain/worked_days.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

QList<WorkedDay> workedDays(const QString& employeeId, const QString& employeeName, const QList<WorkEntry>& entries,
                            Period period, const QList<Site>& sites, const std::optional<DateSpan>& span,
                            QDate today) {
    QHash<QString, QString> siteNames;
    for (const Site& site : sites) siteNames.insert(site.id, site.name);
    const QString wanted = employeeName.trimmed().toLower();

    QList<WorkedDay> out;
    for (const WorkEntry& entry : entries) {
        // A given span replaces the period altogether; the two are never combined.
        if (span ? !span->contains(entry.date) : !contains(period, entry.date, today)) continue;
        for (const WorkerShift& shift : entry.shifts) {
            // A link decides alone: a shift linked to another id is not counted even when its
            // worker name matches. The name is compared only for shifts without a link.
            const bool counts = shift.employeeId ? *shift.employeeId == employeeId
                                                 : shift.workerName.trimmed().toLower() == wanted;
            if (!counts) continue;
            out.append({.date = entry.date,
                        .siteId = entry.siteId,
                        .siteName = siteNames.value(entry.siteId),
                        .startMinutes = shift.startMinutes,
                        .endMinutes = shift.endMinutes,
                        .breakMinutes = shift.breakMinutes,
                        .minutes = shift.workedMinutes(),
                        .note = shift.note.trimmed().isEmpty() ? entry.description : shift.note});
        }
    }
    // Being stable, the sort leaves shifts of the same date in the order of the entries and of the
    // shifts within them.
    std::stable_sort(out.begin(), out.end(), [](const WorkedDay& a, const WorkedDay& b) { return a.date > b.date; });
    return out;
}

HoursSummary summarize(const QList<WorkedDay>& days) {
    HoursSummary s;
    QSet<QDate> dates;
    QHash<QString, qsizetype> siteIndex;
    for (const WorkedDay& day : days) {
        s.totalMinutes += day.minutes;
        s.breakMinutes += day.breakMinutes;
        dates.insert(day.date);
        auto at = siteIndex.constFind(day.siteId);
        if (at == siteIndex.cend()) {
            // The hash stores each site's position in perSite, taken before the append, so the
            // first site gets 0. Positions stay valid while the list grows, where pointers to its
            // elements might not.
            at = siteIndex.insert(day.siteId, s.perSite.size());
            s.perSite.append({.siteId = day.siteId, .siteName = day.siteName});
        }
        s.perSite[*at].minutes += day.minutes;
    }
    s.days = int(dates.size());
    s.sites = int(s.perSite.size());
    // The check avoids dividing by zero for an empty list. 965 minutes on 2 dates give 482.5,
    // rounded to 483; two shifts on one date count as one day.
    s.averageMinutesPerDay = s.days == 0 ? 0 : int(std::lround(double(s.totalMinutes) / s.days));
    return s;
}
