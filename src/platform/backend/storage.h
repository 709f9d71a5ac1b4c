#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace backend {

class SupabaseClient;

struct FileOptions {
    QString contentType = QStringLiteral("application/octet-stream");
    QString cacheControl = QStringLiteral("3600");  // seconds
    bool upsert = false;                             // replace an existing file
};

struct SignedUrl {
    QString path;
    std::optional<QString> url;  // the full URL; none when the service could not sign the path
    QString error;
};

// One bucket of the storage interface. Paths lose leading, trailing and
// doubled slashes; a path with a "." or ".." segment fails with
// std::invalid_argument before any request. Every call fails with
// ServiceError on an error answer.
class StorageBucket {
public:
    StorageBucket(std::shared_ptr<SupabaseClient> client, QString bucket);

    // Answers the stored object's key ("bucket/path").
    QCoro::Task<QString> upload(const QString& path, const QByteArray& data, const FileOptions& options = {}) const;
    // `maxBytes` > 0: a file larger than that fails with ResponseTooLargeError
    // before it is held in memory.
    QCoro::Task<QByteArray> download(const QString& path, qint64 maxBytes = 0) const;
    // Removes many files in one request; answers the removed objects.
    QCoro::Task<QJsonArray> remove(const QStringList& paths) const;
    // Signs many paths in one request, answers one entry per path.
    QCoro::Task<QList<SignedUrl>> createSignedUrls(const QStringList& paths, int expiresInSeconds) const;

    static QString cleanPath(const QString& path);

private:
    std::shared_ptr<SupabaseClient> client_;
    QString bucket_;
};

}  // namespace backend
