#include "features/entries/data/photo_compression.h"

#include "image/area_averager.h"
#include "image/exif.h"
#include "image/jpeg.h"
#include "image/limits.h"
#include "image/orientation.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QPromise>
#include <QThread>

#include <QCoro/QCoroFuture>

#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

// A decoding failure part-way through a picture.
struct DecodeFailed {};

// The rows of a decoded picture, as 8-bit grey (1 channel) or R, G, B (3),
// delivered top to bottom.
struct RowSource {
    int width = 0;
    int height = 0;
    int channels = 3;
    std::function<const uchar*(int y)> row;
};

QImage::Format formatFor(int channels) { return channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888; }

// The picture's colour profile fits the encoded pixels only when its colour
// model is theirs; a CMYK profile on RGB pixels would falsify every colour.
QByteArray matchingProfile(const QByteArray& icc, int channels) {
    if (icc.size() < 20) return {};
    const QByteArrayView model(icc.constData() + 16, 4);
    return model == (channels == 1 ? "GRAY" : "RGB ") ? icc : QByteArray();
}

QByteArray encode(const QImage& pixels, int channels, const QByteArray& exif, const QByteArray& icc) {
    return image::writeJpeg(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), channels,
                            {.quality = kPhotoJpegQuality,
                             .subsampleChroma = false,
                             .exif = exif,
                             .icc = matchingProfile(icc, channels)});
}

// Turns a shrunk picture upright and encodes it. `exif` is updated to say
// that the pixels now stand upright.
QByteArray finishShrunk(QImage shrunk, int channels, int orientation, QByteArray exif, const QByteArray& icc) {
    if (orientation > 1) {
        shrunk = image::uprightPixels(shrunk, orientation);
        image::setExifOrientation(exif, 1);
    }
    return encode(shrunk, channels, exif, icc);
}

QByteArray compressRows(const RowSource& source, int orientation, const QByteArray& exif, const QByteArray& icc) {
    const QSize size(source.width, source.height);
    const int rowBytes = source.width * source.channels;
    // The target is computed on the stored picture: turning swaps both sides
    // and the rule is the same for either side, so shrinking first and turning
    // the small result gives the same picture as turning first.
    const QSize target = compressedPhotoSize(size);
    if (target == size) {
        QImage full(size, formatFor(source.channels));
        if (full.isNull()) throw std::bad_alloc();
        for (int y = 0; y < source.height; ++y) std::memcpy(full.scanLine(y), source.row(y), size_t(rowBytes));
        return encode(full, source.channels, exif, icc);
    }
    QImage shrunk(target, formatFor(source.channels));
    if (shrunk.isNull()) throw std::bad_alloc();
    image::AreaAverager averager(source.width, source.height, target.width(), target.height(), source.channels,
                                 shrunk.bits(), shrunk.bytesPerLine());
    for (int y = 0; y < source.height; ++y) averager.addRow(source.row(y));
    return finishShrunk(std::move(shrunk), source.channels, orientation, exif, icc);
}

std::optional<QByteArray> compressJpeg(image::JpegReader& reader) {
    std::vector<uchar> row(size_t(reader.width()) * size_t(reader.channels()));
    RowSource source{reader.width(), reader.height(), reader.channels(), [&](int) -> const uchar* {
                         if (!reader.readRow(row.data())) throw DecodeFailed{};
                         return row.data();
                     }};
    try {
        return compressRows(source, image::exifOrientation(reader.exif()), reader.exif(), reader.icc());
    } catch (const DecodeFailed&) {
        return std::nullopt;
    }
}

int orientationOf(QImageIOHandler::Transformations t) {
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 1;
    }
}

// One palette entry laid over white.
void paletteColour(QRgb c, uchar* out) {
    const int a = qAlpha(c);
    out[0] = uchar((qRed(c) * a + 255 * (255 - a) + 127) / 255);
    out[1] = uchar((qGreen(c) * a + 255 * (255 - a) + 127) / 255);
    out[2] = uchar((qBlue(c) * a + 255 * (255 - a) + 127) / 255);
}

// Palette pictures: every target pixel takes the source pixel nearest to its
// centre, so no colour appears that the palette does not hold.
QByteArray compressPalette(const QImage& decoded, int orientation, const QByteArray& exif, const QByteArray& icc) {
    const QImage indexed = decoded.format() == QImage::Format_Indexed8
                               ? decoded
                               : decoded.convertToFormat(QImage::Format_Indexed8);
    const QList<QRgb> table = indexed.colorTable();
    std::vector<uchar> colours(256 * 3, 0);
    for (int i = 0; i < table.size() && i < 256; ++i) paletteColour(table[i], &colours[size_t(i) * 3]);

    const QSize size = indexed.size();
    const QSize target = compressedPhotoSize(size);
    const bool shrinks = target != size;
    QImage out(target, QImage::Format_RGB888);
    if (out.isNull()) throw std::bad_alloc();
    const qint64 sw = size.width(), sh = size.height(), tw = target.width(), th = target.height();
    std::vector<int> columns(static_cast<size_t>(tw));
    for (qint64 x = 0; x < tw; ++x) columns[size_t(x)] = int(((2 * x + 1) * sw) / (2 * tw));
    for (qint64 y = 0; y < th; ++y) {
        const uchar* src = indexed.constScanLine(int(((2 * y + 1) * sh) / (2 * th)));
        uchar* dst = out.scanLine(int(y));
        for (qint64 x = 0; x < tw; ++x, dst += 3) std::memcpy(dst, &colours[size_t(src[columns[size_t(x)]]) * 3], 3);
    }
    if (!shrinks) return encode(out, 3, exif, icc);
    return finishShrunk(std::move(out), 3, orientation, exif, icc);
}

std::optional<QByteArray> compressWithQt(const QByteArray& bytes, QByteArray exif, QByteArray icc) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    // The declared size, read from the header alone: a picture past the bound
    // is refused before the codec allocates its pixels.
    if (image::exceedsPixelBound(reader.size()))
        throw PhotoTooLargeError(QStringLiteral("picture too large: %1 × %2 pixels")
                                     .arg(reader.size().width())
                                     .arg(reader.size().height())
                                     .toStdString());
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) return std::nullopt;
    if (image::exceedsPixelBound(decoded.size())) throw PhotoTooLargeError("picture too large");

    if (exif.isEmpty()) exif = image::pngExif(bytes);
    if (icc.isEmpty()) icc = decoded.colorSpace().iccProfile();
    const int orientation = exif.isEmpty() ? orientationOf(reader.transformation()) : image::exifOrientation(exif);

    if (decoded.colorCount() > 0) return compressPalette(decoded, orientation, exif, icc);

    RowSource source{decoded.width(), decoded.height(), 3, {}};
    std::vector<uchar> row;
    QImage pixels;
    const QImage::Format format = decoded.format();
    if (format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16) {
        pixels = decoded.convertToFormat(QImage::Format_Grayscale8);
        source.channels = 1;
        source.row = [&](int y) { return pixels.constScanLine(y); };
    } else if (decoded.hasAlphaChannel()) {
        // Laid over white: premultiplied colour plus white times what is not covered.
        pixels = decoded.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        row.resize(size_t(decoded.width()) * 3);
        source.row = [&](int y) {
            const uchar* p = pixels.constScanLine(y);
            uchar* out = row.data();
            for (int x = 0; x < pixels.width(); ++x, p += 4, out += 3) {
                const int white = 255 - p[3];
                out[0] = uchar(p[0] + white);
                out[1] = uchar(p[1] + white);
                out[2] = uchar(p[2] + white);
            }
            return static_cast<const uchar*>(row.data());
        };
    } else {
        pixels = decoded.convertToFormat(QImage::Format_RGB888);
        source.row = [&](int y) { return pixels.constScanLine(y); };
    }
    decoded = QImage();  // only the converted pixels are needed from here on
    if (pixels.isNull()) throw std::bad_alloc();
    return compressRows(source, orientation, exif, icc);
}

// Runs `fn` in a worker thread of its own that ends with its result. The
// future finishes with fn's result or exception.
template <typename Fn>
QFuture<std::invoke_result_t<Fn>> startWorker(Fn fn) {
    using T = std::invoke_result_t<Fn>;
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    QThread* worker = QThread::create([promise = std::move(promise), fn = std::move(fn)]() mutable {
        try {
            promise.addResult(fn());
        } catch (...) {
            promise.setException(std::current_exception());
        }
        promise.finish();
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    return future;
}

}  // namespace

QSize compressedPhotoSize(QSize size) {
    const qint64 w = size.width(), h = size.height();
    if (std::max(w, h) <= kMaxPhotoSide) return size;
    // Rounded to the nearest integer, halves upwards, in exact integer arithmetic.
    auto scaled = [](qint64 side, qint64 longer) { return std::max<qint64>(1, (2 * kMaxPhotoSide * side + longer) / (2 * longer)); };
    if (w >= h) return QSize(kMaxPhotoSide, int(scaled(h, w)));
    return QSize(int(scaled(w, h)), kMaxPhotoSide);
}

QByteArray compressPhoto(const QByteArray& bytes) {
    QByteArray exif, icc;
    if (image::looksLikeJpeg(bytes)) {
        image::JpegReader reader(bytes);
        if (reader.start()) {
            if (auto out = compressJpeg(reader)) return *out;
        } else if (reader.tooLarge()) {
            throw PhotoTooLargeError(reader.error().toStdString());
        }
        // A JPEG whose colour model the reader does not convert (CMYK) goes
        // through Qt's reader, keeping the metadata read here.
        exif = reader.exif();
        icc = reader.icc();
    }
    if (auto out = compressWithQt(bytes, exif, icc)) return *out;
    throw PhotoDecodeError("not a picture that can be decoded");
}

// The futures are made outside the co_await expressions: GCC 12 may destroy
// a temporary that holds the bytes twice when it is created inside one.
QCoro::Task<QByteArray> compressPhotoInBackground(QByteArray bytes) {
    QFuture<QByteArray> result = startWorker([bytes = std::move(bytes)] { return compressPhoto(bytes); });
    co_return co_await result;
}

QCoro::Task<QByteArray> compressPhotoFileInBackground(QString path) {
    QFuture<QByteArray> result = startWorker([path = std::move(path)] {
        // The file's name only: its folder may name the user or the machine.
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw PhotoReadError(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()).toStdString());
        if (file.size() > kMaxPhotoFileBytes)
            throw PhotoTooLargeError(QStringLiteral("%1 is larger than %2 bytes").arg(name).arg(kMaxPhotoFileBytes).toStdString());
        // Read to one byte past the cap: a file that grew meanwhile is refused too.
        const QByteArray bytes = file.read(kMaxPhotoFileBytes + 1);
        if (file.error() != QFileDevice::NoError)
            throw PhotoReadError(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()).toStdString());
        if (bytes.size() > kMaxPhotoFileBytes)
            throw PhotoTooLargeError(QStringLiteral("%1 is larger than %2 bytes").arg(name).arg(kMaxPhotoFileBytes).toStdString());
        return compressPhoto(bytes);
    });
    co_return co_await result;
}
