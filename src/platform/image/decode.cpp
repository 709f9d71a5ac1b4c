#include "image/decode.h"

#include "image/limits.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace image {

QImage decodeBounded(const QByteArray& bytes, int maxSide) {
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The declared size, read from the header alone.
    const QSize size = reader.size();
    if (exceedsPixelBound(size)) return {};
    if (maxSide > 0 && size.isValid() && std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    // A header that gave no size is checked on what was decoded.
    if (picture.isNull() || exceedsPixelBound(picture.size())) return {};
    return picture;
}

}  // namespace image
