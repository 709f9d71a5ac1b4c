#pragma once

#include "core/data/attachment.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

// Where the photo views get their pictures: decoded off the UI thread, turned
// upright by their orientation tag, and kept in a process-wide cache; pictures
// behind a URL are downloaded through the app's network access manager.
namespace photo_loader {

// How large a decoded picture is kept: small for thumbnails, whole otherwise.
enum class Detail { thumbnail, full };

// The picture an attachment shows: its bytes when it has them, otherwise its
// URL; none when it has neither.
struct Source {
    QString key;  // the same picture always has the same key
    std::optional<QByteArray> bytes;
    QUrl url;
};
std::optional<Source> sourceOf(const Attachment& attachment);

// The cached picture, or a null image.
QImage cached(const Source& source, Detail detail);

// Loads and decodes the picture. A null image when it cannot be loaded or
// decoded. Resumes on the calling (UI) thread. A download still running
// when `cancelWith` (optional) is destroyed is aborted.
QCoro::Task<QImage> load(Source source, Detail detail, QPointer<QObject> cancelWith = {});

// Empties the caches (tests).
void clearCache();

}  // namespace photo_loader
