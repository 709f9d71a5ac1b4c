// Text: laid out once with QTextLayout on the target device (design metrics,
// no hinting), split between lines at page breaks.

#include "pdf/layout.h"

#include <QTextLayout>

#include <algorithm>

namespace pdf::detail {
namespace {

// Line positions are kept here in points, apart from QTextLayout, which works in device units and
// knows nothing of the line height a style may set.
struct LineBox {
    double top = 0;      // from the top of the whole text, points
    double height = 0;
    double baseline = 0; // from the line's top, points
    double x = 0;        // alignment offset, points
};

// One layout shared by all parts of a divided text. lines[i] describes the layout's line i, so
// both must keep the same order and count.
struct Shaped {
    std::unique_ptr<QTextLayout> layout;
    std::vector<LineBox> lines;
    QColor color;
};

// QTextLayout breaks lines at the line separator, not at "\n". The pair "\r\n" has to be replaced
// first, or it would turn into two separators and show an empty line.
QString prepared(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

// With wrapping, a word wider than the line is broken inside. Without it, lines still end at the
// separators that prepared puts in.
QTextOption wrapping(bool wrap) {
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    return option;
}

// The lines from from_ up to but not including to_ of a shared text. Dividing it makes two new
// ranges and lays nothing out again.
class TextLaid final : public Laid {
public:
    TextLaid(std::shared_ptr<const Shaped> shaped, double width, size_t from, size_t to)
        : Laid(width, heightOf(*shaped, from, to)), shaped_(std::move(shaped)), from_(from), to_(to) {}

    void paint(Canvas& canvas, QPointF at) const override {
        QPainter& p = canvas.painter();
        p.setPen(shaped_->color);
        const double k = canvas.scale();
        const double origin = shaped_->lines[from_].top;
        for (size_t i = from_; i < to_; ++i) {
            const LineBox& box = shaped_->lines[i];
            const QTextLine line = shaped_->layout->lineAt(int(i));
            // draw() puts the line's top at the position; its baseline lies
            // `ascent` below.
            const double top = at.y() + box.top - origin + box.baseline - line.ascent() / k;
            line.draw(&p, QPointF((at.x() + box.x) * k, top * k));
        }
    }

    Split split(double room, bool atTop) const override {
        if (height_ <= room + epsilon) return {self(), {}};
        const double origin = shaped_->lines[from_].top;
        size_t fit = from_;
        while (fit < to_) {
            const LineBox& box = shaped_->lines[fit];
            if (box.top + box.height - origin > room + epsilon) break;
            ++fit;
        }
        if (fit == from_) return Laid::split(room, atTop);  // not even one line: move, or cut at the top
        return {std::make_shared<TextLaid>(shaped_, width_, from_, fit),
                std::make_shared<TextLaid>(shaped_, width_, fit, to_)};
    }

private:
    static double heightOf(const Shaped& s, size_t from, size_t to) {
        // An empty range has no last line to read.
        if (from >= to) return 0;
        return s.lines[to - 1].top + s.lines[to - 1].height - s.lines[from].top;
    }

    std::shared_ptr<const Shaped> shaped_;
    size_t from_;
    size_t to_;
};

class TextNode final : public Node {
public:
    // A negative maxLines becomes 0, which means no limit.
    TextNode(QString text, TextStyle style, Align align, int maxLines)
        : text_(prepared(std::move(text))), style_(style), align_(align), maxLines_(std::max(0, maxLines)) {}

    double naturalWidth(Env& env) const override {
        QTextLayout layout(text_, env.font(style_), env.device());
        layout.setTextOption(wrapping(false));
        layout.beginLayout();
        double widest = 0;
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A width no real line reaches; the text is measured, not fitted.
            line.setLineWidth(1e6);
            widest = std::max(widest, line.naturalTextWidth());
            // Stops at the same line as layout does, so text that will not be shown does not widen
            // the column.
            if (maxLines_ > 0 && ++count >= maxLines_) break;
        }
        layout.endLayout();
        // A hair more, so that laying out at exactly this width does not wrap.
        return widest / env.scale() + 0.01;
    }

    LaidPtr layout(Env& env, double width) const override {
        const double k = env.scale();
        auto shaped = std::make_shared<Shaped>();
        shaped->color = env.color(style_);
        shaped->layout = std::make_unique<QTextLayout>(text_, env.font(style_), env.device());
        QTextLayout& layout = *shaped->layout;
        layout.setTextOption(wrapping(true));
        layout.setCacheEnabled(true);
        const double size = env.size(style_);
        double top = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(0.0, width) * k);
            // Lines stay at the origin of the layout, because paint passes the full position to
            // draw().
            line.setPosition(QPointF(0, 0));
            const double ascent = line.ascent() / k;
            const double descent = line.descent() / k;
            LineBox box;
            box.top = top;
            if (style_.lineHeight > 0) {
                box.height = style_.lineHeight * size;
                // Centers the glyphs in the set line height. Size 10 with lineHeight 1.5 gives 15;
                // with ascent 9 and descent 3 the baseline is at 1.5 + 9 = 10.5.
                box.baseline = (box.height - (ascent + descent)) / 2 + ascent;
            } else {
                box.height = ascent + descent + std::max(0.0, line.leading() / k);
                box.baseline = ascent;
            }
            // A line of 120 in a width of 200 leaves 80, so it shifts by 40 when centered and by
            // 80 at the far side. A line wider than the box starts at its left edge.
            const double free = std::max(0.0, width - line.naturalTextWidth() / k);
            box.x = align_ == Align::left ? 0 : align_ == Align::center ? free / 2 : free;
            shaped->lines.push_back(box);
            top += box.height;
            // Text beyond the limit is dropped without an ellipsis.
            if (maxLines_ > 0 && int(shaped->lines.size()) >= maxLines_) break;
        }
        layout.endLayout();
        const size_t count = shaped->lines.size();
        // A TextLaid needs at least one line, since its paint reads the first one.
        if (count == 0) return empty(width, 0);
        return std::make_shared<TextLaid>(std::move(shaped), width, 0, count);
    }

private:
    QString text_;
    TextStyle style_;
    Align align_;
    int maxLines_;
};

}  // namespace
}  // namespace pdf::detail

namespace pdf {

Block text(QString text, TextStyle style, Align align, int maxLines) {
    return std::make_shared<detail::TextNode>(std::move(text), style, align, maxLines);
}

}  // namespace pdf
