#pragma once

#include <QByteArray>
#include <QImage>

namespace image {

// Decodes a picture from its bytes (the format read from the content),
// turned upright by its orientation tag. A picture whose header declares
// more pixels than kMaxPixels is refused before its pixels are allocated.
// `maxSide` > 0 decodes a larger picture scaled down so that its longer side
// is `maxSide` (codecs that can, JPEG among them, decode it at that size
// directly). A null image when the bytes hold no picture or it is refused.
// Safe on any thread.
QImage decodeBounded(const QByteArray& bytes, int maxSide = 0);

}  // namespace image
