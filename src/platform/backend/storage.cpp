/*
 * Uploads, downloads, deletes and signs objects of one bucket over the storage HTTP interface.
 * Each operation normalises the caller's paths with cleanPath, builds a request and sends it
 * through the shared client. An answer that is not ok becomes a ServiceError before its body is
 * used. Object paths are percent-encoded where they go into a URL, but stay plain inside JSON
 * bodies.
 */
#include "backend/storage.h"

#include "backend/errors.h"
#include "backend/supabase_client.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace backend {

namespace {

// Encodes segment by segment so that the slashes survive: "a b/c#1.jpg" becomes "a%20b/c%231.jpg".
// The input must not be encoded yet, as an existing "%20" would turn into "%2520". Empty segments
// are kept, so a leading slash stays.
QString encodePath(const QString& path) {
    QStringList parts = path.split(QLatin1Char('/'));
    for (auto& p : parts) p = QString::fromLatin1(QUrl::toPercentEncoding(p));
    return parts.join(QLatin1Char('/'));
}

// The service names the object unencoded inside a signed URL
// ("/object/sign/bucket/50% off #2.jpg?token=..."): each segment of the
// path is encoded, so that the URL names that object; the query (the
// token) is kept as it came.
QString encodeSignedUrl(const QString& relative) {
    // The last match is taken because an object's name may itself contain "?token=". For
    // "/object/sign/b/50% off.jpg?token=abc" the path becomes "/object/sign/b/50%25%20off.jpg" and
    // "?token=abc" is appended unchanged.
    const qsizetype query = relative.lastIndexOf(QStringLiteral("?token="));
    const QString path = query < 0 ? relative : relative.left(query);
    return encodePath(path) + (query < 0 ? QString() : relative.mid(query));
}

void ensureOk(const HttpResponse& res) {
    if (!res.ok()) throw ServiceError::fromResponse(res.status, res.body);
}

}  // namespace

StorageBucket::StorageBucket(std::shared_ptr<SupabaseClient> client, QString bucket)
    : client_(std::move(client)), bucket_(std::move(bucket)) {}

// Drops leading, trailing and doubled slashes: "/a//b/" gives "a/b". Only whole segments are
// refused, so "..a" passes while "a/../b" throws. Inside the coroutines below, the exception
// reaches the caller when the task is awaited.
QString StorageBucket::cleanPath(const QString& path) {
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "." and ".." would point elsewhere once a server or proxy resolves them.
    for (const QString& part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            throw std::invalid_argument("storage path with a \".\" or \"..\" segment");
    return parts.join(QLatin1Char('/'));
}

QCoro::Task<QString> StorageBucket::upload(const QString& path, const QByteArray& data,
                                           const FileOptions& options) const {
    // The coroutine's own reference keeps the client alive while suspended, even if this bucket
    // object goes away. For the same reason, members and reference parameters are read only before
    // the co_await.
    auto client = client_;
    HttpRequest req;
    req.method = "POST";
    req.url = QUrl(client->endpoint("/storage/v1/object/") + encodePath(bucket_ + QLatin1Char('/') + cleanPath(path)));
    req.setHeader("Content-Type", options.contentType.toUtf8());
    req.setHeader("Cache-Control", "max-age=" + options.cacheControl.toUtf8());
    req.setHeader("x-upsert", options.upsert ? "true" : "false");
    req.body = data;
    const HttpResponse res = co_await client->send(std::move(req));
    ensureOk(res);
    // A body that isn't a JSON object, or has no Key, gives an empty string rather than an error.
    co_return QJsonDocument::fromJson(res.body).object().value("Key").toString();
}

QCoro::Task<QByteArray> StorageBucket::download(const QString& path, qint64 maxBytes) const {
    auto client = client_;
    HttpRequest req;
    req.method = "GET";
    req.maxResponseBytes = maxBytes;
    req.url = QUrl(client->endpoint("/storage/v1/object/authenticated/") +
                   encodePath(bucket_ + QLatin1Char('/') + cleanPath(path)));
    const HttpResponse res = co_await client->send(std::move(req));
    ensureOk(res);
    co_return res.body;
}

QCoro::Task<QJsonArray> StorageBucket::remove(const QStringList& paths) const {
    auto client = client_;
    QJsonArray prefixes;
    // Names in the body are cleaned but not encoded, unlike the bucket in the URL. One refused
    // path throws before anything is sent, so no object of the list is deleted.
    for (const auto& p : paths) prefixes.append(cleanPath(p));
    HttpRequest req;
    req.method = "DELETE";
    req.url = QUrl(client->endpoint("/storage/v1/object/") + encodePath(bucket_));
    req.setHeader("Content-Type", "application/json");
    req.body = QJsonDocument(QJsonObject{{"prefixes", prefixes}}).toJson(QJsonDocument::Compact);
    const HttpResponse res = co_await client->send(std::move(req));
    ensureOk(res);
    co_return QJsonDocument::fromJson(res.body).array();
}

QCoro::Task<QList<SignedUrl>> StorageBucket::createSignedUrls(const QStringList& paths, int expiresInSeconds) const {
    auto client = client_;
    QJsonArray cleaned;
    for (const auto& p : paths) cleaned.append(cleanPath(p));
    HttpRequest req;
    req.method = "POST";
    req.url = QUrl(client->endpoint("/storage/v1/object/sign/") + encodePath(bucket_));
    req.setHeader("Content-Type", "application/json");
    req.body = QJsonDocument(QJsonObject{{"expiresIn", expiresInSeconds}, {"paths", cleaned}})
                   .toJson(QJsonDocument::Compact);
    const HttpResponse res = co_await client->send(std::move(req));
    ensureOk(res);
    const QJsonDocument doc = QJsonDocument::fromJson(res.body);
    // A successful status with some other body is still treated as a failure, since array() would
    // quietly yield an empty list.
    if (!doc.isArray()) throw ServiceError(res.status, {}, QStringLiteral("signing answered no list"));
    QList<SignedUrl> out;
    const QString base = client->endpoint("/storage/v1");
    for (const auto& v : doc.array()) {
        const QJsonObject o = v.toObject();
        SignedUrl s;
        s.path = o.value("path").toString();
        const QString rel = o.value("signedURL").toString();
        // An entry without a signed URL keeps an empty url instead of the bare base address. One
        // failed path therefore doesn't fail the call; callers have to look at each entry's url
        // and error.
        if (!rel.isEmpty()) s.url = base + encodeSignedUrl(rel);
        s.error = o.value("error").toString();
        out.append(s);
    }
    co_return out;
}

}  // namespace backend
