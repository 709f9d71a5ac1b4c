// Tables: column widths from fixed, flexible and content-sized columns; rows
// kept whole across page breaks (a row taller than a page is divided at the
// top of a page); the heading repeated on every page when asked.

#include "pdf/layout.h"

#include <algorithm>

namespace pdf::detail {
namespace {

// x has one entry more than width: columns of 100, 50 and 80 give x = 0, 100, 150, 230, and
// x.back() is the width of the table. The rows and the parts of a divided table share one
// Geometry, which keeps their columns aligned across pages.
struct Geometry {
    std::vector<double> x;      // left edge of every column, and the right edge of the last
    std::vector<double> width;
};

// One row of cells, each laid out inside its padding.
class TableRowLaid final : public Laid {
public:
    // The row is as high as its tallest cell plus the padding. The base class is initialized
    // first, so it reads geometry and cells before the members move them away.
    TableRowLaid(std::shared_ptr<const Geometry> geometry, std::vector<LaidPtr> cells, QMarginsF padding,
                 VAlign align)
        : Laid(geometry->x.back(), contentHeight(cells) + padding.top() + padding.bottom()),
          geometry_(std::move(geometry)), cells_(std::move(cells)), padding_(padding), align_(align) {}

    void paint(Canvas& canvas, QPointF at) const override {
        const double inner = height_ - padding_.top() - padding_.bottom();
        for (size_t i = 0; i < cells_.size(); ++i) {
            // The room a cell leaves free below the tallest one. For an inner height of 40 and a
            // cell of 10 it is 30, so the cell moves down by 0, 15 or 30 for top, center or the
            // remaining alignment.
            const double free = inner - cells_[i]->height();
            const double dy = align_ == VAlign::top ? 0 : align_ == VAlign::center ? free / 2 : free;
            cells_[i]->paint(canvas, at + QPointF(geometry_->x[i] + padding_.left(), padding_.top() + dy));
        }
    }

    // Only called for a row taller than the room at the top of a page:
    // every cell is divided at the same height.
    Split split(double room, bool atTop) const override {
        if (height_ <= room + epsilon) return {self(), {}};
        // Both parts get the full padding, so together they are higher than the undivided row.
        // With padding 4 above and below, a row of 300 in a room of 200 has 192 for content; a
        // cell cut exactly there leaves 100, and the tail row is 108 high.
        const double inner = room - padding_.top() - padding_.bottom();
        if (!atTop || inner <= epsilon) return Laid::split(room, atTop);
        std::vector<LaidPtr> head;
        std::vector<LaidPtr> tail;
        for (const auto& cell : cells_) {
            if (cell->height() <= inner + epsilon) {
                head.push_back(cell);
                // A cell that fits goes whole into the head. The empty box holds its place in the
                // tail, because paint finds a cell's column by its index.
                tail.push_back(empty(cell->width(), 0));
                continue;
            }
            Split s = cell->split(inner, true);
            // A cell that cannot divide itself within this height, such as text whose first line
            // is higher, is cut straight through.
            if (!s.head) s = {slice(cell, 0, inner), slice(cell, inner, cell->height() - inner)};
            head.push_back(s.head);
            tail.push_back(s.tail ? s.tail : empty(cell->width(), 0));
        }
        // Both parts align to the top whatever the row's own alignment, so that divided content
        // runs to the cut and continues at the start of the next part.
        return {std::make_shared<TableRowLaid>(geometry_, std::move(head), padding_, VAlign::top),
                std::make_shared<TableRowLaid>(geometry_, std::move(tail), padding_, VAlign::top)};
    }

private:
    static double contentHeight(const std::vector<LaidPtr>& cells) {
        double h = 0;
        for (const auto& c : cells) h = std::max(h, c->height());
        return h;
    }

    std::shared_ptr<const Geometry> geometry_;
    std::vector<LaidPtr> cells_;
    QMarginsF padding_;
    VAlign align_;
};

// The table's look, stored once and shared by the parts a table is split into. repeatHeading
// matters only in split; the other fields are for painting.
struct Style {
    Table::Lines lines;
    double lineWidth;
    QColor lineColor;
    QColor headingBackground;
    double headingRule;
    QColor headingRuleColor;
    bool repeatHeading;
};

// The part of a table on one page: its heading (when shown there) and rows.
class TableLaid final : public Laid {
public:
    TableLaid(std::shared_ptr<const Geometry> geometry, std::shared_ptr<const Style> style, LaidPtr heading,
              std::vector<LaidPtr> rows)
        : Laid(geometry->x.back(), (heading ? heading->height() : 0) + sumHeights(rows)),
          geometry_(std::move(geometry)), style_(std::move(style)), heading_(std::move(heading)),
          rows_(std::move(rows)) {}

    void paint(Canvas& canvas, QPointF at) const override {
        const Style& s = *style_;
        double y = at.y();
        // Starts with the top edge and gains the bottom of the heading and of each row. From y =
        // 100, a heading of 20 and two rows of 15 give 100, 120, 135 and 150.
        std::vector<double> boundaries{y};  // horizontal lines of the grid
        if (heading_) {
            // The background is filled before the heading is painted, or it would cover the text.
            if (s.headingBackground.isValid())
                canvas.fill(QRectF(at.x(), y, width_, heading_->height()), s.headingBackground);
            heading_->paint(canvas, QPointF(at.x(), y));
            y += heading_->height();
            boundaries.push_back(y);
            // A grid draws its own line at this height, so the separate rule is left out there.
            if (s.headingRule > 0 && s.lines != Table::Lines::grid)
                canvas.line(QPointF(at.x(), y), QPointF(at.x() + width_, y), s.headingRule, s.headingRuleColor);
        }
        for (const auto& row : rows_) {
            row->paint(canvas, QPointF(at.x(), y));
            y += row->height();
            boundaries.push_back(y);
            if (s.lines == Table::Lines::rows)
                canvas.line(QPointF(at.x(), y), QPointF(at.x() + width_, y), s.lineWidth, s.lineColor);
        }
        // The grid comes after the content because only then is y the bottom edge, where the
        // vertical lines end.
        if (s.lines == Table::Lines::grid) {
            for (double b : boundaries)
                canvas.line(QPointF(at.x(), b), QPointF(at.x() + width_, b), s.lineWidth, s.lineColor);
            for (double x : geometry_->x)
                canvas.line(QPointF(at.x() + x, at.y()), QPointF(at.x() + x, y), s.lineWidth, s.lineColor);
        }
    }

    Split split(double room, bool atTop) const override {
        if (height_ <= room + epsilon) return {self(), {}};
        const double headingHeight = heading_ ? heading_->height() : 0;
        // The repeated heading is the same laid box, not a new layout. Null means that the parts
        // on later pages have no heading and give its height to rows.
        const LaidPtr nextHeading = style_->repeatHeading ? heading_ : LaidPtr{};
        // Counts the whole rows that fit under the heading. In a room of 100, a heading of 20 and
        // rows of 30 reach 80 after two rows; a third would reach 110, so fit is 2.
        double used = headingHeight;
        size_t fit = 0;
        while (fit < rows_.size() && used + rows_[fit]->height() <= room + epsilon) used += rows_[fit++]->height();
        // The table is higher than the room at this point, so a row is left over for the tail.
        if (fit > 0) {
            return {part(heading_, {rows_.begin(), rows_.begin() + long(fit)}),
                    part(nextHeading, {rows_.begin() + long(fit), rows_.end()})};
        }
        // Not one row fits: the heading stays with the first row on the next
        // page, unless this is the top of a page, where the row is divided.
        if (!atTop || rows_.empty()) return Laid::split(room, atTop);
        // The row gets only what the heading leaves: in a room of 700 with a heading of 20 it is
        // divided within 680.
        Split first = rows_.front()->split(room - headingHeight, true);
        if (!first.head || room - headingHeight <= epsilon) return Laid::split(room, atTop);
        std::vector<LaidPtr> rest;
        // The rest of the divided row comes before the untouched rows, which keeps the reading
        // order.
        if (first.tail) rest.push_back(first.tail);
        rest.insert(rest.end(), rows_.begin() + 1, rows_.end());
        // A null tail tells the paginator that the table is finished and that following blocks may
        // use the same page.
        return {part(heading_, {first.head}), rest.empty() ? LaidPtr{} : part(nextHeading, std::move(rest))};
    }

private:
    static double sumHeights(const std::vector<LaidPtr>& rows) {
        double h = 0;
        for (const auto& r : rows) h += r->height();
        return h;
    }
    // Makes another TableLaid, so a tail that is still too high for the next page can be split
    // again in the same way.
    LaidPtr part(LaidPtr heading, std::vector<LaidPtr> rows) const {
        return std::make_shared<TableLaid>(geometry_, style_, std::move(heading), std::move(rows));
    }

    std::shared_ptr<const Geometry> geometry_;
    std::shared_ptr<const Style> style_;
    LaidPtr heading_;
    std::vector<LaidPtr> rows_;
};

// Brings the table into a regular shape once, in the constructor, so that measuring and layout can
// index cells by column without checks.
class TableNode final : public Node {
public:
    explicit TableNode(Table table) : t_(std::move(table)) {
        const size_t n = t_.columns.size();
        // An empty heading means no heading and stays empty. Otherwise the heading, like the rows
        // below, is cut or extended to the number of columns: with three columns, a row of two
        // cells gains one and a row of five loses two.
        if (!t_.heading.empty()) t_.heading.resize(n);
        for (auto& row : t_.rows) row.resize(n);
        // Cells left null, including those added by resize, become empty text, so layout and
        // naturalWidth can be called on every cell.
        auto fill = [](std::vector<Block>& cells) {
            for (auto& c : cells)
                if (!c) c = text(QString());
        };
        fill(t_.heading);
        for (auto& row : t_.rows) fill(row);
    }

    // Fixed columns count with their set width and content columns with their measured one. Other
    // columns add 0, because naturalWidths leaves them at that.
    double naturalWidth(Env& env) const override {
        const auto natural = naturalWidths(env);
        double w = 0;
        for (size_t i = 0; i < t_.columns.size(); ++i)
            w += t_.columns[i].kind == Width::Kind::fixed ? t_.columns[i].value : natural[i];
        return w;
    }

    LaidPtr layout(Env& env, double width) const override {
        const auto widths = distributeWidths(t_.columns, naturalWidths(env), width, t_.contentShare);
        auto geometry = std::make_shared<Geometry>();
        geometry->width = widths;
        double x = 0;
        for (double w : widths) {
            geometry->x.push_back(x);
            x += w;
        }
        geometry->x.push_back(x);

        // Uses geometry by reference, so the last call must come before geometry is moved into the
        // TableLaid below.
        auto layRow = [&](const std::vector<Block>& cells, QMarginsF padding, VAlign align) -> LaidPtr {
            std::vector<LaidPtr> laid;
            // Each cell is laid out in its column less the padding, and never in a negative width:
            // a column of 6 with padding 4 on both sides gives its cell 0.
            laid.reserve(cells.size());
            for (size_t i = 0; i < cells.size(); ++i)
                laid.push_back(cells[i]->layout(env, std::max(0.0, widths[i] - padding.left() - padding.right())));
            return std::make_shared<TableRowLaid>(geometry, std::move(laid), padding, align);
        };

        LaidPtr heading;
        if (!t_.heading.empty()) heading = layRow(t_.heading, t_.headingPadding, t_.headingAlign);
        std::vector<LaidPtr> rows;
        rows.reserve(t_.rows.size());
        for (const auto& r : t_.rows) rows.push_back(layRow(r, t_.cellPadding, t_.cellAlign));

        auto style = std::make_shared<Style>(Style{t_.lines, t_.lineWidth, t_.lineColor, t_.headingBackground,
                                                   t_.headingRule, t_.headingRuleColor, t_.repeatHeading});
        return std::make_shared<TableLaid>(std::move(geometry), std::move(style), std::move(heading),
                                           std::move(rows));
    }

private:
    std::vector<double> naturalWidths(Env& env) const {
        std::vector<double> natural(t_.columns.size(), 0.0);
        for (size_t i = 0; i < t_.columns.size(); ++i) {
            // Measuring lays out the text of every cell, so it is done only for the columns whose
            // width depends on it.
            if (t_.columns[i].kind != Width::Kind::content) continue;
            double w = 0;
            if (!t_.heading.empty())
                w = t_.heading[i]->naturalWidth(env) + t_.headingPadding.left() + t_.headingPadding.right();
            // Heading and body cells may have different padding, so it is added before comparing.
            // A heading of 30 with 8 of padding and a widest cell of 50 with 6 give 56.
            for (const auto& r : t_.rows)
                w = std::max(w, r[i]->naturalWidth(env) + t_.cellPadding.left() + t_.cellPadding.right());
            natural[i] = w;
        }
        return natural;
    }

    Table t_;
};

}  // namespace
}  // namespace pdf::detail

namespace pdf {

Block table(Table table) { return std::make_shared<detail::TableNode>(std::move(table)); }

}  // namespace pdf
