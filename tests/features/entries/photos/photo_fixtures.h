#pragma once

// Small pictures made at run time for the photo tests, and a reader of the
// JPEG structure that the tests check.

#include "image/jpeg.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QtEndian>

#include <array>
#include <optional>

namespace photo_fixtures {

// An RGB888 picture of four coloured quarters (top left, top right, bottom
// left, bottom right), which every turn and mirror tells apart.
inline QImage quarters(int w, int h, QColor tl, QColor tr, QColor bl, QColor br) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const QColor& c = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
            p[0] = uchar(c.red());
            p[1] = uchar(c.green());
            p[2] = uchar(c.blue());
        }
    }
    return img;
}

inline QImage plain(int w, int h, QColor c = QColor(200, 120, 40)) { return quarters(w, h, c, c, c, c); }

// A TIFF-structured EXIF block with IFD0 holding Make ("Veltrano test") and,
// when given, Orientation.
inline QByteArray exifBlock(std::optional<int> orientation, bool bigEndian = false) {
    QByteArray out;
    auto u16 = [&](quint16 v) {
        char b[2];
        if (bigEndian) qToBigEndian(v, b); else qToLittleEndian(v, b);
        out.append(b, 2);
    };
    auto u32 = [&](quint32 v) {
        char b[4];
        if (bigEndian) qToBigEndian(v, b); else qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const QByteArray make("Veltrano test", 14);  // with its terminating zero
    const quint16 entries = orientation ? 2 : 1;
    out.append(bigEndian ? "MM" : "II");
    u16(42);
    u32(8);
    u16(entries);
    const quint32 makeOffset = 8 + 2 + entries * 12 + 4;
    u16(0x010F); u16(2); u32(quint32(make.size())); u32(makeOffset);
    if (orientation) {
        u16(0x0112); u16(3); u32(1); u16(quint16(*orientation)); u16(0);
    }
    u32(0);  // no further IFD
    out.append(make);
    return out;
}

inline QByteArray jpeg(const QImage& rgb, const QByteArray& exif = {}, const QByteArray& icc = {}, int quality = 92) {
    const QImage img = rgb.convertToFormat(QImage::Format_RGB888);
    return image::writeJpeg(img.constBits(), img.width(), img.height(), img.bytesPerLine(), 3,
                            {.quality = quality, .subsampleChroma = true, .exif = exif, .icc = icc});
}

inline QByteArray png(const QImage& img) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

inline QByteArray bmp(const QImage& img) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    return out;
}

// What a JPEG file says about itself.
struct JpegStructure {
    bool valid = false;
    bool baseline = false;     // frame type SOF0
    bool otherFrame = false;   // any other frame type (progressive, extended, ...)
    int width = 0, height = 0;
    QList<int> samplingFactors;  // per component, 0xHV
    QByteArray exif;            // APP1 "Exif\0\0" payload without its header
    QByteArray icc;             // APP2 ICC_PROFILE payloads joined
    std::array<int, 64> luminanceTable{};  // table 0 in the file's (zig-zag) order
};

inline JpegStructure inspect(const QByteArray& data) {
    JpegStructure s;
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    if (data.size() < 4 || d[0] != 0xFF || d[1] != 0xD8) return s;
    qsizetype at = 2;
    while (at + 4 <= data.size()) {
        if (d[at] != 0xFF) return s;
        const int marker = d[at + 1];
        const int length = qFromBigEndian<quint16>(d + at + 2);
        const qsizetype body = at + 4, bodyLength = length - 2;
        if (body + bodyLength > data.size()) return s;
        if (marker == 0xDA) break;  // start of scan: headers end here
        if (marker == 0xC0) {
            s.baseline = true;
            s.height = qFromBigEndian<quint16>(d + body + 1);
            s.width = qFromBigEndian<quint16>(d + body + 3);
            const int components = d[body + 5];
            for (int c = 0; c < components; ++c) s.samplingFactors.append(d[body + 6 + c * 3 + 1]);
        } else if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            s.otherFrame = true;
        } else if (marker == 0xE1 && data.mid(body, 6) == QByteArray("Exif\0\0", 6)) {
            s.exif = data.mid(body + 6, bodyLength - 6);
        } else if (marker == 0xE2 && data.mid(body, 12) == QByteArray("ICC_PROFILE\0", 12)) {
            s.icc += data.mid(body + 14, bodyLength - 14);
        } else if (marker == 0xDB) {
            qsizetype p = body;
            while (p < body + bodyLength) {
                const int precision = d[p] >> 4, id = d[p] & 15;
                if (id == 0 && precision == 0)
                    for (int i = 0; i < 64; ++i) s.luminanceTable[size_t(i)] = d[p + 1 + i];
                p += 1 + 64 * (precision ? 2 : 1);
            }
        }
        at = body + bodyLength;
    }
    s.valid = s.width > 0;
    return s;
}

// The pixels of a JPEG as stored (no turning), RGB888 or Grayscale8.
inline QImage decodeStored(const QByteArray& data) {
    image::JpegReader reader(data);
    if (!reader.start()) return {};
    QImage img(reader.width(), reader.height(),
               reader.channels() == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < img.height(); ++y)
        if (!reader.readRow(img.scanLine(y))) return {};
    return img;
}

// Whether two colours differ by at most `tolerance` in every channel.
inline bool near(QColor a, QColor b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace photo_fixtures

namespace photo_fixtures {

// The JPEG with the size its frame header declares replaced: a few hundred
// bytes that claim any number of pixels.
inline QByteArray withDeclaredSize(QByteArray data, int width, int height) {
    auto* d = reinterpret_cast<uchar*>(data.data());
    qsizetype at = 2;
    while (at + 9 <= data.size() && d[at] == 0xFF) {
        const int marker = d[at + 1];
        if (marker >= 0xC0 && marker <= 0xC2) {
            qToBigEndian<quint16>(quint16(height), d + at + 5);
            qToBigEndian<quint16>(quint16(width), d + at + 7);
            return data;
        }
        at += 2 + qFromBigEndian<quint16>(d + at + 2);
    }
    return data;
}

// A progressive JPEG of the picture (Qt's writer makes one when asked).
inline QByteArray progressiveJpeg(const QImage& img) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(img);
    return out;
}

// The PNG with the size its IHDR chunk declares replaced (and the chunk's
// checksum made to match).
inline QByteArray pngWithDeclaredSize(QByteArray data, quint32 width, quint32 height) {
    auto* d = reinterpret_cast<uchar*>(data.data());
    // Signature (8), then IHDR: length (4), type (4), width, height, 5 more bytes, CRC.
    qToBigEndian<quint32>(width, d + 16);
    qToBigEndian<quint32>(height, d + 20);
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= d[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    qToBigEndian<quint32>(~crc, d + 29);
    return data;
}

}  // namespace photo_fixtures
