/*
 * Runs the photo service against a scripted picker with real files in a temporary folder, and the
 * desktop picker against a live file dialog. A pick yields file paths; their contents are
 * compressed and come back as attachments, as the bytes of one picture, or as a result with a
 * failed flag. Errors in picking, reading or decoding travel through the awaited task to the
 * caller, except in pickPhotosFor, which logs them. The dialog test must start a pick, operate the
 * dialog and only then await the task, since the task cannot finish while the dialog is open.
 */
#include "features/entries/data/photo_compression.h"
#include "features/entries/data/photo_service.h"
#include "features/entries/data/photo_service_provider.h"
#include "photo_fixtures.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>

using namespace photo_fixtures;
using namespace Qt::StringLiterals;

namespace {

// Answers every pick with the files (or the error) it was given.
class FakePicker final : public PhotoPicker {
public:
    // An empty list stands for a cancelled pick.
    QStringList files;
    bool fail = false;
    QList<std::pair<PhotoSource, bool>> calls;

    QCoro::Task<QStringList> pickImages(PhotoSource source, bool multiple) override {
        // Recorded before the failure check, so calls that end in an error are listed too.
        calls.append({source, multiple});
        // The co_return below makes this function a coroutine, so the exception is kept in the
        // task and rethrown when it is awaited.
        if (fail) throw PhotoPickerError("no permission to read the pictures");
        co_return files;
    }
};

// GoogleTest builds a new fixture for each test, so files, recorded calls and the service never
// carry over from one test to the next.
class PhotoServiceTest : public testing::Test {
protected:
    // Returns the full path of the new file. The QFile closes as it goes out of scope, so the
    // bytes are on disk before the path is used.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    // Members are initialised in the order they are declared, so picker has to stay above the
    // service that is built from it. Tests keep changing the same picker object after that.
    PhotoService service{picker};
};

}  // namespace

TEST_F(PhotoServiceTest, GalleryPickCompressesEveryPictureInThePickersOrder) {
    const QByteArray inputs[] = {jpeg(plain(2400, 1200)), png(plain(30, 20, Qt::blue)), bmp(plain(20, 10, Qt::red))};
    // The names are deliberately not in alphabetical order: a service that sorted its files would
    // put a.png first and fail the comparison by index below.
    picker->files = {write(u"b.jpg"_s, inputs[0]), write(u"a.png"_s, inputs[1]), write(u"c.bmp"_s, inputs[2])};

    // The two clock readings bracket the pick, so each capturedAt must fall between them.
    const QDateTime before = QDateTime::currentDateTime();
    const QList<Attachment> photos = testing_support::await(service.pickFrom(PhotoSource::gallery));
    const QDateTime after = QDateTime::currentDateTime();

    EXPECT_EQ(picker->calls, (QList<std::pair<PhotoSource, bool>>{{PhotoSource::gallery, true}}));
    ASSERT_EQ(photos.size(), 3);
    QSet<QString> ids;
    for (int i = 0; i < 3; ++i) {
        const Attachment& a = photos[i];
        ids.insert(a.id);
        EXPECT_EQ(a.id.size(), 36);
        EXPECT_EQ(a.caption, u""_s);
        // A freshly picked photo exists in memory only: it has bytes, but no storage path and no
        // address yet.
        EXPECT_FALSE(a.storagePath.has_value());
        EXPECT_FALSE(a.url.has_value());
        ASSERT_TRUE(a.bytes.has_value());
        EXPECT_EQ(*a.bytes, compressPhoto(inputs[i])) << i;
        EXPECT_GE(a.capturedAt, before);
        EXPECT_LE(a.capturedAt, after);
    }
    // A set drops duplicates, so three entries mean that all three ids differ.
    EXPECT_EQ(ids.size(), 3);
    // The first picture shrinks from 2400 to 1600 pixels, while the 20 pixel one is not enlarged.
    EXPECT_EQ(inspect(*photos[0].bytes).width, 1600);
    EXPECT_EQ(inspect(*photos[2].bytes).width, 20);
    EXPECT_LE(photos[0].capturedAt, photos[1].capturedAt);
}

TEST_F(PhotoServiceTest, CancellingGivesNothing) {
    // The picker's file list is still empty here, which is how it reports a cancel.
    EXPECT_TRUE(testing_support::await(service.pickFrom(PhotoSource::gallery)).isEmpty());
    EXPECT_TRUE(testing_support::await(service.pickFrom(PhotoSource::camera)).isEmpty());
    EXPECT_EQ(testing_support::await(service.pickImageBytes(PhotoSource::gallery)), std::nullopt);
    // Only a gallery pick of photos allows several files. The camera and pickImageBytes both ask
    // for a single one.
    EXPECT_EQ(picker->calls, (QList<std::pair<PhotoSource, bool>>{
                                 {PhotoSource::gallery, true}, {PhotoSource::camera, false}, {PhotoSource::gallery, false}}));
}

TEST_F(PhotoServiceTest, PickImageBytesGivesTheCompressedPicture) {
    // At 1700 pixels wide the picture has to shrink, so handing back the file's own bytes would
    // not pass.
    const QByteArray input = jpeg(plain(1700, 400));
    picker->files = {write(u"logo.jpg"_s, input)};
    const auto bytes = testing_support::await(service.pickImageBytes(PhotoSource::gallery));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, compressPhoto(input));
    EXPECT_EQ(picker->calls, (QList<std::pair<PhotoSource, bool>>{{PhotoSource::gallery, false}}));
}

TEST_F(PhotoServiceTest, PickerErrorsReachTheCaller) {
    picker->fail = true;
    EXPECT_THROW(testing_support::await(service.pickFrom(PhotoSource::gallery)), PhotoPickerError);
    EXPECT_THROW(testing_support::await(service.pickImageBytes(PhotoSource::camera)), PhotoPickerError);
}

// An editor's pick never throws: a failure is logged under the editor's
// area and answered as failed; a cancel is no failure.
TEST_F(PhotoServiceTest, AnEditorsPickLogsAFailureInsteadOfThrowing) {
    const auto shared = std::make_shared<PhotoService>(picker);
    // One capture spans all three picks. It must still be empty after the success and the cancel,
    // so the single entry at the end belongs to the failed pick.
    testing_support::LogCapture log;
    picker->files = {write(u"a.png"_s, png(plain(30, 20, Qt::blue)))};
    const PickedPhotos picked = testing_support::await(pickPhotosFor(shared, PhotoSource::gallery, u"receipts"_s));
    EXPECT_FALSE(picked.failed);
    EXPECT_EQ(picked.photos.size(), 1);

    picker->files = {};
    const PickedPhotos cancelled = testing_support::await(pickPhotosFor(shared, PhotoSource::camera, u"receipts"_s));
    EXPECT_FALSE(cancelled.failed);
    EXPECT_TRUE(cancelled.photos.isEmpty());
    EXPECT_TRUE(log.entries.isEmpty());

    // The first file is readable and the second was never written, so the pick fails although one
    // photo could have been delivered.
    picker->files = {write(u"b.jpg"_s, jpeg(plain(40, 30))), dir.filePath(u"gone.jpg"_s)};
    const PickedPhotos failed = testing_support::await(pickPhotosFor(shared, PhotoSource::gallery, u"measures"_s));
    EXPECT_TRUE(failed.failed);
    EXPECT_TRUE(failed.photos.isEmpty()) << "a failed pick adds none of its photos";
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].name, u"measures"_s);
    EXPECT_EQ(log.entries[0].message, u"picking photos failed"_s);
    EXPECT_FALSE(log.entries[0].error.isEmpty());
}

TEST_F(PhotoServiceTest, OneUnreadablePictureFailsTheWholePick) {
    // The missing file surfaces as PhotoReadError, and the caller does not get a shorter list with
    // the readable picture.
    picker->files = {write(u"a.jpg"_s, jpeg(plain(40, 30))), dir.filePath(u"gone.jpg"_s)};
    EXPECT_THROW(testing_support::await(service.pickFrom(PhotoSource::gallery)), PhotoReadError);
}

// A picked file that is no picture is refused, not stored as a photo that
// can never be shown; the user is told why in their language.
TEST_F(PhotoServiceTest, PicturesThatCannotBeUsedAreRefusedWithTheReason) {
    picker->files = {write(u"a.jpg"_s, jpeg(plain(40, 30))), write(u"Angebot.pdf"_s, "%PDF-1.7 not a picture")};
    std::exception_ptr failure;
    try {
        testing_support::await(service.pickFrom(PhotoSource::gallery));
    } catch (...) {
        // Keeps the exception alive beyond the handler, because it is rethrown once and translated
        // into two languages below.
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), PhotoDecodeError);
    EXPECT_EQ(photoErrorText(AppL10nDe(), failure), u"Die Datei ist kein Bild, das gelesen werden kann."_s);
    EXPECT_EQ(photoErrorText(AppL10nSq(), failure), u"Skedari nuk është një imazh që mund të lexohet."_s);

    // The file is tiny but declares 40000 * 40000 = 1.6 billion pixels, so it is refused for its
    // dimensions.
    picker->files = {write(u"bomb.jpg"_s, withDeclaredSize(jpeg(plain(16, 16)), 40000, 40000))};
    try {
        testing_support::await(service.pickImageBytes(PhotoSource::gallery));
        ADD_FAILURE() << "a picture of 1.6 gigapixels was taken";
    } catch (const PhotoTooLargeError&) {
        EXPECT_EQ(photoErrorText(AppL10nEn(), std::current_exception()),
                  u"The picture is too large (at most 100 megapixels and 64 MB)."_s);
    }
    // Errors that do not come from the photo code have no text of their own, and the caller gets
    // nullopt.
    EXPECT_EQ(photoErrorText(AppL10nEn(), std::make_exception_ptr(std::runtime_error("x"))), std::nullopt);
}

// The panel offers what this build can decode, and nothing else.
TEST(PictureFilePatterns, OfferOnlyDecodableFormats) {
    const QStringList patterns = decodablePictureFilePatterns();
    for (const char* always : {"*.jpg", "*.jpeg", "*.png"}) EXPECT_TRUE(patterns.contains(QLatin1String(always))) << always;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QString& p : patterns) {
        // Drops the leading "*." so that "*.png" becomes "png", the form in which Qt lists its
        // formats.
        const QByteArray format = p.mid(2).toLatin1();
        EXPECT_TRUE(format == "jpg" || format == "jpeg" || formats.contains(format)) << p.toStdString();
    }
    // Comparing the two answers checks both directions: the pattern is offered when Qt can decode
    // the format and absent when it cannot.
    EXPECT_EQ(patterns.contains(u"*.heic"_s), formats.contains("heic"));
    EXPECT_EQ(patterns.contains(u"*.heif"_s), formats.contains("heif"));
}

namespace {

// Waits for a visible file dialog among the top-level windows. The result is null when none was
// found, so callers assert on it before use. Hidden dialogs are skipped, which keeps one left from
// an earlier pick from being returned.
QFileDialog* openFileDialog() {
    QFileDialog* found = nullptr;
    testing_support::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) found = d;
        return found != nullptr;
    });
    return found;
}

}  // namespace

TEST_F(PhotoServiceTest, DesktopPanelReturnsTheChosenFilesOrNothing) {
    const QString path = write(u"site.jpg"_s, jpeg(plain(40, 30)));
    FileDialogPhotoPicker desktop;
    desktop.setTexts(photoPickerTexts(AppL10nDe()));

    // The task is held without awaiting it, because the dialog has to be operated while the pick
    // is still pending.
    auto chosen = desktop.pickImages(PhotoSource::gallery, true);
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Fotos auswählen"_s);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->labelText(QFileDialog::Reject), u"Abbrechen"_s);
    dialog->setDirectory(dir.path());
    dialog->selectFile(path);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object
    // system.
    QMetaObject::invokeMethod(dialog, "accept");
    EXPECT_EQ(testing_support::await(std::move(chosen)), QStringList{path});

    auto cancelled = desktop.pickImages(PhotoSource::gallery, false);
    dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    // Asking for a single picture must restrict the dialog to one existing file.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_TRUE(testing_support::await(std::move(cancelled)).isEmpty());

    // A panel that goes away with its window ends the pick as a cancel.
    auto dropped = desktop.pickImages(PhotoSource::gallery, true);
    dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    delete dialog;
    EXPECT_TRUE(testing_support::await(std::move(dropped)).isEmpty());

    // The desktop picker answers a camera request with an error, because an empty list would look
    // like a cancel.
    EXPECT_THROW(testing_support::await(desktop.pickImages(PhotoSource::camera, false)), PhotoPickerError);
}

TEST(PhotoServiceProvider, OneServiceWhosePanelSpeaksTheAppsLanguage) {
    state::ProviderContainer container({.overrides = {appL10nProvider.overrideWithValue(AppL10nSq())}});
    const auto service = container.read(photoServiceProvider);
    // Both reads must return the same shared pointer, so everyone reading from this container uses
    // one service.
    EXPECT_EQ(container.read(photoServiceProvider), service);
    // Casting the address gives null if the picker is of another type, which the assertion below
    // reports, whereas casting a reference would throw.
    auto* desktop = dynamic_cast<FileDialogPhotoPicker*>(&service->picker());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->texts().titleMany, u"Zgjidh fotot"_s);
}
