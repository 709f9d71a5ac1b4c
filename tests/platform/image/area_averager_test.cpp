#include "image/area_averager.h"
#include "image/exif.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uchar> shrink(const std::vector<uchar>& source, int sw, int sh, int tw, int th) {
    std::vector<uchar> target(size_t(tw) * size_t(th), 0);
    image::AreaAverager averager(sw, sh, tw, th, 1, target.data(), tw);
    for (int y = 0; y < sh; ++y) averager.addRow(&source[size_t(y) * size_t(sw)]);
    EXPECT_TRUE(averager.done());
    return target;
}

}  // namespace

// Each target pixel is the mean of the source area it covers, pixels it
// covers only partly weighted by the covered part.
TEST(AreaAverager, AveragesTheCoveredAreaWithPartialWeights) {
    struct Case {
        std::vector<uchar> source;
        int sw, sh, tw, th;
        std::vector<uchar> expected;
    };
    const Case cases[] = {
        // 5 → 2: (10 + 20 + 0.5·30) / 2.5 = 18 and (0.5·30 + 40 + 50) / 2.5 = 42
        {{10, 20, 30, 40, 50}, 5, 1, 2, 1, {18, 42}},
        // 3 → 2: (0 + 0.5·90) / 1.5 = 30 and (0.5·90 + 180) / 1.5 = 150
        {{0, 90, 180}, 3, 1, 2, 1, {30, 150}},
        // the same along the columns
        {{0, 90, 180}, 1, 3, 1, 2, {30, 150}},
        // 2 × 2 → 1: the plain mean, 127.5 rounded up
        {{0, 255, 255, 0}, 2, 2, 1, 1, {128}},
        // unchanged size: every pixel as it was
        {{1, 2, 3, 4, 5, 6}, 3, 2, 3, 2, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) EXPECT_EQ(shrink(c.source, c.sw, c.sh, c.tw, c.th), c.expected);
}

TEST(AreaAverager, RefusesToEnlarge) {
    uchar out[4];
    EXPECT_THROW(image::AreaAverager(2, 2, 3, 2, 1, out, 3), std::invalid_argument);
    EXPECT_THROW(image::AreaAverager(2, 2, 0, 2, 1, out, 3), std::invalid_argument);
}

TEST(ExifOrientation, ReadsAndSetsTheTagAndToleratesDamage) {
    // II, 42, IFD at 8, one entry: orientation SHORT 1 = 6, no next IFD
    QByteArray block = QByteArray::fromHex("49492a0008000000" "0100" "120103000100000006000000" "00000000");
    EXPECT_EQ(image::exifOrientation(block), 6);
    EXPECT_TRUE(image::setExifOrientation(block, 1));
    EXPECT_EQ(image::exifOrientation(block), 1);
    EXPECT_EQ(image::exifOrientation(block.left(14)), 1);  // cut off inside the entry
    QByteArray noTag = QByteArray::fromHex("49492a0008000000" "0000" "00000000");
    EXPECT_FALSE(image::setExifOrientation(noTag, 1));
    EXPECT_EQ(image::exifOrientation(QByteArray("garbage")), 1);
}
