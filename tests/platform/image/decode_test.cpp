/*
 * Tests that decoding stays within bounds: pictures are encoded in memory, some get a header that
 * declares a far larger size, and the size of the decoded image is compared with the expected one.
 * An invalid expected size stands for a refusal.
 */
#include "features/entries/photos/photo_fixtures.h"
#include "image/decode.h"

#include <gtest/gtest.h>

#include <QImageReader>

using namespace photo_fixtures;

namespace {

QByteArray encoded(const QImage& img, const char* format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return out;
}

// Lifts the toolkit's allocation limit for image reading while it lives.
struct WithoutToolkitLimit {
    // The initialiser runs before the constructor's body, so the old limit is read before it is
    // lifted. The limit is global to the process, hence the restoring destructor.
    int kept = QImageReader::allocationLimit();
    // Zero switches the limit off.
    WithoutToolkitLimit() { QImageReader::setAllocationLimit(0); }
    ~WithoutToolkitLimit() { QImageReader::setAllocationLimit(kept); }
};

}  // namespace

TEST(DecodeBounded, DecodesWhatAPhotoMayBeAndRefusesFromTheHeaderWhatItMayNot) {
    // The toolkit's own allocation limit varies with its version and the
    // environment (QT_IMAGEIO_MAXALLOC); the bound must hold without it.
    WithoutToolkitLimit unlimited;
    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(128);
    const QByteArray greyJpeg = encoded(grey, "JPEG");
    const struct {
        const char* what;
        QByteArray bytes;
        // Zero asks for no scaling. A side of 10 turns 40 × 20 into 10 × 5.
        int maxSide;
        QSize size;  // invalid: refused
    } cases[] = {
        {"jpeg", encoded(plain(40, 20), "JPEG"), 0, QSize(40, 20)},
        {"png scaled to its longer side", encoded(plain(40, 20), "PNG"), 10, QSize(10, 5)},
        {"a smaller picture is not enlarged", encoded(plain(40, 20), "PNG"), 512, QSize(40, 20)},
        {"grey jpeg declaring 120 megapixels", withDeclaredSize(greyJpeg, 12000, 10000), 0, QSize()},
        {"the same as a thumbnail", withDeclaredSize(greyJpeg, 12000, 10000), 512, QSize()},
        {"png declaring 400 megapixels", pngWithDeclaredSize(encoded(plain(16, 16), "PNG"), 20000, 20000), 0, QSize()},
        {"no picture", QByteArray("not a picture"), 0, QSize()},
        {"nothing", QByteArray(), 0, QSize()},
    };
    for (const auto& c : cases) {
        const QImage decoded = image::decodeBounded(c.bytes, c.maxSide);
        // A null image reports 0 × 0, which differs from the invalid QSize() in the table, so it
        // is mapped first.
        EXPECT_EQ(decoded.isNull() ? QSize() : decoded.size(), c.size) << c.what;
    }
}
