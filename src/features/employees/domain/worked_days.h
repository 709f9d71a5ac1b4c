#pragma once

#include "core/widgets/period.h"
#include "features/entries/domain/work_entry.h"
#include "features/sites/domain/site.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One shift that an employee worked, as the hour report lists it.
struct WorkedDay {
    QDate date;          // the work entry's date
    QString siteId;      // the work entry's site
    QString siteName;    // "" when the site is not among the known sites
    int startMinutes = 0;
    int endMinutes = 0;
    int breakMinutes = 0;
    int minutes = 0;     // worked, never negative
    QString note;        // the shift's note when it has text, else the entry's description
};

// A chosen range of days, both ends included.
struct DateSpan {
    QDate start;
    QDate end;

    bool contains(QDate date) const { return start <= date && date <= end; }
    friend bool operator==(const DateSpan&, const DateSpan&) = default;
};

// The shifts of one employee among `entries`: those linked to `employeeId`,
// and those without an employee link whose worker name (trimmed, any case)
// equals `employeeName` (trimmed). A span, when given, filters the entries'
// dates; otherwise the period does, as seen from `today`. Newest date first.
QList<WorkedDay> workedDays(const QString& employeeId, const QString& employeeName, const QList<WorkEntry>& entries,
                            Period period, const QList<Site>& sites, const std::optional<DateSpan>& span = std::nullopt,
                            QDate today = QDate::currentDate());

// The figures of a list of worked days.
struct HoursSummary {
    struct SiteHours {
        QString siteId;
        QString siteName;
        int minutes = 0;
        friend bool operator==(const SiteHours&, const SiteHours&) = default;
    };
    int totalMinutes = 0;
    int breakMinutes = 0;
    int days = 0;                 // distinct dates
    int sites = 0;                // distinct site ids
    int averageMinutesPerDay = 0; // total / days, halves away from zero; 0 without days
    QList<SiteHours> perSite;     // in the order each site first appears
};

HoursSummary summarize(const QList<WorkedDay>& days);
