#pragma once

#include <QImage>

namespace image {

// The picture turned and mirrored so that it stands upright, for a picture
// stored with the given EXIF orientation (1 to 8; 1 returns it unchanged).
// Works on 8-bit grey and on 24-bit RGB pictures.
QImage uprightPixels(const QImage& stored, int orientation);

// The size of the upright picture: width and height swap for 5 to 8.
QSize uprightSize(QSize stored, int orientation);

}  // namespace image
