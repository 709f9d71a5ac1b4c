/*
 * Checks the strip of figure tiles: how many columns fit a width, where the cards land once laid
 * out, which tiles can be tapped and how long figures shrink. The column and width sums are tested
 * as plain static functions. The other tests show a real strip, sized with its own height for the
 * width, and let the event loop run once before they read any geometry.
 */
#include "core/widgets/app_card.h"
#include "core/widgets/stat_strip.h"
#include "widget_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class StatStripTest : public WidgetFixture {};

// Without a counter no tile gets a handler; with one, only the first tile does. The handler keeps
// the pointer, so the counter has to outlive the tiles.
QList<StatTile> fiveTiles(int* taps = nullptr) {
    QList<StatTile> tiles;
    for (int i = 0; i < 5; ++i)
        tiles.append({.icon = u"schedule"_s, .label = u"Stunden"_s, .value = QString::number(i),
                      .onTap = taps && i == 0 ? std::function<void()>([taps] { ++*taps; }) : std::function<void()>()});
    return tiles;
}

}  // namespace

TEST(StatStripLayout, ColumnsAndTileWidthFollowTheWidth) {
    // Gaps of 12 come off before the width is shared: 1000 with five columns gives (1000 - 4 * 12)
    // / 5 = 190.4, and 570 with three gives (570 - 24) / 3 = 182. 379 and 380 both give two
    // columns.
    const struct {
        double width;
        int columns;
        double tile;
    } cases[] = {{1000, 5, 190.4}, {300, 2, 144}, {2000, 6, (2000 - 60) / 6.0}, {379, 2, 183.5},
                 {380, 2, 184},    {570, 3, 182}};
    for (const auto& c : cases) {
        EXPECT_EQ(StatStrip::columnsFor(c.width), c.columns) << c.width;
        EXPECT_DOUBLE_EQ(StatStrip::tileWidthFor(c.width), c.tile) << c.width;
    }
}

TEST_F(StatStripTest, TilesWrapIntoLinesOfEqualWidth) {
    StatStrip strip(fiveTiles());
    strip.resize(1000, strip.heightForWidth(1000));
    strip.show();
    QTest::qWait(1);
    // One line of five at 1000.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(strip.tileCard(i)->y(), 0);
        // Widgets have whole-pixel geometry, so 190.4 can only be met to within a pixel.
        EXPECT_NEAR(strip.tileCard(i)->width(), 190.4, 1);
    }
    // QRect::right() is the last pixel inside the rectangle; one more gives the outer edge.
    EXPECT_NEAR(strip.tileCard(4)->geometry().right() + 1, 1000, 1);
    // Two per line at 400: three lines, 12 apart.
    strip.resize(400, strip.heightForWidth(400));
    QTest::qWait(1);
    const int h = strip.tileCard(0)->height();
    EXPECT_EQ(strip.tileCard(1)->y(), 0);
    EXPECT_EQ(strip.tileCard(2)->y(), h + 12);
    EXPECT_EQ(strip.tileCard(4)->y(), 2 * (h + 12));
    // Two columns at 400 are (400 - 12) / 2 = 194 wide, so the second starts at 194 + 12.
    EXPECT_EQ(strip.tileCard(1)->x(), 206);
    EXPECT_EQ(strip.heightForWidth(400), 3 * h + 24);
}

TEST_F(StatStripTest, OnlyTappableTilesReactAndShowAChevron) {
    int taps = 0;
    StatStrip strip(fiveTiles(&taps));
    strip.resize(1000, strip.heightForWidth(1000));
    strip.show();
    QTest::qWait(1);
    EXPECT_TRUE(strip.tileHasChevron(0));
    EXPECT_TRUE(strip.tileCard(0)->isTappable());
    EXPECT_FALSE(strip.tileHasChevron(1));
    EXPECT_FALSE(strip.tileCard(1)->isTappable());
    QTest::mouseClick(strip.tileCard(1), Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(strip.tileCard(0), Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    // New tiles update the same cards in place; the tap moves with them.
    auto tiles = fiveTiles();
    // Adding ten tells the two handlers apart: 1 from before plus 10 is 11, while a handler left
    // on the first tile would make it 12.
    tiles[1].onTap = [&taps] { taps += 10; };
    AppCard* second = strip.tileCard(1);
    strip.setTiles(tiles);
    EXPECT_EQ(strip.tileCard(1), second);
    EXPECT_FALSE(strip.tileHasChevron(0));
    QTest::mouseClick(strip.tileCard(0), Qt::LeftButton);
    QTest::mouseClick(strip.tileCard(1), Qt::LeftButton);
    EXPECT_EQ(taps, 11);
    strip.setTiles(tiles.mid(0, 3));
    // Cards beyond the new count can no longer be reached.
    EXPECT_EQ(strip.tileCard(3), nullptr);
}

TEST_F(StatStripTest, LongFiguresShrinkToFitAndShortOnesKeepTheirSize) {
    QList<StatTile> tiles{{.icon = u"schedule"_s, .label = u"Stunden"_s, .value = u"12"_s},
                          {.icon = u"schedule"_s, .label = u"Stunden"_s, .value = u"123456789 Std. 59 Min."_s}};
    StatStrip strip(tiles);
    strip.resize(400, strip.heightForWidth(400));
    strip.show();
    QTest::qWait(1);
    EXPECT_DOUBLE_EQ(strip.valueSize(0), 22);
    // Both tiles are 194 wide here. The lower bound below keeps the long figure from shrinking to
    // almost nothing.
    EXPECT_LT(strip.valueSize(1), 22);
    EXPECT_GT(strip.valueSize(1), 5);
}
