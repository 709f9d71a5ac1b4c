/*
 * Draws a hover tint and a circle that grows from the pressed point and fades after release. press
 * and release start the clocks, a timer repaints the owner, and paint derives radius and opacity
 * from the elapsed time.
 */
#include "core/widgets/ink.h"

#include "ui/theme.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {
constexpr int growMs = 200;
constexpr int fadeMs = 200;
}  // namespace

InkRipple::InkRipple(QWidget* owner) : owner_(owner) {
    frame_.setInterval(16);
    QObject::connect(&frame_, &QTimer::timeout, owner_, [this] {
        // The update still runs after the stop, so the last frame is painted without the circle.
        if (!active()) frame_.stop();
        owner_->update();
    });
}

void InkRipple::press(QPointF at) {
    center_ = at;
    down_ = true;
    fading_ = false;
    pressed_.start();
    frame_.start();
    owner_->update();
}

void InkRipple::release() {
    // A release without a press must not start a fade.
    if (!down_) return;
    down_ = false;
    fading_ = true;
    released_.start();
    frame_.start();
}

bool InkRipple::active() const { return down_ || (fading_ && released_.elapsed() < fadeMs); }

void InkRipple::paint(QPainter& painter, const QRectF& box, bool hovered) const {
    const QColor ink = ui::Theme::of().colorScheme.onSurface;
    if (hovered) painter.fillRect(box, ui::withOpacity(ink, 0.04));
    if (!active()) return;
    const qreal grow = std::min<qreal>(1.0, pressed_.elapsed() / qreal(growMs));
    const qreal fade = fading_ ? std::max<qreal>(0.0, 1.0 - released_.elapsed() / qreal(fadeMs)) : 1.0;
    // The distance to the farthest corner lets the circle cover the box: for a 100 by 40 box
    // pressed at (20, 10) it is hypot(80, 30), about 85, and half of that after 100 ms.
    const qreal maxRadius = std::hypot(std::max(center_.x() - box.left(), box.right() - center_.x()),
                                       std::max(center_.y() - box.top(), box.bottom() - center_.y()));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::withOpacity(ink, 0.10 * fade));
    painter.drawEllipse(center_, maxRadius * grow, maxRadius * grow);
    painter.restore();
}
