#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

// The building blocks of a printed page. Sizes are PDF points (1/72 inch).
//
// A document is a flow of blocks laid out top to bottom over the width
// between the page margins; it continues on new pages as long as it needs:
//
//   std::vector<pdf::Block> body{
//       pdf::text(u"Work log"_s, {.size = 14, .bold = true}),
//       pdf::spacer(10),
//       pdf::table({.columns = {pdf::Width::fixed(34), pdf::Width::flex(3)}, ...}),
//   };
//
// Page breaks: a text continues on the next page line by line, a column
// between (or inside) its children and a table between its rows (repeating
// its heading when asked). A row or table row that does not fit moves to the
// next page; one taller than a whole page is split there, its texts by lines
// and anything that cannot split (an image) cut with a visible mark at the
// cut, its rest continuing on the next page. Nothing is dropped silently.
namespace pdf {

enum class Align { left, center, right };
enum class VAlign { top, center, bottom };

struct TextStyle {
    double size = 0;         // points; 0: the theme's default size
    bool bold = false;
    QColor color;            // invalid: the theme's default colour
    double lineHeight = 0;   // line height as a multiple of the size; 0: the font's own
};

namespace detail {
class Node;
}
// An immutable block; cheap to copy and share between documents.
using Block = std::shared_ptr<const detail::Node>;

// How much width a child of a row, or a column of a table, takes.
struct Width {
    enum class Kind { fixed, flex, content };
    Kind kind = Kind::flex;
    double value = 1;  // points for fixed, parts for flex

    // Exactly `points` wide.
    static Width fixed(double points) { return {Kind::fixed, points}; }
    // A share of what the fixed and content-sized ones leave, by `parts`.
    static Width flex(double parts = 1) { return {Kind::flex, parts}; }
    // As wide as the content needs without wrapping; together the
    // content-sized ones are capped so that flexible ones keep room (see
    // Table::contentShare), and wrap when capped.
    static Width content() { return {Kind::content, 0}; }
};

struct RowItem {
    Width width;
    Block block;
};
inline RowItem fixed(double points, Block block) { return {Width::fixed(points), std::move(block)}; }
inline RowItem flex(double parts, Block block) { return {Width::flex(parts), std::move(block)}; }
inline RowItem content(Block block) { return {Width::content(), std::move(block)}; }

// A text that wraps at word boundaries (anywhere inside a word longer than
// the width) and at line breaks ("\n"). With maxLines > 0 the lines after
// the last allowed one are not printed.
Block text(QString text, TextStyle style = {}, Align align = Align::left, int maxLines = 0);

// Empty space; in a row it is as wide as its slot.
Block spacer(double height);

// A block `height` high with a line `thickness` thick across its middle,
// over the full width.
Block rule(double height, double thickness, QColor color);

// A filled bar over the full width.
Block bar(double height, QColor color);

// The image scaled to fit inside a `box` (proportions kept, never enlarged
// beyond the box), placed in the box by `align` and vertically centred. A
// null image leaves the box empty.
Block image(QImage image, QSizeF box, Align align = Align::center);

// Space around a block.
Block padded(Block block, QMarginsF padding);

// Blocks stacked top to bottom, each over the column's full width.
Block column(std::vector<Block> children);

// Blocks side by side; the row is as tall as its tallest child, the others
// placed by `align`. Content-sized children are capped at half of the width
// the fixed ones leave when the row has flexible children.
Block row(std::vector<RowItem> children, VAlign align = VAlign::top);

struct Table {
    enum class Lines {
        none,
        grid,  // around and between all cells
        rows,  // under every body row (between rows and under the last)
    };

    std::vector<Width> columns;
    std::vector<Block> heading;             // one per column; empty: no heading row
    std::vector<std::vector<Block>> rows;   // one block per column (missing cells stay empty)

    Lines lines = Lines::none;
    double lineWidth = 0.5;
    QColor lineColor = Qt::black;
    QMarginsF cellPadding;                  // inside every body cell
    QMarginsF headingPadding;               // inside every heading cell
    QColor headingBackground;               // invalid: none
    double headingRule = 0;                 // a line under the heading row (rows or none)
    QColor headingRuleColor = Qt::black;
    VAlign cellAlign = VAlign::top;
    VAlign headingAlign = VAlign::center;
    bool repeatHeading = false;             // at the top of every page the table continues on
    // Of the width the fixed columns leave, the share content-sized columns
    // may take together when there are flexible columns.
    double contentShare = 0.5;
};

Block table(Table table);

}  // namespace pdf
