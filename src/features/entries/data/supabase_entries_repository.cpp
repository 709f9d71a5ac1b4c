#include "features/entries/data/supabase_entries_repository.h"

#include "async/task.h"
#include "core/data/deletes.h"
#include "core/data/edited_children.h"
#include "core/data/storage_sync.h"
#include "core/data/signed_in_user.h"
#include "core/data/watch_query.h"
#include "log/developer_log.h"

#include <QJsonArray>

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString entriesTable = u"entries"_s;
const QString shiftsTable = u"entry_shifts"_s;
const QString photosTable = u"entry_photos"_s;
const QString bucket = u"entry-photos"_s;
const QString logName = u"entries"_s;

const QString selectColumns =
    u"id,site_id,work_date,description,custom_values,created_by_name,updated_at,"
    u"entry_shifts(id,employee_id,worker_name,start_minutes,end_minutes,break_minutes,note,position),"
    u"entry_photos(id,storage_path,captured_at)"_s;

// Rows oldest day first, optionally of one site, with their photos' signed URLs.
QCoro::Task<QList<WorkEntry>> fetchEntries(std::shared_ptr<backend::SupabaseClient> client,
                                           std::optional<QString> siteId) {
    auto query = client->from(entriesTable).select(selectColumns);
    if (siteId) query.eq(u"site_id"_s, *siteId);
    query.order(u"work_date"_s);
    auto request = query.rows();
    const QJsonArray rows = co_await std::move(request);

    auto signing = signedUrls(bucket, client, embeddedStoragePaths(rows, photosTable));
    const auto urls = co_await std::move(signing);

    QList<WorkEntry> entries;
    entries.reserve(rows.size());
    for (const QJsonValue& row : rows) entries.append(WorkEntry::fromRow(row.toObject(), urls));
    co_return entries;
}

// Asks the server to send the protocol mail of a new row; failures are logged.
QCoro::Task<void> notifyNewEntry(std::shared_ptr<backend::SupabaseClient> client, QString entryId) {
    try {
        auto request = client->invoke(u"notify-entry"_s, QJsonObject{{u"entryId"_s, entryId}});
        co_await std::move(request);
    } catch (...) {
        devlog::write(u"protocol mail failed"_s, logName, std::current_exception());
    }
}

}  // namespace

SupabaseEntriesRepository::SupabaseEntriesRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<WorkEntry>> SupabaseEntriesRepository::watchEntriesForSite(QString siteId) {
    auto client = client_;
    return watchQuery<QList<WorkEntry>>(client, [client, siteId] { return fetchEntries(client, siteId); },
                                        {entriesTable, shiftsTable, photosTable});
}

async::Stream<QList<WorkEntry>> SupabaseEntriesRepository::watchAll() {
    auto client = client_;
    return watchQuery<QList<WorkEntry>>(client, [client] { return fetchEntries(client, std::nullopt); },
                                        {entriesTable, shiftsTable, photosTable});
}

QCoro::Task<WorkEntry> SupabaseEntriesRepository::save(WorkEntry row, bool notify) {
    return store(std::move(row), notify, std::nullopt);
}

QCoro::Task<WorkEntry> SupabaseEntriesRepository::saveEdited(WorkEntry row, WorkEntry loaded) {
    return store(std::move(row), false, std::move(loaded));
}

QCoro::Task<WorkEntry> SupabaseEntriesRepository::store(WorkEntry row, bool notify, std::optional<WorkEntry> loaded) {
    auto client = client_;
    // The author is written once, when the row is made: a later save by
    // someone else (a foreman correcting a worker's row) changes the row's
    // contents, never whose row it is. The service answers an update of no
    // row with no row, so an empty answer means the row is new.
    QJsonObject contents = row.toRow(std::nullopt);
    contents.remove(u"created_by"_s);
    contents.remove(u"created_by_name"_s);
    contents.remove(u"id"_s);
    auto updateRow = client->from(entriesTable).update(contents).eq(u"id"_s, row.id).select(u"id"_s).rows();
    const QJsonArray updated = co_await std::move(updateRow);
    if (updated.isEmpty()) {
        auto insertRow = client->from(entriesTable).insert(row.toRow(signedInUserId(*client))).execute();
        co_await std::move(insertRow);
    }

    // The new shifts first, then the ones no longer listed: a failure in
    // between never leaves the row without its hours.
    QJsonArray shiftRows;
    for (qsizetype i = 0; i < row.shifts.size(); ++i)
        shiftRows.append(row.shifts[i].toRow(row.id, static_cast<int>(i)));
    std::optional<QStringList> removedShifts;
    std::optional<QStringList> removedPhotos;
    if (loaded) {
        removedShifts = removedChildIds(loaded->shifts, row.shifts, [](const WorkerShift& s) { return s.id; });
        removedPhotos = removedChildIds(loaded->photos, row.photos, [](const Attachment& a) { return a.id; });
    }
    auto shifts = replaceChildRows(client, shiftsTable, u"entry_id"_s, row.id, shiftRows, removedShifts);
    co_await std::move(shifts);

    auto sync = syncAttachments(bucket, client, u"entry_id"_s, row.id, row.photos, photosTable, {}, removedPhotos);
    QList<Attachment> photos = co_await std::move(sync);

    if (notify) async::spawn(notifyNewEntry(client, row.id), u"protocol mail failed"_s, logName);

    row.photos = std::move(photos);
    row.updatedAt = QDateTime::currentDateTime();
    co_return row;
}

QCoro::Task<void> SupabaseEntriesRepository::remove(QString id) {
    // Paths first, then the entry, then the files.
    return deleteRowWithPhotos(client_,
                               {.table = entriesTable,
                                .photosTable = photosTable,
                                .linkColumn = u"entry_id"_s,
                                .bucket = bucket,
                                .logName = logName},
                               std::move(id));
}

QCoro::Task<void> SupabaseEntriesRepository::deleteForSite(QString siteId) {
    auto client = client_;
    auto readRows = client->from(entriesTable).select(u"id,entry_photos(storage_path)"_s).eq(u"site_id"_s, siteId).rows();
    const QJsonArray rows = co_await std::move(readRows);
    // Only the files of the rows the service really deleted go.
    auto removeRows = client->from(entriesTable).remove().eq(u"site_id"_s, siteId).select(u"id"_s).execute();
    const QJsonValue deleted = co_await std::move(removeRows);
    QSet<QString> deletedIds;
    for (const QJsonValue& row : deleted.toArray()) deletedIds.insert(row[u"id"_s].toString());
    QJsonArray deletedRows;
    for (const QJsonValue& row : rows)
        if (deletedIds.contains(row[u"id"_s].toString())) deletedRows.append(row);
    const QStringList paths = embeddedStoragePaths(deletedRows, photosTable);
    auto removeFiles = removeStoredFiles(bucket, client, paths, logName);
    co_await std::move(removeFiles);
    // A row that is still there (not this account's to delete) must not be
    // left without its site: the site's delete stops here.
    if (deletedRows.size() < rows.size()) throw NotDeletedError();
}
