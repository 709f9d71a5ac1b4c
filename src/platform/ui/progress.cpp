/*
 * Paints a round and a straight progress indicator. Each has two modes, chosen by whether a value
 * is set: a still shape for a value, or an animation without one. The timer only requests
 * repaints; paintEvent works out the frame from the clock time since the widget was shown, so late
 * ticks skip ahead instead of slowing the motion.
 */
#include "ui/progress.h"

#include "ui/theme.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace ui {
namespace {
constexpr int frameMs = 16;
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
}  // namespace

CircularProgress::CircularProgress(int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), diameter_(diameter), stroke_(strokeWidth), timer_(new QTimer(this)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_->setInterval(frameMs);
    connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    onThemeChanged(this, [this] { update(); });
    setAccessibleName(QStringLiteral("progress"));
}

void CircularProgress::setValue(std::optional<qreal> value) {
    value_ = value;
    // A hidden widget does not start the timer here; showEvent does it when the widget appears.
    if (value_) timer_->stop();
    else if (isVisible()) timer_->start();
    update();
}

void CircularProgress::setColorRole(ColorRole role) { role_ = role; update(); }
bool CircularProgress::isAnimating() const { return timer_->isActive(); }

void CircularProgress::showEvent(QShowEvent*) {
    // The animation starts from its first frame on each show.
    startMs_ = nowMs();
    if (!value_) timer_->start();
}
void CircularProgress::hideEvent(QHideEvent*) { timer_->stop(); }

void CircularProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen lies outside the arc's path, so the box shrinks by that and one pixel more: a
    // stroke of 2.5 gives 2.25.
    const qreal inset = stroke_ / 2 + 1;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPen pen(roleColor(Theme::of().colorScheme, role_), stroke_);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    if (value_) {
        const qreal v = std::clamp(*value_, 0.0, 1.0);
        // Qt counts arcs in sixteenths of a degree from three o'clock, anticlockwise. Starting at
        // 90 is the top, and a negative span runs clockwise: 0.25 gives -1440, a quarter turn.
        painter.drawArc(box, 90 * 16, -int(v * 360 * 16));
        return;
    }
    // One turn every 1.4 s; the arc breathes between 30 and 270 degrees.
    const qreal t = qreal((nowMs() - startMs_) % 1400) / 1400.0;
    // t = 0 gives 30 degrees, t = 0.5 gives 270, and t near 1 is back at 30, so the cycle repeats
    // without a jump.
    const qreal sweep = 30 + 240 * (0.5 - 0.5 * std::cos(t * 2 * M_PI));
    // The start moves clockwise by 720 degrees in a cycle; whole turns make the end meet the
    // beginning.
    const qreal start = 90 - t * 360 * 2;
    painter.drawArc(box, int(start * 16), -int(sweep * 16));
}

LinearProgress::LinearProgress(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    timer_->setInterval(frameMs);
    connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    onThemeChanged(this, [this] { update(); });
    setAccessibleName(QStringLiteral("progress"));
}

void LinearProgress::setValue(std::optional<qreal> value) {
    value_ = value;
    if (value_) timer_->stop();
    else if (isVisible()) timer_->start();
    update();
}

bool LinearProgress::isAnimating() const { return timer_->isActive(); }

void LinearProgress::showEvent(QShowEvent*) {
    startMs_ = nowMs();
    if (!value_) timer_->start();
}
void LinearProgress::hideEvent(QHideEvent*) { timer_->stop(); }

void LinearProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = Theme::of().colorScheme;
    const QRectF track = rect();
    const qreal r = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.secondaryContainer);
    painter.drawRoundedRect(track, r, r);
    painter.setBrush(s.primary);
    if (value_) {
        const qreal v = std::clamp(*value_, 0.0, 1.0);
        painter.drawRoundedRect(QRectF(track.x(), track.y(), track.width() * v, track.height()), r, r);
        return;
    }
    const qreal t = qreal((nowMs() - startMs_) % 1600) / 1600.0;
    const qreal segment = track.width() * 0.35;
    // The segment enters from beyond the left edge and leaves past the right one, so the restart
    // is out of sight. For a width of 200 the segment is 70 and x runs from -70 to 200, with 65
    // halfway.
    const qreal x = -segment + t * (track.width() + segment);
    painter.setClipRect(track);
    painter.drawRoundedRect(QRectF(x, track.y(), segment, track.height()), r, r);
}

}  // namespace ui
