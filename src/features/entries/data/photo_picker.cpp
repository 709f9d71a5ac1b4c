/*
 * Builds the file patterns for pictures and runs the open panel that uses them. Each pick creates
 * a fresh panel, suspends until it is answered or destroyed, and then returns the chosen paths.
 * The words come from `texts_`, which must be set beforehand, and the folder of the last
 * successful pick is kept for the next one.
 */
#include "features/entries/data/photo_picker.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>

#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>

QStringList decodablePictureFilePatterns() {
    QStringList patterns;
    auto add = [&](const QString& extension) {
        const QString pattern = QStringLiteral("*.") + extension.toLower();
        // Qt may report jpg and jpeg itself, so repeats are dropped while the order of first
        // appearance is kept.
        if (!patterns.contains(pattern)) patterns << pattern;
    };
    // JPEG is always read (by libjpeg-turbo), whatever plugins Qt has.
    add(QStringLiteral("jpg"));
    add(QStringLiteral("jpeg"));
    for (const QByteArray& format : QImageReader::supportedImageFormats()) add(QString::fromLatin1(format));
    return patterns;
}

QCoro::Task<QStringList> FileDialogPhotoPicker::pickImages(PhotoSource source, bool multiple) {
    if (source == PhotoSource::camera) throw PhotoPickerError("no camera on this device");

    // A hidden window is not used as parent; the panel then stands alone.
    QWidget* window = QApplication::activeWindow();
    QPointer<QFileDialog> dialog = new QFileDialog(window && window->isVisible() ? window : nullptr);
    dialog->setWindowTitle(multiple ? texts_.titleMany : texts_.titleOne);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("%1 (%2)").arg(texts_.filterName, decodablePictureFilePatterns().join(QLatin1Char(' '))));
    dialog->setDirectory(lastDirectory_.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                             : lastDirectory_);
    // Words of Qt's own panel, where the platform has no native one.
    const std::pair<QFileDialog::DialogLabel, QString> labels[] = {
        {QFileDialog::Accept, texts_.accept},     {QFileDialog::Reject, texts_.cancel},
        {QFileDialog::LookIn, texts_.lookIn},     {QFileDialog::FileName, texts_.fileName},
        {QFileDialog::FileType, texts_.fileType},
    };
    for (const auto& [label, text] : labels)
        if (!text.isEmpty()) dialog->setLabelText(label, text);

    // The answer arrives through a future rather than a queued call on the
    // panel, so that the wait also ends when the panel is destroyed with its
    // window before it finished.
    struct Answer {
        QPromise<int> promise;
        bool given = false;
    };
    // Both connections share the promise through this pointer, so it outlives the suspended
    // coroutine's own use of it.
    auto answer = std::make_shared<Answer>();
    QFuture<int> answered = answer->promise.future();
    answer->promise.start();
    auto settle = [answer](int result) {
        // A normal close emits `finished` and later `destroyed`; only the first call may answer,
        // so an accepted pick is not overwritten by the rejection.
        if (std::exchange(answer->given, true)) return;
        answer->promise.addResult(result);
        answer->promise.finish();
    };
    QObject::connect(dialog, &QDialog::finished, settle);
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    dialog->open();
    const int result = co_await answered;
    // The panel went away with its parent window: it counts as a cancel, and the pointer must not
    // be touched.
    if (!dialog) co_return QStringList();
    QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    // A cancelled pick leaves the remembered folder as it was.
    if (!files.isEmpty()) lastDirectory_ = QFileInfo(files.constFirst()).absolutePath();
    co_return files;
}
