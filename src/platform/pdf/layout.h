#pragma once

// Internals of the layout engine: blocks lay themselves out at a width into
// "laid" boxes that know their height, paint themselves and split at a page
// break. Coordinates are points; Canvas turns them into device units.

#include "pdf/block.h"
#include "pdf/document.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPointF>

#include <memory>
#include <vector>

class QPaintDevice;

namespace pdf::detail {

// Points to device units: the device's resolution / 72.
class Canvas {
public:
    Canvas(QPainter& painter, double scale) : painter_(painter), k_(scale) {}
    QPainter& painter() { return painter_; }
    double scale() const { return k_; }
    QPointF map(QPointF p) const { return p * k_; }
    QRectF map(const QRectF& r) const { return {r.topLeft() * k_, r.size() * k_}; }

    void fill(const QRectF& rect, const QColor& color);
    void line(QPointF from, QPointF to, double width, const QColor& color);
    // A dashed red line: where a block too tall for a page was cut.
    void cutMark(double x, double y, double width);

private:
    QPainter& painter_;
    double k_;
};

// What laying out needs: the theme, and fonts bound to the target device.
class Env {
public:
    Env(const Theme& theme, const QPaintDevice* device);
    const Theme& theme() const { return theme_; }
    const QPaintDevice* device() const { return device_; }
    double scale() const { return k_; }
    // The theme's font for the style, bound to the device.
    const QFont& font(const TextStyle& style);
    double size(const TextStyle& style) const { return style.size > 0 ? style.size : theme_.size; }
    QColor color(const TextStyle& style) const { return style.color.isValid() ? style.color : theme_.color; }

private:
    const Theme& theme_;
    const QPaintDevice* device_;
    double k_;
    QHash<quint64, QFont> fonts_;
};

class Laid;
using LaidPtr = std::shared_ptr<const Laid>;

// Where a page break divides a laid box: `head` goes on the current page,
// `tail` continues on the next one; either may be empty.
struct Split {
    LaidPtr head;
    LaidPtr tail;
};

// A block laid out at a width.
class Laid : public std::enable_shared_from_this<Laid> {
public:
    Laid(double width, double height) : width_(width), height_(height) {}
    virtual ~Laid() = default;
    double width() const { return width_; }
    double height() const { return height_; }
    virtual void paint(Canvas& canvas, QPointF at) const = 0;

    // Divides the box so that the head is at most `room` high. With `atTop`
    // nothing stands above the box on its page, so it must make progress:
    // the head is never empty then. Without it a box may answer {{}, self}
    // to move to the next page. The default (an atomic box) moves when it
    // does not fit and is cut into slices when it does not fit at the top.
    virtual Split split(double room, bool atTop) const;

    LaidPtr self() const { return shared_from_this(); }

protected:
    double width_;
    double height_;
};

// A window [from, from + height) of a taller box, with a cut mark at each
// edge that cuts through it.
LaidPtr slice(LaidPtr source, double from, double height);

// An empty box of the given size.
LaidPtr empty(double width, double height);

class Node {
public:
    virtual ~Node() = default;
    // The width the block needs without wrapping.
    virtual double naturalWidth(Env& env) const = 0;
    virtual LaidPtr layout(Env& env, double width) const = 0;
};

// Widths of children or columns within `total` (see Width).
std::vector<double> distributeWidths(const std::vector<Width>& widths, const std::vector<double>& natural,
                                     double total, double contentShare);

constexpr double epsilon = 1e-6;

}  // namespace pdf::detail
