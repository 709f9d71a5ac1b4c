/*
 * Finds the orientation value inside a TIFF block by walking its first directory, then reads it or
 * overwrites its two bytes. Reader and setter share one search, so they accept the same blocks,
 * and the setter leaves the block's length and offsets as they were. A separate walk over PNG
 * chunks extracts such a block from a file.
 */
#include "image/exif.h"

#include <QtEndian>

namespace image {

namespace {

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kTypeShort = 3;

// Where the orientation value of IFD0 sits in the block, or -1.
qsizetype orientationOffset(const QByteArray& exif) {
    const auto* d = reinterpret_cast<const uchar*>(exif.constData());
    const qsizetype size = exif.size();
    if (size < 8) return -1;
    bool little;
    if (d[0] == 'I' && d[1] == 'I') little = true;
    else if (d[0] == 'M' && d[1] == 'M') little = false;
    else return -1;
    // These readers check no bounds; each use must first make sure that the bytes are there.
    auto u16 = [&](qsizetype at) { return little ? qFromLittleEndian<quint16>(d + at) : qFromBigEndian<quint16>(d + at); };
    auto u32 = [&](qsizetype at) { return little ? qFromLittleEndian<quint32>(d + at) : qFromBigEndian<quint32>(d + at); };
    if (u16(2) != 42) return -1;
    const quint32 ifd = u32(4);
    // The offset is compared while still unsigned, and two bytes must remain for the entry count.
    if (ifd > quint32(size) || size - qsizetype(ifd) < 2) return -1;
    const int count = u16(ifd);
    for (int i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the 2-byte count: with the directory at 8, entry 1
        // starts at 22.
        const qsizetype entry = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        if (entry + 12 > size) return -1;
        if (u16(entry) != kOrientationTag) continue;
        if (u16(entry + 2) != kTypeShort || u32(entry + 4) != 1) return -1;
        return entry + 8;  // a single SHORT sits at the start of the value field
    }
    return -1;
}

bool littleEndian(const QByteArray& exif) { return exif.startsWith("II"); }

}  // namespace

int exifOrientation(const QByteArray& exif) {
    const qsizetype at = orientationOffset(exif);
    if (at < 0) return 1;
    const auto* d = reinterpret_cast<const uchar*>(exif.constData()) + at;
    const int value = littleEndian(exif) ? qFromLittleEndian<quint16>(d) : qFromBigEndian<quint16>(d);
    return value >= 1 && value <= 8 ? value : 1;
}

// The orientation is stored unchecked; a value outside 1 to 8 reads back as 1.
bool setExifOrientation(QByteArray& exif, int orientation) {
    const qsizetype at = orientationOffset(exif);
    if (at < 0) return false;
    // data() may detach a shared array and move its bytes, so the search returns an offset, not a
    // pointer.
    auto* d = reinterpret_cast<uchar*>(exif.data()) + at;
    if (littleEndian(exif)) qToLittleEndian<quint16>(quint16(orientation), d);
    else qToBigEndian<quint16>(quint16(orientation), d);
    return true;
}

QByteArray pngExif(const QByteArray& png) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (!png.startsWith(QByteArrayView(kSignature, 8))) return {};
    const auto* d = reinterpret_cast<const uchar*>(png.constData());
    qsizetype at = 8;
    while (png.size() - at >= 12) {
        const quint32 length = qFromBigEndian<quint32>(d + at);
        const QByteArrayView type(png.constData() + at + 4, 4);
        // A chunk has 12 bytes besides its data: length, type and checksum. The loop condition
        // keeps this subtraction from going negative, and comparing this way avoids adding to an
        // unchecked length.
        if (length > quint32(png.size() - at - 12)) return {};
        if (type == "eXIf") return png.mid(at + 8, qsizetype(length));
        if (type == "IEND") return {};
        // A first chunk with 13 data bytes at offset 8 puts the next one at 33.
        at += 12 + qsizetype(length);
    }
    return {};
}

}  // namespace image
