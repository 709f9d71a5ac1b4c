// The whole compression of a picked picture: any format Qt or libjpeg-turbo
// reads, shrunk, turned upright and written as JPEG.
#include "features/entries/data/photo_compression.h"
#include "image/jpeg.h"
#include "image/limits.h"

#include <QBuffer>
#include <QImageReader>


#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's readers warn about every damaged picture.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Qt's readers refuse pictures past 4 MB of pixels (those whose size the
    // header does not tell, such as a GIF's screen): same paths, only slower.
    QImageReader::setAllocationLimit(4);
    return 0;
}

namespace {

// Pictures of more than a quarter and up to a hundred megapixels take the same paths as
// small ones, only longer: skipped to keep the runs fast. Larger ones are
// kept, to check that they are refused.
bool slowButAllowed(const QByteArray& bytes) {
    QSize declared;
    if (image::looksLikeJpeg(bytes)) {
        image::JpegReader reader(bytes);
        reader.start();
        declared = reader.declaredSize();
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        declared = reader.size();
    }
    return qint64(declared.width()) * declared.height() > 262'144 && !image::exceedsPixelBound(declared);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (slowButAllowed(bytes)) return 0;
    try {
        const QByteArray out = compressPhoto(bytes);
        if (!image::looksLikeJpeg(out)) __builtin_trap();
    } catch (const PhotoError&) {
        // Refused: no picture, too large.
    }
    return 0;
}
