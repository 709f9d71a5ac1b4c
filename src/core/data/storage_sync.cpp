#include "core/data/storage_sync.h"

#include "log/developer_log.h"

#include <QSet>

QString capturedAtText(const QDateTime& t) {
    if (t.timeSpec() == Qt::LocalTime) return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return t.toString(Qt::ISODateWithMs);
}

QCoro::Task<QList<Attachment>> syncAttachments(QString bucket, std::shared_ptr<backend::SupabaseClient> client,
                                               QString linkColumn, QString parentId, QList<Attachment> attachments,
                                               QString table,
                                               std::function<QJsonObject(const Attachment&)> extraColumns) {
    const QJsonArray stored =
        co_await client->from(table).select(QStringLiteral("id, storage_path")).eq(linkColumn, parentId).rows();

    QSet<QString> wanted;
    for (const auto& a : attachments) wanted.insert(a.id);
    QStringList droppedIds;
    QStringList droppedPaths;
    for (const auto& v : stored) {
        const QJsonObject row = v.toObject();
        const QString id = row.value("id").toString();
        if (wanted.contains(id)) continue;
        droppedIds.append(id);
        const QString path = row.value("storage_path").toString();
        if (!path.isEmpty()) droppedPaths.append(path);
    }
    if (!droppedIds.isEmpty()) {
        if (!droppedPaths.isEmpty()) co_await client->storage(bucket).remove(droppedPaths);
        co_await client->from(table).remove().in(QStringLiteral("id"), droppedIds).execute();
    }

    QList<Attachment> result;
    for (const auto& a : attachments) {
        if (!a.storagePath && !a.bytes) {
            devlog::write(QStringLiteral("photo without file skipped: ") + a.id, bucket);
            continue;
        }
        const QString path = a.storagePath.value_or(parentId + QLatin1Char('/') + a.id + QStringLiteral(".jpg"));
        if (!a.storagePath)
            co_await client->storage(bucket).upload(
                path, *a.bytes, {.contentType = QStringLiteral("image/jpeg"), .cacheControl = QStringLiteral("3600"), .upsert = true});
        QJsonObject row;
        row.insert("id", a.id);
        row.insert(linkColumn, parentId);
        row.insert("storage_path", path);
        row.insert("captured_at", capturedAtText(a.capturedAt));
        if (extraColumns) {
            const QJsonObject extra = extraColumns(a);
            for (auto it = extra.begin(); it != extra.end(); ++it) row.insert(it.key(), it.value());
        }
        co_await client->from(table).upsert(row).execute();
        result.append(a.copyWith({.storagePath = path}));
    }
    co_return result;
}

QCoro::Task<QHash<QString, QString>> signedUrls(QString bucket, std::shared_ptr<backend::SupabaseClient> client,
                                                QStringList paths) {
    QHash<QString, QString> urls;
    if (paths.isEmpty()) co_return urls;
    try {
        const auto answered = co_await client->storage(bucket).createSignedUrls(paths, 3600);
        for (const auto& s : answered)
            if (s.url) urls.insert(s.path, *s.url);
    } catch (...) {
        devlog::write(QStringLiteral("signing urls failed"), bucket, std::current_exception());
        urls.clear();
    }
    co_return urls;
}
