#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>

// JPEG reading and writing with libjpeg-turbo, for the places where Qt's own
// JPEG support falls short: rows are read one at a time (a large photo never
// sits in memory whole), the EXIF block and the ICC profile are read and
// written, and chroma subsampling can be switched off.
namespace image {

// Reads one JPEG row by row.
//
//   JpegReader reader(bytes);
//   if (!reader.start()) ...;          // header and metadata read, decoding begun
//   while (reader.readRow(row)) ...;   // width() * channels() bytes per row
class JpegReader {
public:
    explicit JpegReader(QByteArray data);
    ~JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // Reads the header and the metadata and begins decoding. False when the
    // data is no JPEG or is damaged beyond reading; then error() tells why,
    // and unsupportedColors() whether only its colour model (CMYK, YCCK) is
    // the reason, in which case exif() and icc() are still filled. A picture
    // that declares more than image::kMaxPixels, or whose decoding would need
    // more than image::kMaxDecoderMemory, is refused before any pixel is
    // decoded: false with tooLarge().
    bool start();
    // Decodes the next row into `row`. False at the end or on a fatal error.
    bool readRow(uchar* row);

    int width() const { return width_; }
    int height() const { return height_; }
    // 1 for grey pictures, 3 (R, G, B) for all others.
    int channels() const { return channels_; }
    // The EXIF block without its "Exif\0\0" header; empty when there is none.
    const QByteArray& exif() const { return exif_; }
    // The ICC profile, reassembled from its segments; empty when there is none.
    const QByteArray& icc() const { return icc_; }
    bool unsupportedColors() const { return unsupportedColors_; }
    bool tooLarge() const { return tooLarge_; }
    // The size the header declares, once start() has read it (also when it
    // then refused the picture).
    QSize declaredSize() const { return declaredSize_; }
    const QString& error() const { return error_; }

private:
    struct State;
    std::unique_ptr<State> s_;
    QByteArray data_;
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
    int rowsRead_ = 0;
    bool started_ = false;
    bool unsupportedColors_ = false;
    bool tooLarge_ = false;
    QSize declaredSize_;
    QByteArray exif_;
    QByteArray icc_;
    QString error_;
};

struct JpegWriteOptions {
    int quality = 75;
    // One sample of each colour component per pixel (4:4:4) when false;
    // the library's default 2×2 chroma subsampling when true.
    bool subsampleChroma = false;
    QByteArray exif;  // written as APP1 "Exif\0\0" + block when not empty
    QByteArray icc;   // written as APP2 ICC_PROFILE segments when not empty
};

// Encodes 8-bit grey (channels 1) or R, G, B (channels 3) pixels as a
// baseline JPEG. Throws std::runtime_error when the library fails.
QByteArray writeJpeg(const uchar* pixels, int width, int height, qsizetype stride, int channels,
                     const JpegWriteOptions& options);

// Whether the bytes begin like a JPEG file.
bool looksLikeJpeg(const QByteArray& data);

}  // namespace image
