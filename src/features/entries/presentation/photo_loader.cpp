#include "features/entries/presentation/photo_loader.h"

#include "core/data/photo_limits.h"
#include "image/decode.h"
#include "net/network_access.h"

#include <QCache>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

namespace photo_loader {

namespace {

// Thumbnails are decoded with their longer side at most this large: enough
// for a 92-pixel tile covered by a picture of up to 2:1 on a 2× screen.
constexpr int kThumbnailSide = 512;

// Decoded pictures by key, costed in KiB.
QCache<QString, QImage>& decodedCache() {
    static QCache<QString, QImage> cache(128 * 1024);
    return cache;
}

// Downloaded files by key, costed in KiB.
QCache<QString, QByteArray>& downloadCache() {
    static QCache<QString, QByteArray> cache(32 * 1024);
    return cache;
}

QString cacheKey(const Source& source, Detail detail) {
    return source.key + (detail == Detail::thumbnail ? QStringLiteral("@thumb") : QStringLiteral("@full"));
}

QImage decode(const QByteArray& bytes, Detail detail) {
    // A picture that declares too many pixels is not decoded at all.
    const QImage picture = image::decodeBounded(bytes, detail == Detail::thumbnail ? kThumbnailSide : 0);
    if (picture.isNull()) return {};
    // Prepared for fast painting.
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
}

QFuture<QImage> decodeInPool(QByteArray bytes, Detail detail) {
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, bytes = std::move(bytes), detail] {
        try {
            promise->addResult(decode(bytes, detail));
        } catch (...) {
            promise->addResult(QImage());
        }
        promise->finish();
    });
    return future;
}

// The file behind the URL, or none when it cannot be had.
QCoro::Task<std::optional<QByteArray>> download(QUrl url, QString key, QPointer<QObject> cancelWith) {
    if (const QByteArray* hit = downloadCache().object(key)) co_return *hit;
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    QPointer<QNetworkReply> reply = net::networkAccessManager().get(request);
    // A file past the cap is cut off as soon as its size shows, whether
    // announced or counted while it arrives.
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [raw = reply.data(), tooLarge](qint64 received, qint64 total) {
        if (*tooLarge || (received <= kMaxPhotoDownloadBytes && total <= kMaxPhotoDownloadBytes)) return;
        *tooLarge = true;
        raw->abort();
    });
    // Queued: the waiting caller resumes once its owner is gone entirely, not
    // from inside the owner's destructor.
    if (cancelWith)
        QObject::connect(cancelWith.data(), &QObject::destroyed, reply.data(), &QNetworkReply::abort,
                         Qt::QueuedConnection);
    co_await reply.data();
    if (!reply) co_return std::nullopt;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*tooLarge || reply->error() != QNetworkReply::NoError ||
        (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)))
        co_return std::nullopt;
    // A reply that finished before its progress was told (local files) is
    // measured here, and read no further than one byte past the cap.
    if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxPhotoDownloadBytes)
        co_return std::nullopt;
    QByteArray bytes = reply->read(kMaxPhotoDownloadBytes + 1);
    if (bytes.size() > kMaxPhotoDownloadBytes) co_return std::nullopt;
    downloadCache().insert(key, new QByteArray(bytes), std::max<qsizetype>(1, bytes.size() / 1024));
    co_return bytes;
}

}  // namespace

std::optional<Source> sourceOf(const Attachment& attachment) {
    if (attachment.bytes)
        return Source{QStringLiteral("bytes:%1:%2:%3")
                          .arg(attachment.id)
                          .arg(attachment.bytes->size())
                          .arg(qHash(*attachment.bytes), 0, 16),
                      attachment.bytes, {}};
    if (attachment.url && !attachment.url->isEmpty())
        // A stored file never changes, while its signed URL does with every read.
        return Source{QStringLiteral("file:") + attachment.storagePath.value_or(*attachment.url), std::nullopt,
                      QUrl(*attachment.url)};
    return std::nullopt;
}

QImage cached(const Source& source, Detail detail) {
    const QImage* hit = decodedCache().object(cacheKey(source, detail));
    return hit ? *hit : QImage();
}

QCoro::Task<QImage> load(Source source, Detail detail, QPointer<QObject> cancelWith) {
    const QString key = cacheKey(source, detail);
    if (const QImage* hit = decodedCache().object(key)) co_return *hit;
    QByteArray bytes;
    if (source.bytes) {
        bytes = *source.bytes;
    } else {
        auto downloading = download(source.url, source.key, cancelWith);
        std::optional<QByteArray> file = co_await std::move(downloading);
        if (!file) co_return QImage();
        bytes = std::move(*file);
    }
    QFuture<QImage> decoding = decodeInPool(std::move(bytes), detail);
    QImage image = co_await decoding;
    if (!image.isNull())
        decodedCache().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    co_return image;
}

void clearCache() {
    decodedCache().clear();
    downloadCache().clear();
}

}  // namespace photo_loader
