#pragma once

#include "core/data/attachment.h"
#include "core/l10n/app_l10n.h"
#include "core/widgets/photo_source.h"
#include "features/entries/data/photo_picker.h"

#include <QByteArray>
#include <QList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Picks pictures with the platform's picker and turns each into a compact
// JPEG (see compressPhoto), one after another in a worker thread.
class PhotoService {
public:
    explicit PhotoService(std::shared_ptr<PhotoPicker> picker) : picker_(std::move(picker)) {}

    // `camera`: one picture taken; `gallery`: any number chosen. Each becomes
    // an Attachment with a new id, captured when its compression finished,
    // the compressed bytes and no caption, path or URL, in the picker's
    // order. Empty when the user cancels. Picker errors pass through as they
    // are; a failure with any one picture fails the whole pick.
    QCoro::Task<QList<Attachment>> pickFrom(PhotoSource source);

    // One picture, taken or chosen, compressed; none when the user cancels.
    // A file that is no decodable picture, too large, or unreadable fails
    // with the PhotoError of compressPhotoFileInBackground.
    QCoro::Task<std::optional<QByteArray>> pickImageBytes(PhotoSource source);

    PhotoPicker& picker() const { return *picker_; }

private:
    std::shared_ptr<PhotoPicker> picker_;
};

// What an editor's "add photos" got: the photos (none when the user
// cancelled), or that the pick failed.
struct PickedPhotos {
    QList<Attachment> photos;
    bool failed = false;
};

// `service->pickFrom(source)` for an editor: a failure is written to the
// developer log ("picking photos failed" under `area`) and answered as
// `failed`; it never escapes.
QCoro::Task<PickedPhotos> pickPhotosFor(std::shared_ptr<PhotoService> service, PhotoSource source, QString area);

// The user's words for why a picked picture was refused (a PhotoError: not
// a picture, too large, unreadable); none for any other failure.
std::optional<QString> photoErrorText(const AppL10n& l10n, std::exception_ptr error);
