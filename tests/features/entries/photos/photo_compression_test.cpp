/*
 * Feeds pictures made at run time through compressPhoto, then parses the headers of the result and
 * decodes its pixels. The stored form these tests expect is a three-component baseline JPEG with
 * the quality 72 table and full-resolution colour, its longer side at most 1600 pixels. Other
 * tests cover the refusals: bytes that are no picture, too many declared pixels, and files that
 * are missing or past the size cap. The background variants are coroutines, awaited here and
 * compared with compressPhoto on the same bytes, so equal input has to give equal output.
 */
#include "features/entries/data/photo_compression.h"
#include "image/exif.h"
#include "image/jpeg.h"
#include "image/limits.h"
#include "photo_fixtures.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QCoreApplication>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <QCoro/QCoroTask>

#include "support/await.h"

using namespace photo_fixtures;

namespace {

// The standard luminance quantisation table in natural order, and the order
// in which a JPEG file lists its entries.
constexpr std::array<int, 64> kStandardLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24,  40,  57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35,  55,  64,
    81, 104, 113, 92, 49, 64, 78,  87,  103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};
// Entry i is the natural-order index, row * 8 + column, of the i-th value in the file. Entry 2 is
// 8, so the third value listed is the first one of the second row.
constexpr std::array<int, 64> kZigZag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The table of a baseline JPEG of quality 72: the standard table scaled by 56 %.
std::array<int, 64> quality72Table() {
    // The result is in file order, like JpegStructure::luminanceTable, so the two arrays compare
    // directly.
    std::array<int, 64> t{};
    // Adding 50 before dividing by 100 rounds to nearest. For i = 2 the natural index is 8 and the
    // standard value 12, so (12 * 56 + 50) / 100 = 7. The scaled values run from 6 to 68, so the
    // clamp changes none of them.
    for (int i = 0; i < 64; ++i) t[size_t(i)] = std::clamp((kStandardLuminance[size_t(kZigZag[size_t(i)])] * 56 + 50) / 100, 1, 255);
    return t;
}

// Each sampling factor 0x11 means one by one, so no component is stored at reduced resolution. The
// jpeg() fixture does subsample its colour, so a result that merely kept the input's layout would
// fail here.
void expectStoredPhotoFormat(const JpegStructure& s) {
    EXPECT_TRUE(s.valid);
    EXPECT_TRUE(s.baseline);
    EXPECT_FALSE(s.otherFrame);
    EXPECT_EQ(s.samplingFactors, (QList<int>{0x11, 0x11, 0x11}));
    EXPECT_EQ(s.luminanceTable, quality72Table());
}

// Positions are fractions of the size, so pictures of different sizes can be compared at the same
// spot. Both fractions must stay below 1, since 1.0 would land one pixel past the edge.
QColor pixelAt(const QImage& img, double fx, double fy) {
    return img.pixelColor(int(fx * img.width()), int(fy * img.height()));
}

// Every two of these differ by far more than the tolerance of near() in at least one channel, so a
// wrongly turned quarter cannot pass for the right one.
const QColor kRed(220, 30, 30), kGreen(30, 200, 60), kBlue(30, 60, 220), kYellow(240, 220, 40);

}  // namespace

// When the longer side exceeds 1600 it becomes 1600 and the other follows in proportion: 4000 x
// 3000 gives 3000 * 1600 / 4000 = 1200. Smaller pictures keep their size and are never enlarged.
TEST(CompressedPhotoSize, FollowsTheSizeRule) {
    struct Case { QSize in, out; };
    const Case cases[] = {
        {{4000, 3000}, {1600, 1200}}, {{3000, 4000}, {1200, 1600}}, {{2000, 2000}, {1600, 1600}},
        {{1600, 900}, {1600, 900}},   {{1601, 1}, {1600, 1}},       {{1600, 1600}, {1600, 1600}},
        {{10, 10}, {10, 10}},
        {{3200, 1001}, {1600, 501}},  // 500.5 rounds up
        {{4000, 1}, {1600, 1}},       // 0.4 would round to nothing: a picture keeps at least one row
        {{1, 5000}, {1, 1600}},
    };
    for (const Case& c : cases) EXPECT_EQ(compressedPhotoSize(c.in), c.out) << c.in.width() << "x" << c.in.height();
}

TEST(CompressPhoto, ShrinksToTheSizeRuleAsBaselineJpegWithoutSubsampling) {
    struct Case { QSize in, out; };
    const Case cases[] = {{{4000, 3000}, {1600, 1200}}, {{3000, 4000}, {1200, 1600}}, {{2000, 2000}, {1600, 1600}},
                          {{1600, 900}, {1600, 900}},   {{1601, 1}, {1600, 1}}};
    for (const Case& c : cases) {
        // Adds the input size to every failure in this round, including those raised inside
        // expectStoredPhotoFormat.
        SCOPED_TRACE(testing::Message() << c.in.width() << "x" << c.in.height());
        const QByteArray out = compressPhoto(jpeg(plain(c.in.width(), c.in.height())));
        const JpegStructure s = inspect(out);
        expectStoredPhotoFormat(s);
        EXPECT_EQ(QSize(s.width, s.height), c.out);
        // The centre must still show the default colour of plain(), within a tolerance because
        // JPEG is lossy. For the 1600 x 1 case the row is 1 / 2 = 0, still inside the picture.
        EXPECT_TRUE(near(decodeStored(out).pixelColor(c.out.width() / 2, c.out.height() / 2), QColor(200, 120, 40)));
    }
}

TEST(CompressPhoto, CarriesTheMetadataBlockAndColourProfile) {
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    // An empty profile would make the comparison of s.icc below pass without proving anything.
    ASSERT_GT(icc.size(), 100);
    struct Case { QSize in, out; QByteArray exif; };
    const Case cases[] = {
        // Not shrunk: the picture is re-encoded as it is, orientation tag and all.
        {{1600, 900}, {1600, 900}, exifBlock(6)},
        {{2400, 1800}, {1600, 1200}, exifBlock(1, /*bigEndian=*/true)},
        {{2400, 1800}, {1600, 1200}, exifBlock(std::nullopt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.width() << "x" << c.in.height());
        const JpegStructure s = inspect(compressPhoto(jpeg(plain(c.in.width(), c.in.height()), c.exif, icc)));
        expectStoredPhotoFormat(s);
        EXPECT_EQ(QSize(s.width, s.height), c.out);
        // The block must match byte for byte even in the shrunk cases, because their orientation
        // is already 1 or absent and nothing has to be rewritten. The big-endian block must keep
        // its byte order too.
        EXPECT_EQ(s.exif, c.exif);
        EXPECT_EQ(s.icc, icc);
    }
    // Without metadata nothing is invented.
    const JpegStructure bare = inspect(compressPhoto(jpeg(plain(2400, 1800))));
    EXPECT_TRUE(bare.exif.isEmpty());
    EXPECT_TRUE(bare.icc.isEmpty());
}

// Every orientation of a large picture comes out as Qt's own reader shows it
// upright, with the tag set to upright and the rest of the block kept.
TEST(CompressPhoto, TurnsLargePicturesUprightByTheirOrientation) {
    // Four distinct quarters reveal both turns and mirrorings. The longer side, 2000, needs
    // shrinking to 1600, which is what makes the compressor turn the pixels.
    const QImage stored = quarters(2000, 1200, kRed, kGreen, kBlue, kYellow);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QByteArray input = jpeg(stored, exifBlock(orientation));
        QBuffer buffer;
        buffer.setData(input);
        QImageReader reader(&buffer);
        // Makes Qt apply the orientation tag itself, giving an independent reference. It stays at
        // full size, which is why the colours are compared by fractional position.
        reader.setAutoTransform(true);
        const QImage expected = reader.read();
        ASSERT_FALSE(expected.isNull());

        const QByteArray out = compressPhoto(input);
        const JpegStructure s = inspect(out);
        expectStoredPhotoFormat(s);
        // Orientations 5 to 8 swap width and height. The short side is 1200 * 1600 / 2000 = 960.
        const QSize size = orientation >= 5 ? QSize(960, 1600) : QSize(1600, 960);
        EXPECT_EQ(QSize(s.width, s.height), size);
        // The pixels are already upright, so the old tag would make a viewer turn them a second
        // time.
        EXPECT_EQ(image::exifOrientation(s.exif), 1);
        // The expected block is the input's own with just the orientation changed, so any other
        // altered byte shows up as a difference.
        QByteArray block = exifBlock(orientation);
        image::setExifOrientation(block, 1);
        EXPECT_EQ(s.exif, block);

        const QImage got = decodeStored(out);
        // Samples the middle of each quarter, away from the borders where scaling blends
        // neighbouring colours.
        for (double fy : {0.25, 0.75})
            for (double fx : {0.25, 0.75})
                EXPECT_TRUE(near(pixelAt(got, fx, fy), pixelAt(expected, fx, fy)))
                    << "at " << fx << "," << fy << ": " << pixelAt(got, fx, fy).name().toStdString() << " vs "
                    << pixelAt(expected, fx, fy).name().toStdString();
    }
}

TEST(CompressPhoto, RefusesBytesThatAreNoPicture) {
    QByteArray random(4096, Qt::Uninitialized);
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator gen(7);
    for (char& c : random) c = char(gen.bounded(256));
    // The cut-off PNG keeps 60 bytes, enough for the signature and the whole header chunk (8 + 25
    // = 33). Its size can be read, but its pixel data is incomplete.
    const QByteArray cases[] = {
        QByteArray("Baustelle Nord, Rechnung folgt.\n"),
        random,
        QByteArray(),
        QByteArray::fromHex("ffd8ffe000104a464946") + QByteArray(64, 'x'),  // a JPEG start, then nothing usable
        png(plain(40, 30)).left(60),                                          // a cut-off PNG
    };
    for (const QByteArray& bytes : cases)
        EXPECT_THROW(compressPhoto(bytes), PhotoDecodeError) << bytes.left(16).toHex().toStdString();
}

// A header can declare any size in a few hundred bytes; such a picture is
// refused from its header, before the decoder allocates or decodes anything.
TEST(CompressPhoto, RefusesPicturesThatDeclareMoreThanAHundredMegapixels) {
    // The real picture is tiny; only its declared size gets changed. The case 10001 × 10000 is
    // 100,010,000 pixels, just over the bound.
    const QByteArray small = jpeg(plain(16, 16));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"baseline 40000 × 40000", withDeclaredSize(small, 40000, 40000)},
        {"progressive 40000 × 40000", withDeclaredSize(progressiveJpeg(plain(16, 16)), 40000, 40000)},
        {"baseline 10001 × 10000", withDeclaredSize(small, 10001, 10000)},
        {"png 20000 × 20000", pngWithDeclaredSize(png(plain(16, 16)), 20000, 20000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shows that the refusal comes from the declared dimensions and not from the number of
        // bytes.
        EXPECT_LT(c.bytes.size(), 2000);
        EXPECT_THROW(compressPhoto(c.bytes), PhotoTooLargeError);
    }
    // The reader alone must tell an oversized picture from a broken one: start() fails in both
    // cases, and tooLarge() makes the difference. The declared size stays available after the
    // failure.
    image::JpegReader reader(cases[0].bytes);
    EXPECT_FALSE(reader.start());
    EXPECT_TRUE(reader.tooLarge());
    EXPECT_EQ(reader.declaredSize(), QSize(40000, 40000));
}

TEST(PixelBound, IsAHundredMegapixels) {
    // Exactly 100,000,000 pixels are still allowed; one more row exceeds the bound.
    EXPECT_FALSE(image::exceedsPixelBound(10000, 10000));
    EXPECT_TRUE(image::exceedsPixelBound(10000, 10001));
    // The product is 4,294,836,225, more than a signed 32-bit integer holds, so the check has to
    // multiply in a wider type.
    EXPECT_TRUE(image::exceedsPixelBound(65535, 65535));
    EXPECT_FALSE(image::exceedsPixelBound(100'000'000, 1));
    // An invalid or negative size counts as within the bound, so callers cannot take false to mean
    // that the size is usable.
    EXPECT_FALSE(image::exceedsPixelBound(QSize()));
    EXPECT_FALSE(image::exceedsPixelBound(QSize(-1, 200'000)));
}

TEST(CompressPhoto, PalettePicturesTakeTheNearestPixel) {
    // One-pixel columns of red and blue: averaging would give purple, the
    // nearest pixel of every target pixel (the centre of two columns falls on
    // the second) keeps blue.
    QImage stripes(3200, 40, QImage::Format_Indexed8);
    stripes.setColorTable({qRgb(220, 0, 0), qRgb(0, 0, 220)});
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x) stripes.setPixel(x, y, uint(x % 2));
    const QByteArray input = png(stripes);
    QBuffer buffer;
    buffer.setData(input);
    // Makes sure Qt reads the file back as a palette picture. Otherwise the test would exercise
    // the true-colour path instead.
    ASSERT_EQ(QImageReader(&buffer).imageFormat(), QImage::Format_Indexed8);

    const QByteArray out = compressPhoto(input);
    const JpegStructure s = inspect(out);
    expectStoredPhotoFormat(s);
    EXPECT_EQ(QSize(s.width, s.height), QSize(1600, 20));
    const QImage got = decodeStored(out);
    // Target column 800 covers source columns 1600 and 1601, and its centre falls on 1601, which
    // is odd and therefore blue.
    EXPECT_TRUE(near(got.pixelColor(800, 10), QColor(0, 0, 220))) << got.pixelColor(800, 10).name().toStdString();

    // The same picture in true colour is averaged.
    const QImage out2 = decodeStored(compressPhoto(png(stripes.convertToFormat(QImage::Format_RGB32))));
    // Red and blue columns in equal parts average to 220 / 2 = 110 in each of the two channels.
    EXPECT_TRUE(near(out2.pixelColor(800, 10), QColor(110, 0, 110))) << out2.pixelColor(800, 10).name().toStdString();
}

TEST(CompressPhoto, LaysTransparentPartsOverWhite) {
    QImage img(200, 100, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha, so simply dropping the alpha channel would give
    // black here and not white.
    img.fill(Qt::transparent);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) img.setPixel(x, y, qRgba(0, 0, 255, 255));
    const QImage got = decodeStored(compressPhoto(png(img)));
    ASSERT_EQ(got.size(), QSize(200, 100));
    EXPECT_TRUE(near(got.pixelColor(50, 50), Qt::white));
    EXPECT_TRUE(near(got.pixelColor(150, 50), QColor(0, 0, 255)));
}

namespace {

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
        // would disturb the upper 24 bits.
        crc ^= uchar(ch);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG with an eXIf chunk placed right after its header chunk.
QByteArray pngWithExif(const QImage& img, const QByteArray& exif) {
    QByteArray data = png(img);
    QByteArray chunk;
    char length[4];
    qToBigEndian(quint32(exif.size()), length);
    chunk.append(length, 4);
    // The checksum covers the chunk type and its data but not the length field, so these two are
    // joined first.
    const QByteArray typed = QByteArray("eXIf") + exif;
    chunk.append(typed);
    char crc[4];
    qToBigEndian(crc32(typed), crc);
    chunk.append(crc, 4);
    return data.insert(8 + 25, chunk);  // signature, then IHDR (13 bytes of data + 12)
}

}  // namespace

TEST(CompressPhoto, ReadsOrientationAndMetadataOfPngPictures) {
    const QImage stored = quarters(2000, 1500, kRed, kGreen, kBlue, kYellow);
    // Orientation 8 turns the stored 2000 x 1500 into 1500 x 2000, which then shrinks to 1200 x
    // 1600.
    const QByteArray out = compressPhoto(pngWithExif(stored, exifBlock(8)));
    const JpegStructure s = inspect(out);
    expectStoredPhotoFormat(s);
    // Turned 90° counter-clockwise: the stored top right ends up top left.
    EXPECT_EQ(QSize(s.width, s.height), QSize(1200, 1600));
    const QImage got = decodeStored(out);
    EXPECT_TRUE(near(pixelAt(got, 0.25, 0.25), kGreen));
    EXPECT_TRUE(near(pixelAt(got, 0.75, 0.25), kYellow));
    EXPECT_TRUE(near(pixelAt(got, 0.25, 0.75), kRed));
    EXPECT_TRUE(near(pixelAt(got, 0.75, 0.75), kBlue));
    EXPECT_EQ(image::exifOrientation(s.exif), 1);
}

namespace {

// The input is taken by value so that the coroutine owns it while suspended. The variable behind
// resumedOn must outlive the task.
QCoro::Task<QByteArray> compressAndNoteThread(QByteArray input, QThread** resumedOn) {
    QByteArray out = co_await compressPhotoInBackground(std::move(input));
    *resumedOn = QThread::currentThread();
    co_return out;
}

}  // namespace

TEST(CompressPhotoInBackground, ResumesOnTheCallingThreadWithTheResult) {
    const QByteArray input = jpeg(plain(1800, 1000));
    QThread* resumedOn = nullptr;
    const QByteArray out = testing_support::await(compressAndNoteThread(input, &resumedOn));
    // The test body runs on the thread of the application object, so the code after co_await has
    // to continue there and not on a worker.
    EXPECT_EQ(resumedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(out, compressPhoto(input));
}

TEST(CompressPhotoInBackground, ReadsFilesAndReportsUnreadableOnes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray input = jpeg(plain(300, 200));
    file.write(input);
    // Closing flushes the buffered bytes, so the background read finds the complete file.
    file.close();
    EXPECT_EQ(testing_support::await(compressPhotoFileInBackground(path)), compressPhoto(input));
    // Caught by hand because the message is checked as well: it has to name the file but not its
    // folder.
    try {
        testing_support::await(compressPhotoFileInBackground(dir.filePath(QStringLiteral("missing.jpg"))));
        ADD_FAILURE() << "a missing file was read";
    } catch (const PhotoReadError& e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains(QStringLiteral("missing.jpg"))) << e.what();
        EXPECT_FALSE(text.contains(dir.path())) << "the folder stays out of the error (and the log): " << e.what();
    }
}

TEST(CompressPhotoInBackground, RefusesFilesPastTheSizeCapWithoutReadingThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A real picture followed by zeros (sparse on disk): readable, but too large.
    file.write(jpeg(plain(30, 20)));
    // One byte over the cap. The front is still a valid picture, so only the size check can cause
    // the refusal.
    ASSERT_TRUE(file.resize(kMaxPhotoFileBytes + 1));
    file.close();
    EXPECT_THROW(testing_support::await(compressPhotoFileInBackground(path)), PhotoTooLargeError);
    // At exactly the cap the file is accepted, and the zeros after the end of the picture do not
    // stop it from being decoded.
    ASSERT_TRUE(QFile::resize(path, kMaxPhotoFileBytes));
    EXPECT_NO_THROW(testing_support::await(compressPhotoFileInBackground(path))) << "the cap itself is allowed";
}
