#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <QRectF>
#include <QTimer>

class QPainter;
class QWidget;

// The press response of tappable surfaces: a circle that grows from the
// press point over 200 ms and fades after release, clipped by the caller.
class InkRipple {
public:
    explicit InkRipple(QWidget* owner);

    void press(QPointF at);
    void release();
    bool active() const;
    // Paints the ripple (and the hover tint) clipped to the current clip.
    void paint(QPainter& painter, const QRectF& box, bool hovered) const;

private:
    QWidget* owner_;
    QTimer frame_;
    QElapsedTimer pressed_;
    QElapsedTimer released_;
    QPointF center_;
    bool down_ = false;
    bool fading_ = false;
};
