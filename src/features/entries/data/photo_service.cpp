#include "features/entries/data/photo_service.h"

#include "core/utils/new_id.h"
#include "features/entries/data/photo_compression.h"

#include <QDateTime>

// Tasks are made into named locals before they are awaited: GCC 12 may
// destroy temporaries of a co_await expression twice.

QCoro::Task<QList<Attachment>> PhotoService::pickFrom(PhotoSource source) {
    const std::shared_ptr<PhotoPicker> picker = picker_;
    auto picking = picker->pickImages(source, source == PhotoSource::gallery);
    const QStringList files = co_await std::move(picking);
    QList<Attachment> photos;
    photos.reserve(files.size());
    for (const QString& file : files) {
        auto compressing = compressPhotoFileInBackground(file);
        QByteArray bytes = co_await std::move(compressing);
        photos.append(Attachment{
            .id = newId(),
            .capturedAt = QDateTime::currentDateTime(),
            .bytes = std::move(bytes),
            .storagePath = std::nullopt,
            .url = std::nullopt,
            .caption = QString(),
        });
    }
    co_return photos;
}

QCoro::Task<std::optional<QByteArray>> PhotoService::pickImageBytes(PhotoSource source) {
    const std::shared_ptr<PhotoPicker> picker = picker_;
    auto picking = picker->pickImages(source, false);
    const QStringList files = co_await std::move(picking);
    if (files.isEmpty()) co_return std::nullopt;
    auto compressing = compressPhotoFileInBackground(files.constFirst());
    co_return co_await std::move(compressing);
}
