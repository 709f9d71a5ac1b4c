#pragma once

#include "async/stream.h"
#include "features/entries/domain/work_entry.h"

#include <QCoro/QCoroTask>
#include <QList>

// The site-log rows with their shifts and photos.
class EntriesRepository {
public:
    virtual ~EntriesRepository() = default;

    // One site's rows, oldest day first; a new list after every change.
    virtual async::Stream<QList<WorkEntry>> watchEntriesForSite(QString siteId) = 0;
    // All rows the user may see; a new list after every change.
    virtual async::Stream<QList<WorkEntry>> watchAll() = 0;
    // Creates or replaces the row with its shifts and photos and yields it as
    // stored (photos as synchronised, updatedAt set to now). `notify` asks
    // the backend to send the protocol mail of a newly created row. The
    // author (`created_by`, `createdByName`) is written only when the row is
    // created; a stored row keeps its author whoever saves it.
    virtual QCoro::Task<WorkEntry> save(WorkEntry row, bool notify = false) = 0;
    // Stores what an editor changed of the stored row it loaded (`loaded`):
    // the row and the shifts and photos it lists; of the stored shifts and
    // photos only those of `loaded` it no longer lists are deleted, so ones
    // added elsewhere meanwhile stay. Sends no new-row mail; yields like save().
    virtual QCoro::Task<WorkEntry> saveEdited(WorkEntry row, WorkEntry loaded) = 0;
    // Removes the row and its stored photo files.
    virtual QCoro::Task<void> remove(QString id) = 0;
    // Removes every row of the site and their stored photo files.
    virtual QCoro::Task<void> deleteForSite(QString siteId) = 0;
    virtual void dispose() = 0;
};
