#pragma once

#include "features/entries/domain/work_entry.h"
#include "features/sites/domain/site.h"

#include <QHash>
#include <QList>

#include <utility>

// The figures of one month; the zero summary stands for a month with nothing yet.
struct MonthSummary {
    int entryCount = 0;  // rows whose site belongs to the month
    int minutes = 0;     // their total minutes
    int siteCount = 0;   // sites of the month

    friend bool operator==(const MonthSummary&, const MonthSummary&) = default;
};

// Month number -> figures, holding only months that have a site of the year,
// in the order the months were first met among the sites.
class MonthSummaries {
public:
    // The month's figures, the zero summary when it has none.
    MonthSummary value(int month) const;
    bool contains(int month) const { return index_.contains(month); }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    // Month numbers in first-met order.
    QList<int> keys() const;
    const QList<std::pair<int, MonthSummary>>& entries() const { return entries_; }

    friend bool operator==(const MonthSummaries& a, const MonthSummaries& b) { return a.entries_ == b.entries_; }

private:
    friend MonthSummaries monthSummaries(int year, const QList<Site>& sites, const QList<WorkEntry>& rows);
    QList<std::pair<int, MonthSummary>> entries_;
    QHash<int, qsizetype> index_;
};

// The figures of every month of `year`. Each row counts for the month of
// its site, whatever its own date; rows of sites of other years or of
// unknown sites count nowhere.
MonthSummaries monthSummaries(int year, const QList<Site>& sites, const QList<WorkEntry>& rows);

// The worked minutes of a site's rows.
int siteTotalMinutes(const QList<WorkEntry>& rows);
