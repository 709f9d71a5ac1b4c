#pragma once

#include <QSize>
#include <QtGlobal>

// Bounds on what a picture may demand of the machine. A picture's header can
// declare any size in a few hundred bytes; anything past these bounds is
// refused before its pixels are decoded.
namespace image {

// The most pixels a picture may declare (100 megapixels).
inline constexpr qint64 kMaxPixels = 100'000'000;

// The most memory the JPEG decoder may take for whole-picture buffers
// (progressive pictures keep every coefficient until the last scan).
inline constexpr long kMaxDecoderMemory = 768L * 1024 * 1024;

// Whether a picture of this size declares more pixels than kMaxPixels.
// Sides of zero or below count as nothing to decode, not as too large.
inline bool exceedsPixelBound(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width * height > kMaxPixels;
}
inline bool exceedsPixelBound(QSize size) { return exceedsPixelBound(size.width(), size.height()); }

}  // namespace image
