/*
 * Paints in points on a device, caches fonts, cuts laid boxes at page breaks and shares a width
 * out among columns. A box that does not fit its page either moves on whole or, at the top of a
 * page, becomes slices: windows that repaint the same source box, shifted and clipped. Boxes hand
 * themselves out through self(), so they must be owned by a shared_ptr.
 */
#include "pdf/layout.h"

#include <QPaintDevice>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pdf::detail {

// ------------------------------------------------------------------ canvas

void Canvas::fill(const QRectF& rect, const QColor& color) {
    if (rect.isEmpty()) return;
    painter_.fillRect(map(rect), color);
}

void Canvas::line(QPointF from, QPointF to, double width, const QColor& color) {
    // Qt draws a pen of width 0 as a one-pixel line, so a line without width has to be dropped
    // here.
    if (width <= 0) return;
    QPen pen(color, width * k_);
    pen.setCapStyle(Qt::FlatCap);
    painter_.setPen(pen);
    painter_.drawLine(map(from), map(to));
}

void Canvas::cutMark(double x, double y, double width) {
    QPen pen(QColor(0xFFC62828), 1.0 * k_);
    pen.setCapStyle(Qt::FlatCap);
    // Dash lengths count in pen widths: 3 points drawn, 2 points left out.
    pen.setDashPattern({3, 2});
    painter_.save();
    // The line lies centred on the cut edge, so a clip still set by an enclosing box could take
    // half of it away. restore() brings that clip back.
    painter_.setClipping(false);
    painter_.setPen(pen);
    painter_.drawLine(map(QPointF(x, y)), map(QPointF(x + width, y)));
    painter_.restore();
}

// ------------------------------------------------------------------ env

Env::Env(const Theme& theme, const QPaintDevice* device)
    : theme_(theme), device_(device), k_(device ? device->logicalDpiY() / 72.0 : 1.0) {}

const QFont& Env::font(const TextStyle& style) {
    const double points = size(style);
    // The size in thousandths of a point, with bold in the lowest bit: 12 pt bold gives 12000 * 2
    // + 1 = 24001. The reference returned points into the cache, and a later call that adds a font
    // may invalidate it.
    const quint64 key = (quint64(std::llround(points * 1000)) << 1) | (style.bold ? 1 : 0);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        QFont f = style.bold ? theme_.bold : theme_.regular;
        f.setPointSizeF(points);
        f.setHintingPreference(QFont::PreferNoHinting);
        it = fonts_.insert(key, f);
    }
    return *it;
}

// ------------------------------------------------------------------ laid boxes

namespace {

class EmptyLaid final : public Laid {
public:
    using Laid::Laid;
    void paint(Canvas&, QPointF) const override {}
    // There is no tail, so empty space does not continue on the next page.
    Split split(double room, bool) const override {
        return {empty(width_, std::max(0.0, room)), {}};
    }
};

class SliceLaid final : public Laid {
public:
    // The base class is initialised first, so the width is read before source is moved from.
    SliceLaid(LaidPtr source, double from, double height)
        : Laid(source->width(), height), source_(std::move(source)), from_(from) {}

    void paint(Canvas& canvas, QPointF at) const override {
        QPainter& p = canvas.painter();
        p.save();
        // Intersecting keeps the clip of an enclosing box in force as well.
        p.setClipRect(canvas.map(QRectF(at, QSizeF(width_, height_))), Qt::IntersectClip);
        source_->paint(canvas, at - QPointF(0, from_));
        p.restore();
        // Only edges inside the source get a mark. Of a 1000 point box cut at 700, the first slice
        // is marked at its bottom and the second at its top.
        if (from_ > epsilon) canvas.cutMark(at.x(), at.y(), width_);
        if (from_ + height_ < source_->height() - epsilon) canvas.cutMark(at.x(), at.y() + height_, width_);
    }

    Split split(double room, bool atTop) const override {
        if (height_ <= room + epsilon) return {self(), {}};
        if (!atTop || room <= epsilon) return {{}, self()};
        // Cuts the source again rather than this slice, so windows do not nest. A slice from 700,
        // 900 high, with room for 700 becomes 700 to 1400 and 1400 to 1600.
        return {slice(source_, from_, room), slice(source_, from_ + room, height_ - room)};
    }

private:
    LaidPtr source_;
    double from_;
};

}  // namespace

Split Laid::split(double room, bool atTop) const {
    if (height_ <= room + epsilon) return {self(), {}};
    // Without room even a box at the top comes back whole, as a slice of no height would leave the
    // tail as long as before.
    if (!atTop || room <= epsilon) return {{}, self()};
    return {slice(self(), 0, room), slice(self(), room, height_ - room)};
}

LaidPtr slice(LaidPtr source, double from, double height) {
    return std::make_shared<SliceLaid>(std::move(source), from, height);
}

LaidPtr empty(double width, double height) { return std::make_shared<EmptyLaid>(width, height); }

// ------------------------------------------------------------------ widths

std::vector<double> distributeWidths(const std::vector<Width>& widths, const std::vector<double>& natural,
                                     double total, double contentShare) {
    // Fixed widths are served first, then content, then flex. natural needs an entry at the index
    // of each content width; negative values count as 0.
    const size_t n = widths.size();
    std::vector<double> out(n, 0.0);
    total = std::max(0.0, total);

    double fixedSum = 0;
    double parts = 0;
    for (const auto& w : widths) {
        if (w.kind == Width::Kind::fixed) fixedSum += std::max(0.0, w.value);
        if (w.kind == Width::Kind::flex) parts += std::max(0.0, w.value);
    }
    // Fixed widths wider than the whole shrink in proportion; nothing else gets room.
    const double fixedScale = fixedSum > total && fixedSum > 0 ? total / fixedSum : 1.0;
    // Fixed widths of 300 and 100 in a total of 200 are halved to 150 and 50, with no rest.
    for (size_t i = 0; i < n; ++i)
        if (widths[i].kind == Width::Kind::fixed) out[i] = std::max(0.0, widths[i].value) * fixedScale;
    const double rest = std::max(0.0, total - fixedSum * fixedScale);

    // Content-sized widths share a cap: the narrow ones keep their natural
    // width, the wide ones are levelled down to what is left (and wrap).
    std::vector<size_t> content;
    for (size_t i = 0; i < n; ++i)
        if (widths[i].kind == Width::Kind::content) content.push_back(i);
    const double cap = parts > 0 ? rest * std::clamp(contentShare, 0.0, 1.0) : rest;
    double want = 0;
    for (size_t i : content) want += std::max(0.0, natural[i]);
    if (want <= cap) {
        for (size_t i : content) out[i] = std::max(0.0, natural[i]);
    } else {
        // Levelling needs the narrow ones first, so that what they leave unused raises the level
        // for the wider ones. Natural widths 50, 200 and 300 under a cap of 400 become 50, 175 and
        // 175.
        std::sort(content.begin(), content.end(), [&](size_t a, size_t b) { return natural[a] < natural[b]; });
        double left = cap;
        size_t remaining = content.size();
        for (size_t i : content) {
            const double level = left / double(remaining);
            out[i] = std::min(std::max(0.0, natural[i]), level);
            left -= out[i];
            --remaining;
        }
    }
    double contentSum = 0;
    for (size_t i = 0; i < n; ++i)
        if (widths[i].kind == Width::Kind::content) contentSum += out[i];

    const double flexRoom = std::max(0.0, rest - contentSum);
    // Flex widths also get what content left below its cap: 320 points for parts 1 and 3 are 80
    // and 240. With no parts they stay 0, which avoids dividing by zero.
    if (parts > 0)
        for (size_t i = 0; i < n; ++i)
            if (widths[i].kind == Width::Kind::flex) out[i] = flexRoom * std::max(0.0, widths[i].value) / parts;
    return out;
}

}  // namespace pdf::detail
