#include "image/orientation.h"

#include <cstring>
#include <stdexcept>

namespace image {

namespace {

bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace

QSize uprightSize(QSize stored, int orientation) { return swapsSides(orientation) ? stored.transposed() : stored; }

QImage uprightPixels(const QImage& stored, int orientation) {
    if (orientation <= 1 || orientation > 8) return stored;
    const int bpp = stored.depth() / 8;
    if (stored.format() != QImage::Format_RGB888 && stored.format() != QImage::Format_Grayscale8)
        throw std::invalid_argument("uprightPixels: 8-bit grey or RGB888 expected");
    const int w = stored.width(), h = stored.height();
    const QSize size = uprightSize(stored.size(), orientation);
    QImage out(size, stored.format());
    if (out.isNull()) throw std::bad_alloc();
    // For each upright pixel (u, v): the stored pixel (x, y) that lands there.
    for (int v = 0; v < size.height(); ++v) {
        uchar* dst = out.scanLine(v);
        for (int u = 0; u < size.width(); ++u, dst += bpp) {
            int x = u, y = v;
            switch (orientation) {
            case 2: x = w - 1 - u; y = v; break;          // mirrored left to right
            case 3: x = w - 1 - u; y = h - 1 - v; break;  // turned by 180°
            case 4: x = u; y = h - 1 - v; break;          // mirrored top to bottom
            case 5: x = v; y = u; break;                  // mirrored along the main diagonal
            case 6: x = v; y = h - 1 - u; break;          // must be turned 90° clockwise
            case 7: x = w - 1 - v; y = h - 1 - u; break;  // mirrored along the other diagonal
            case 8: x = w - 1 - v; y = u; break;          // must be turned 90° counter-clockwise
            }
            std::memcpy(dst, stored.constScanLine(y) + qsizetype(x) * bpp, size_t(bpp));
        }
    }
    return out;
}

}  // namespace image
