#pragma once

#include "backend/supabase_client.h"
#include "core/data/attachment.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// Makes a parent record's stored photos equal to `attachments` (in display
// order): files in `bucket`, one row per photo in `table` linked to the
// parent by `linkColumn`. New photos (bytes, no storage path) are uploaded
// to "{parentId}/{id}.jpg"; every listed photo's row is upserted with id,
// link, storage_path and captured_at, then the columns `extraColumns`
// returns (they win on equal keys). Only then are the rows of photos no
// longer listed deleted, and last the files of the rows really deleted
// (a failed removal of files is only logged under the bucket's name: the
// save is done). Answers the photos with their storage paths, in the given
// order. A photo with neither a storage path nor bytes has no file to point
// at: it is skipped (no row, not in the answer). Requests go out one after
// another; the first failure ends the sync and reaches the caller. Whatever
// step fails, no row points at a removed file and no kept photo is lost;
// what was done stays done, and a repeated sync completes it.
// With `removable` (an editor's save) only the rows of those ids are deleted,
// and only when not listed: a photo added elsewhere meanwhile stays.
QCoro::Task<QList<Attachment>> syncAttachments(QString bucket, std::shared_ptr<backend::SupabaseClient> client,
                                               QString linkColumn, QString parentId, QList<Attachment> attachments,
                                               QString table,
                                               std::function<QJsonObject(const Attachment&)> extraColumns = {},
                                               std::optional<QStringList> removable = std::nullopt);

// Signed display URLs (valid one hour) for stored paths, in one request:
// path -> full URL; paths the service cannot sign are left out. A path that
// names no file the storage can have (a "." or ".." segment, empty) is not
// asked for: it gets no URL, the others still do. Never fails: on any error
// it logs "signing urls failed" under the bucket's name and answers an
// empty map. No paths to ask for: no request.
QCoro::Task<QHash<QString, QString>> signedUrls(QString bucket, std::shared_ptr<backend::SupabaseClient> client,
                                                QStringList paths);

// The storage paths of photo rows ("storage_path"; rows without one are skipped).
QStringList storagePathsOf(const QJsonArray& photoRows);

// The storage paths of the photo rows embedded under `photosKey` in each of `rows`.
QStringList embeddedStoragePaths(const QJsonArray& rows, const QString& photosKey);

// Writes a parent's child rows: upserts `rows` (if any), then deletes the
// rows of `table` linked to `parentId` whose ids are not among them, so a
// failure in between leaves the old children, never none. With `removable`
// (an editor's save) only the rows of those ids are deleted, and only when
// not among `rows`: a child added elsewhere meanwhile stays.
QCoro::Task<void> replaceChildRows(std::shared_ptr<backend::SupabaseClient> client, QString table,
                                   QString linkColumn, QString parentId, QJsonArray rows,
                                   std::optional<QStringList> removable = std::nullopt);

// Removes stored files whose rows are already gone, in one request. A
// failure leaves unreferenced files behind, nothing the user can see: it is
// logged under `logName` as "removing photo files failed". No paths: no request.
QCoro::Task<void> removeStoredFiles(QString bucket, std::shared_ptr<backend::SupabaseClient> client,
                                    QStringList paths, QString logName);

// Where a record with photos lives.
struct PhotoOwnerTables {
    QString table;        // the records
    QString photosTable;  // their photo rows
    QString linkColumn;   // the photo rows' link to the record
    QString bucket;       // the photo files
    QString logName;
};

// Deletes the record `id` with its photos: reads the photo rows' paths,
// deletes the record (its child rows go with it), then removes the files,
// so a failed delete leaves no record whose pictures are gone. When the
// service deleted no row, the files stay and the delete fails with
// NotDeletedError (core/data/deletes.h).
QCoro::Task<void> deleteRowWithPhotos(std::shared_ptr<backend::SupabaseClient> client, PhotoOwnerTables tables,
                                      QString id);

// captured_at as written to the photo tables: ISO 8601 with milliseconds,
// no zone designator for a local time.
QString capturedAtText(const QDateTime& t);
