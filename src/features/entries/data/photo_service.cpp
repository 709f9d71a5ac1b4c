/*
 * Runs the picker, passes each returned path through background compression and hands back either
 * attachments or the bytes of one picture. Errors travel upwards as exceptions until
 * `pickPhotosFor` turns them into a flag, or `photoErrorText` turns them into words for the user.
 * The rest supplies the panel's texts in the current language and keeps them up to date.
 */
#include "features/entries/data/photo_service.h"

#include "core/utils/new_id.h"
#include "features/entries/data/photo_compression.h"
#include "features/entries/data/photo_service_provider.h"
#include "log/developer_log.h"

#include <QDateTime>

// Tasks are made into named locals before they are awaited: GCC 12 may
// destroy temporaries of a co_await expression twice.

QCoro::Task<QList<Attachment>> PhotoService::pickFrom(PhotoSource source) {
    // The local copy keeps the picker alive while the coroutine is suspended, even if the service
    // goes away meanwhile.
    const std::shared_ptr<PhotoPicker> picker = picker_;
    auto picking = picker->pickImages(source, source == PhotoSource::gallery);
    const QStringList files = co_await std::move(picking);
    QList<Attachment> photos;
    photos.reserve(files.size());
    for (const QString& file : files) {
        // The next file starts only after this one is done, so at most one picture of this pick is
        // being compressed at a time. An exception here leaves the loop and drops the photos
        // already made.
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

// The service is taken by value so that the coroutine frame owns it across the wait; a reference
// could dangle once the caller has moved on.
QCoro::Task<PickedPhotos> pickPhotosFor(std::shared_ptr<PhotoService> service, PhotoSource source, QString area) {
    std::exception_ptr failure;
    QList<Attachment> photos;
    try {
        auto picking = service->pickFrom(source);
        // Assigned only when the whole pick succeeds, so after a failure the list stays empty. A
        // cancel gives an empty list too, but with `failed` false.
        photos = co_await std::move(picking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) devlog::write(QStringLiteral("picking photos failed"), area, failure);
    PickedPhotos picked{.photos = std::move(photos), .failed = failure != nullptr};
    co_return picked;
}

QCoro::Task<std::optional<QByteArray>> PhotoService::pickImageBytes(PhotoSource source) {
    const std::shared_ptr<PhotoPicker> picker = picker_;
    // With `multiple` false even the gallery is asked for one file, unlike in `pickFrom`.
    auto picking = picker->pickImages(source, false);
    const QStringList files = co_await std::move(picking);
    if (files.isEmpty()) co_return std::nullopt;
    auto compressing = compressPhotoFileInBackground(files.constFirst());
    co_return co_await std::move(compressing);
}

FileDialogPhotoPicker::Texts photoPickerTexts(const AppL10n& l10n) {
    using namespace Qt::StringLiterals;
    return {
        .titleOne = l10n.pick(u"Foto auswählen"_s, u"Choose a photo"_s, u"Zgjidh një foto"_s),
        .titleMany = l10n.pick(u"Fotos auswählen"_s, u"Choose photos"_s, u"Zgjidh fotot"_s),
        .filterName = l10n.pick(u"Bilder"_s, u"Pictures"_s, u"Imazhe"_s),
        .accept = l10n.pick(u"Öffnen"_s, u"Open"_s, u"Hap"_s),
        .cancel = l10n.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s),
        .lookIn = l10n.pick(u"Suchen in:"_s, u"Look in:"_s, u"Kërko në:"_s),
        .fileName = l10n.pick(u"Dateiname:"_s, u"File name:"_s, u"Emri i skedarit:"_s),
        .fileType = l10n.pick(u"Dateityp:"_s, u"Files of type:"_s, u"Lloji i skedarit:"_s),
    };
}

// The stored exception is rethrown to sort it by type. The three handled classes are siblings, so
// their order does not matter; others, such as PhotoPickerError, end in the last handler and give
// no text.
std::optional<QString> photoErrorText(const AppL10n& l10n, std::exception_ptr error) {
    using namespace Qt::StringLiterals;
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const PhotoDecodeError&) {
        return l10n.pick(u"Die Datei ist kein Bild, das gelesen werden kann."_s,
                         u"The file is not a picture that can be read."_s,
                         u"Skedari nuk është një imazh që mund të lexohet."_s);
    } catch (const PhotoTooLargeError&) {
        // The limits are written out here, so these texts must change together with
        // `kMaxPhotoFileBytes` and the pixel bound.
        return l10n.pick(u"Das Bild ist zu groß (höchstens 100 Megapixel und 64 MB)."_s,
                         u"The picture is too large (at most 100 megapixels and 64 MB)."_s,
                         u"Imazhi është shumë i madh (së shumti 100 megapiksel dhe 64 MB)."_s);
    } catch (const PhotoReadError&) {
        return l10n.pick(u"Die Datei kann nicht gelesen werden."_s, u"The file cannot be read."_s,
                         u"Skedari nuk mund të lexohet."_s);
    } catch (...) {
    }
    return std::nullopt;
}

std::shared_ptr<PhotoPicker> desktopPhotoPicker(state::Ref& ref) {
    auto picker = std::make_shared<FileDialogPhotoPicker>();
    // Firing at once sets the texts before the picker is returned; later language changes replace
    // them, and a panel opened afterwards shows the new words.
    ref.listen(appL10nProvider, [picker](const AppL10n& l10n) { picker->setTexts(photoPickerTexts(l10n)); },
               /*fireImmediately=*/true);
    return picker;
}
