/*
 * Keeps the site-log rows in an in-memory table that starts with demo data. Reads are streams on
 * that table and writes go straight into it, so both watch methods draw on the same rows. The
 * writing methods are coroutines only to fit the interface: they finish without waiting for
 * anything.
 */
#include "features/entries/data/local_entries_repository.h"

#include "core/data/deletes.h"
#include "core/data/edited_children.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// The ids of the in-memory sites store's two demo sites.
const QString firstDemoSite = u"site-1"_s;
const QString secondDemoSite = u"site-2"_s;
}  // namespace

// The dates are relative to today, so the demo rows stay recent: with 2 May as today they fall on
// 1 May and 29 April, in two different months. The first shift spans 990 - 420 = 570 minutes, or
// 525 after its break of 45.
QList<WorkEntry> LocalEntriesRepository::demoEntries(QDate today) {
    return {
        WorkEntry{
            .id = u"entry-1"_s,
            .siteId = firstDemoSite,
            .date = today.addDays(-1),
            .shifts = {
                WorkerShift{.id = u"shift-1"_s, .workerName = u"Telo Quarnet"_s, .employeeId = u"emp-telo"_s,
                            .startMinutes = 420, .endMinutes = 990, .breakMinutes = 45, .note = u"Schalung Ostwand"_s},
                WorkerShift{.id = u"shift-2"_s, .workerName = u"Orvena Kelmadi"_s, .employeeId = u"emp-orvena"_s,
                            .startMinutes = 480, .endMinutes = 1020, .breakMinutes = 30,
                            .note = u"Bewehrung gebunden, aufgeräumt"_s},
            },
            .description = u"Rohbau Erdgeschoss, Vorbereitung Estrich"_s,
            .createdByName = u"Telo Quarnet"_s,
        },
        WorkEntry{
            .id = u"entry-2"_s,
            .siteId = secondDemoSite,
            .date = today.addDays(-3),
            .shifts = {
                WorkerShift{.id = u"shift-3"_s, .workerName = u"Ravin Venmoor"_s, .employeeId = u"emp-ravin"_s,
                            .startMinutes = 540, .endMinutes = 900, .breakMinutes = 30, .note = u"Lieferung Fenster"_s},
            },
            .description = u"Materiallieferung angenommen"_s,
            .createdByName = u"Admin"_s,
        },
    };
}

// A given date makes the demo rows predictable; without one the system date is read once, at
// construction.
LocalEntriesRepository::LocalEntriesRepository(std::optional<QDate> today)
    : table_(demoEntries(today.value_or(QDate::currentDate()))) {}

// Filters and sorts each list the table publishes. The site id is captured by value because the
// stream outlives this call.
async::Stream<QList<WorkEntry>> LocalEntriesRepository::watchEntriesForSite(QString siteId) {
    return table_.watch().map([siteId](const QList<WorkEntry>& all) {
        QList<WorkEntry> rows;
        for (const WorkEntry& row : all)
            if (row.siteId == siteId) rows.append(row);
        // The stable sort leaves rows of the same day in table order, so they do not swap places
        // between updates.
        std::stable_sort(rows.begin(), rows.end(), [](const WorkEntry& a, const WorkEntry& b) { return a.date < b.date; });
        return rows;
    });
}

// Passes the lists on in table order, without the sorting by day that the per-site stream does.
async::Stream<QList<WorkEntry>> LocalEntriesRepository::watchAll() { return table_.watch(); }

// Replaces the whole stored row, including its shifts and photos, or adds it when the id is new.
// The notify argument has no effect here: no mail is sent.
QCoro::Task<WorkEntry> LocalEntriesRepository::save(WorkEntry row, bool) {
    row.updatedAt = QDateTime::currentDateTime();
    const QString id = row.id;
    // A stored row keeps its author, whoever saves it.
    if (const auto stored = table_.find([&id](const WorkEntry& r) { return r.id == id; }))
        row.createdByName = stored->createdByName;
    table_.upsert([&id](const WorkEntry& r) { return r.id == id; }, row);
    co_return row;
}

// Merges three states: the edited row, the row as the editor loaded it and the row as stored now.
// If shifts a and b were loaded, c was added elsewhere and the editor removed b, then a and c are
// stored: b was known and dropped, c was never seen by the editor.
QCoro::Task<WorkEntry> LocalEntriesRepository::saveEdited(WorkEntry row, WorkEntry loaded) {
    row.updatedAt = QDateTime::currentDateTime();
    const QString id = row.id;
    const auto byId = [&id](const WorkEntry& r) { return r.id == id; };
    WorkEntry toStore = row;
    // Without a stored row there is nothing to merge, and the edited row is inserted as it is.
    if (const std::optional<WorkEntry> stored = table_.find(byId)) {
        toStore.shifts = withChildrenAddedElsewhere(row.shifts, loaded.shifts, stored->shifts,
                                                    [](const WorkerShift& s) { return s.id; });
        toStore.photos = withChildrenAddedElsewhere(row.photos, loaded.photos, stored->photos,
                                                    [](const Attachment& a) { return a.id; });
    }
    table_.upsert(byId, toStore);
    co_return row;
}

QCoro::Task<void> LocalEntriesRepository::remove(QString id) {
    // The outcome of the removal is handed to requireDeleted, whereas deleteForSite ignores it,
    // since a site may well have no rows.
    requireDeleted(table_.remove([&id](const WorkEntry& r) { return r.id == id; }));
    co_return;
}

QCoro::Task<void> LocalEntriesRepository::deleteForSite(QString siteId) {
    table_.remove([&siteId](const WorkEntry& r) { return r.siteId == siteId; });
    co_return;
}

void LocalEntriesRepository::dispose() { table_.dispose(); }
