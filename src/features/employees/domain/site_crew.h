#pragma once

#include "features/entries/domain/work_entry.h"
#include "features/sites/domain/site.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <optional>

// What happened on one site in its month: who worked there, how long, in
// how many rows, and when last.
struct SiteCrew {
    Site site;
    QStringList workers;  // distinct names as stored, in plain character order
    int totalMinutes = 0;
    int entryCount = 0;
    std::optional<QDate> lastWorked;  // none when the site has no rows
};

// The crews of the sites of one month, latest work first; sites without
// rows last; equal dates (and no date) by site name in plain character order.
// Blank worker names are left out; names that differ in case or outer blanks
// are different names.
QList<SiteCrew> siteCrews(int year, int month, const QList<Site>& sites, const QList<WorkEntry>& entries);
