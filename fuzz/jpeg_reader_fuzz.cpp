// JPEG headers, metadata and rows as the photo path reads them.
#include "image/exif.h"
#include "image/jpeg.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
constexpr qint64 kLargestDecoded = 262'144;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    image::JpegReader reader(bytes);
    // Pictures of more than a quarter and up to a hundred megapixels take the same paths as
    // small ones, only longer: skipped to keep the runs fast.
    if (reader.start() && qint64(reader.width()) * reader.height() <= kLargestDecoded) {
        std::vector<uchar> row(size_t(reader.width()) * size_t(reader.channels()));
        int rows = 0;
        while (reader.readRow(row.data())) ++rows;
        if (rows > reader.height()) __builtin_trap();
    }
    QByteArray exif = reader.exif();
    const int orientation = image::exifOrientation(exif);
    if (orientation < 1 || orientation > 8) __builtin_trap();
    image::setExifOrientation(exif, 1);
    (void)image::pngExif(bytes);
    return 0;
}
