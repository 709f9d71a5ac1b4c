/*
 * Pins the widths at which the layout helpers change their answer, with a value on each side of
 * most limits. The plain number overloads are checked first; the last test then checks that the
 * widget overloads measure the top-level window.
 */
#include "core/theme/responsive.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <limits>

namespace {

// Comparisons with NaN are false, so its expected results fix which way each helper compares:
// choiceGridColumns gives 3 for it, the same as for a wide box.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Responsive, WindowTests) {
    struct Row {
        double width;
        bool compact, table, rail;
    };
    const Row rows[] = {
        {0, true, false, false},        {759.9, true, false, false},    {760, false, false, false},
        {899.9, false, false, false},   {900, false, true, false},      {1079, false, true, false},
        {1080, false, true, true},      {nan, false, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ResponsiveContext::isCompact(r.width), r.compact) << r.width;
        EXPECT_EQ(ResponsiveContext::fitsTable(r.width), r.table) << r.width;
        EXPECT_EQ(shellShowsRail(r.width), r.rail) << r.width;
    }
}

TEST(Responsive, BoxTests) {
    EXPECT_EQ(choiceGridColumns(459), 2);
    EXPECT_EQ(choiceGridColumns(460), 3);
    EXPECT_EQ(choiceGridColumns(inf), 3);
    EXPECT_EQ(choiceGridColumns(nan), 3);
    EXPECT_TRUE(filterBarIsNarrow(639));
    EXPECT_FALSE(filterBarIsNarrow(640));
    EXPECT_FALSE(filterBarIsNarrow(nan));
    EXPECT_FALSE(filterBarIsNarrow(inf));
    EXPECT_FALSE(pageHeaderIsOneRow(759));
    EXPECT_TRUE(pageHeaderIsOneRow(760));
    EXPECT_TRUE(pageHeaderIsOneRow(nan));
    EXPECT_TRUE(pageHeaderIsOneRow(inf));
}

TEST(Responsive, WidgetTestsLookAtTheWindowNotTheBox) {
    QWidget window;
    window.resize(800, 600);
    auto* inner = new QWidget(&window);
    // The box stays 300 wide, which would be compact by itself, while the window at 800 lies
    // between the limits of 760 and 900.
    inner->setGeometry(0, 0, 300, 100);
    EXPECT_FALSE(ResponsiveContext::isCompact(inner));
    EXPECT_FALSE(ResponsiveContext::fitsTable(inner));
    window.resize(700, 600);
    EXPECT_TRUE(ResponsiveContext::isCompact(inner));
    window.resize(900, 600);
    EXPECT_TRUE(ResponsiveContext::fitsTable(inner));
}

}  // namespace
