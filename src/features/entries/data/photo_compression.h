#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <QCoro/QCoroTask>

#include <stdexcept>

// Every stored photo is a compact JPEG of at most 1600 pixels on its longer
// side. Pictures are shrunk once, when they are picked.

inline constexpr int kMaxPhotoSide = 1600;
inline constexpr int kPhotoJpegQuality = 72;

// The size a picture of `size` is stored at: unchanged up to 1600 pixels on
// the longer side; otherwise the longer side becomes 1600 and the other one
// keeps the proportion, rounded to the nearest pixel (never below 1).
QSize compressedPhotoSize(QSize size);

// Compresses one picture:
// - decodes it, recognising the format from the content; bytes that do not
//   decode are refused with PhotoDecodeError, and a picture that declares
//   more than 100 megapixels (or whose decoding would need more memory than
//   the decoder may take) with PhotoTooLargeError, before its pixels are
//   decoded;
// - when its longer side exceeds 1600 pixels, turns it upright by its EXIF
//   orientation (setting the tag to upright) and shrinks it to
//   compressedPhotoSize by area averaging (nearest pixel for palette pictures);
// - encodes a baseline JPEG of quality 72 without chroma subsampling, with the
//   picture's EXIF block and colour profile.
// Transparent parts are laid over white. Runs on any thread.
QByteArray compressPhoto(const QByteArray& bytes);

// compressPhoto in a worker thread of its own; the caller resumes on its own
// thread with the result (or the worker's exception).
QCoro::Task<QByteArray> compressPhotoInBackground(QByteArray bytes);

// The largest picture file that is read for compression (64 MiB).
inline constexpr qint64 kMaxPhotoFileBytes = 64LL * 1024 * 1024;

// Reads the file and compresses it, both in a worker thread of its own.
// Throws PhotoReadError when the file cannot be read, PhotoTooLargeError when
// it is larger than kMaxPhotoFileBytes (nothing of it is read then), and what
// compressPhoto throws. Error texts name the file, never its folder.
QCoro::Task<QByteArray> compressPhotoFileInBackground(QString path);

// Why a picture was refused. The texts are for the developer log; the user
// is told by photoErrorText (photo_service.h).
class PhotoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file cannot be read.
class PhotoReadError : public PhotoError {
public:
    using PhotoError::PhotoError;
};

// The bytes are no picture this build can decode.
class PhotoDecodeError : public PhotoError {
public:
    using PhotoError::PhotoError;
};

// The picture declares too many pixels, or the file is too large.
class PhotoTooLargeError : public PhotoError {
public:
    using PhotoError::PhotoError;
};
