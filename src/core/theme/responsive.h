#pragma once

class QWidget;

// Width thresholds of the layouts. Window tests look at the width of the
// window; box tests at the width that the enclosing layout offers a
// component. A width that is not a number counts as no width: never compact,
// never table-fitting; a box without a width counts as wide.
namespace Breakpoints {
inline constexpr double choiceGridThreeColumns = 460;  // box
inline constexpr double filterBarWide = 640;           // box
inline constexpr double compactBelow = 760;            // window
inline constexpr double pageHeaderOneRow = 760;        // box
inline constexpr double fitsTable = 900;               // window
inline constexpr double shellRail = 1080;              // window
inline constexpr double pageBodyMaxWidth = 1280;       // box
}  // namespace Breakpoints

namespace ResponsiveContext {
bool isCompact(double windowWidth);
bool fitsTable(double windowWidth);
// For a widget: the width of the window it lies in.
bool isCompact(const QWidget* widget);
bool fitsTable(const QWidget* widget);
}  // namespace ResponsiveContext

bool pageHeaderIsOneRow(double boxWidth);
bool filterBarIsNarrow(double boxWidth);
int choiceGridColumns(double boxWidth);
bool shellShowsRail(double windowWidth);
