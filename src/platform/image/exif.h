#pragma once

#include <QByteArray>

// The orientation tag of an EXIF block. The block is the TIFF structure that
// follows the "Exif\0\0" header of a JPEG APP1 segment (or the content of a
// PNG eXIf chunk). Values follow the TIFF standard: 1 is upright, 2 to 8 say
// how the stored pixels must be mirrored and turned to stand upright.
namespace image {

// The orientation of IFD0, or 1 when the block has none or is malformed.
int exifOrientation(const QByteArray& exif);

// Sets the orientation of IFD0 in place. Returns false (and leaves the
// block untouched) when the block carries no orientation tag.
bool setExifOrientation(QByteArray& exif, int orientation);

// The EXIF block of a PNG file (its eXIf chunk), or empty.
QByteArray pngExif(const QByteArray& png);

}  // namespace image
