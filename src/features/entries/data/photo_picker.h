#pragma once

#include "core/widgets/photo_source.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <stdexcept>

// The platform's photo picker, behind an interface that tests replace.
class PhotoPicker {
public:
    virtual ~PhotoPicker() = default;

    // Lets the user take or choose pictures and returns the paths of their
    // files in the order the picker gives them; empty when the user cancels.
    // `camera`: one picture taken with the camera. `gallery`: pictures chosen
    // from the library, any number when `multiple`, otherwise one.
    // Failures (no camera, no permission) are thrown as they are.
    virtual QCoro::Task<QStringList> pickImages(PhotoSource source, bool multiple) = 0;
};

class PhotoPickerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "*.jpg", "*.jpeg", "*.png", ...: one pattern for every picture format this
// build decodes (formats such as HEIC only where a decoder is present).
QStringList decodablePictureFilePatterns();

// The desktop's open panel for pictures, shown window-modal over the active
// window. A desktop has no camera to take pictures with: asking for one
// fails with PhotoPickerError.
class FileDialogPhotoPicker final : public PhotoPicker {
public:
    // The panel's own words, in the app's language.
    struct Texts {
        QString titleOne;    // choosing one picture
        QString titleMany;   // choosing several
        QString filterName;  // the file-type choice ("Pictures")
        QString accept;
        QString cancel;
        QString lookIn;
        QString fileName;
        QString fileType;
    };

    void setTexts(Texts texts) { texts_ = std::move(texts); }
    const Texts& texts() const { return texts_; }

    QCoro::Task<QStringList> pickImages(PhotoSource source, bool multiple) override;

private:
    Texts texts_;
    QString lastDirectory_;
};
