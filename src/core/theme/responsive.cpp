/*
 * Turns widths into layout decisions by comparing them with the Breakpoints. A width equal to a
 * threshold already gets the wider layout: 760 is not compact, 759 is.
 */
#include "core/theme/responsive.h"

#include <QWidget>

namespace ResponsiveContext {

bool isCompact(double windowWidth) { return windowWidth < Breakpoints::compactBelow; }
bool fitsTable(double windowWidth) { return windowWidth >= Breakpoints::fitsTable; }
// A null widget answers false here and in fitsTable, just like a width that is not a number.
bool isCompact(const QWidget* widget) { return widget && isCompact(double(widget->window()->width())); }
bool fitsTable(const QWidget* widget) { return widget && fitsTable(double(widget->window()->width())); }

}  // namespace ResponsiveContext

// Written as "not below" so that a box without a number counts as wide.
bool pageHeaderIsOneRow(double boxWidth) { return !(boxWidth < Breakpoints::pageHeaderOneRow); }
bool filterBarIsNarrow(double boxWidth) { return boxWidth < Breakpoints::filterBarWide; }
// A NaN width fails the comparison and gives 3 columns, as a box without a width counts as wide.
int choiceGridColumns(double boxWidth) { return boxWidth < Breakpoints::choiceGridThreeColumns ? 2 : 3; }
bool shellShowsRail(double windowWidth) { return windowWidth >= Breakpoints::shellRail; }
