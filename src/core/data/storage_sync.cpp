#include "core/data/storage_sync.h"

#include "core/data/deletes.h"

#include "log/developer_log.h"

#include <QSet>

#include <stdexcept>

QString capturedAtText(const QDateTime& t) {
    if (t.timeSpec() == Qt::LocalTime) return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return t.toString(Qt::ISODateWithMs);
}

QCoro::Task<QList<Attachment>> syncAttachments(QString bucket, std::shared_ptr<backend::SupabaseClient> client,
                                               QString linkColumn, QString parentId, QList<Attachment> attachments,
                                               QString table,
                                               std::function<QJsonObject(const Attachment&)> extraColumns,
                                               std::optional<QStringList> removable) {
    // An editor's save names the rows it may delete; it need not read them.
    QJsonArray stored;
    if (!removable) {
        auto readStored =
            client->from(table).select(QStringLiteral("id, storage_path")).eq(linkColumn, parentId).rows();
        stored = co_await std::move(readStored);
    }

    // Written first: the new files, then every kept photo's row. A failure
    // here leaves the old rows and their files as they were.
    QList<Attachment> result;
    for (const auto& a : attachments) {
        if (!a.storagePath && !a.bytes) {
            devlog::write(QStringLiteral("photo without file skipped: ") + a.id, bucket);
            continue;
        }
        const QString path = a.storagePath.value_or(parentId + QLatin1Char('/') + a.id + QStringLiteral(".jpg"));
        if (!a.storagePath) {
            auto upload = client->storage(bucket).upload(
                path, *a.bytes,
                {.contentType = QStringLiteral("image/jpeg"), .cacheControl = QStringLiteral("3600"), .upsert = true});
            co_await std::move(upload);
        }
        QJsonObject row;
        row.insert("id", a.id);
        row.insert(linkColumn, parentId);
        row.insert("storage_path", path);
        row.insert("captured_at", capturedAtText(a.capturedAt));
        if (extraColumns) {
            const QJsonObject extra = extraColumns(a);
            for (auto it = extra.begin(); it != extra.end(); ++it) row.insert(it.key(), it.value());
        }
        auto upsert = client->from(table).upsert(row).execute();
        co_await std::move(upsert);
        result.append(a.copyWith({.storagePath = path}));
    }

    // Then the rows of the photos no longer listed, and last the files of the
    // rows that were really deleted, so that no row ever points at a removed
    // file. A photo listed again keeps its row: its id is among the wanted.
    QSet<QString> wanted;
    for (const auto& a : attachments) wanted.insert(a.id);
    QStringList droppedIds;
    if (removable) {
        for (const QString& id : *removable)
            if (!wanted.contains(id)) droppedIds.append(id);
    } else {
        for (const auto& v : stored) {
            const QString id = v.toObject().value("id").toString();
            if (!wanted.contains(id)) droppedIds.append(id);
        }
    }
    if (!droppedIds.isEmpty()) {
        auto removing = client->from(table).remove();
        // Ids named by the caller are deleted only among this record's photos.
        if (removable) removing.eq(linkColumn, parentId);
        auto removeRows = removing.in(QStringLiteral("id"), droppedIds).select(QStringLiteral("id, storage_path")).rows();
        const QJsonArray deleted = co_await std::move(removeRows);
        // The save itself is done: a file left behind is only logged.
        auto removeFiles = removeStoredFiles(bucket, client, storagePathsOf(deleted), bucket);
        co_await std::move(removeFiles);
    }
    co_return result;
}

QCoro::Task<QHash<QString, QString>> signedUrls(QString bucket, std::shared_ptr<backend::SupabaseClient> client,
                                                QStringList paths) {
    QHash<QString, QString> urls;
    // A path that names no file the storage can have (a "." or ".." segment,
    // nothing but slashes) would fail the whole request and leave every
    // photo of the list without its picture: it is left out, and only its
    // own photo shows the placeholder.
    QStringList signable;
    for (const QString& path : std::as_const(paths)) {
        bool usable = false;
        try {
            usable = !backend::StorageBucket::cleanPath(path).isEmpty();
        } catch (const std::invalid_argument&) {
        }
        if (usable) signable.append(path);
        else devlog::write(QStringLiteral("a photo path that names no file was left out"), bucket);
    }
    if (signable.isEmpty()) co_return urls;
    try {
        const backend::StorageBucket storage = client->storage(bucket);
        auto signing = storage.createSignedUrls(signable, 3600);
        const auto answered = co_await std::move(signing);
        for (const auto& s : answered) {
            if (s.url) urls.insert(s.path, *s.url);
            else devlog::write(QStringLiteral("signing a url failed: ") + s.error, bucket);
        }
    } catch (...) {
        devlog::write(QStringLiteral("signing urls failed"), bucket, std::current_exception());
        urls.clear();
    }
    co_return urls;
}

QStringList storagePathsOf(const QJsonArray& photoRows) {
    QStringList paths;
    for (const QJsonValue& photo : photoRows) {
        const QJsonValue path = photo[QStringLiteral("storage_path")];
        if (path.isString()) paths.append(path.toString());
    }
    return paths;
}

QStringList embeddedStoragePaths(const QJsonArray& rows, const QString& photosKey) {
    QStringList paths;
    for (const QJsonValue& row : rows) paths.append(storagePathsOf(row[photosKey].toArray()));
    return paths;
}

QCoro::Task<void> replaceChildRows(std::shared_ptr<backend::SupabaseClient> client, QString table,
                                   QString linkColumn, QString parentId, QJsonArray rows,
                                   std::optional<QStringList> removable) {
    QStringList keptIds;
    for (const QJsonValue& row : rows) keptIds.append(row[QStringLiteral("id")].toString());
    if (!rows.isEmpty()) {
        auto write = client->from(table).upsert(rows).execute();
        co_await std::move(write);
    }
    if (removable) {
        QStringList dropped;
        for (const QString& id : *removable)
            if (!keptIds.contains(id)) dropped.append(id);
        if (dropped.isEmpty()) co_return;
        auto removeDropped = client->from(table).remove().eq(linkColumn, parentId).in(QStringLiteral("id"), dropped).execute();
        co_await std::move(removeDropped);
        co_return;
    }
    auto stale = client->from(table).remove().eq(linkColumn, parentId);
    if (!keptIds.isEmpty()) stale.not_().in(QStringLiteral("id"), keptIds);
    auto removeStale = stale.execute();
    co_await std::move(removeStale);
}

QCoro::Task<void> removeStoredFiles(QString bucket, std::shared_ptr<backend::SupabaseClient> client,
                                    QStringList paths, QString logName) {
    if (paths.isEmpty()) co_return;
    try {
        auto request = client->storage(bucket).remove(paths);
        co_await std::move(request);
    } catch (...) {
        devlog::write(QStringLiteral("removing photo files failed"), logName, std::current_exception());
    }
}

QCoro::Task<void> deleteRowWithPhotos(std::shared_ptr<backend::SupabaseClient> client, PhotoOwnerTables tables,
                                      QString id) {
    auto readPaths =
        client->from(tables.photosTable).select(QStringLiteral("storage_path")).eq(tables.linkColumn, id).rows();
    const QJsonArray photoRows = co_await std::move(readPaths);
    // A record that was not deleted (gone already, or not ours to delete)
    // fails here and keeps its files.
    auto removeRow = deleteById(client, tables.table, id);
    co_await std::move(removeRow);
    auto removeFiles = removeStoredFiles(tables.bucket, client, storagePathsOf(photoRows), tables.logName);
    co_await std::move(removeFiles);
}
