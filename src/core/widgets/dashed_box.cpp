/*
 * Draws a dashed rounded outline around a child by cutting the contour into lengths and tracing
 * each dash as its own short path.
 */
#include "core/widgets/dashed_box.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

QList<QPair<qreal, qreal>> dashIntervals(qreal length) {
    QList<QPair<qreal, qreal>> result;
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!(length > 0)) return result;
    // A length of 25 gives 0 to 6, 11 to 17 and 22 to 25.
    for (qreal d = 0; d < length; d += 11) result.append({d, std::min(d + 6, length)});
    return result;
}

DashedBox::DashedBox(Options options, QWidget* parent) : QWidget(parent), radius_(options.radius) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(options.insets);
    if (options.child) layout->addWidget(options.child);
    ui::onThemeChanged(this, [this] { update(); });
}

void DashedBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ui::Theme::of().colorScheme.outline, 1.2);
    // Qt's default square cap would lengthen each dash by half the pen width at both ends and
    // narrow the gaps.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    QPainterPath outline;
    outline.addRoundedRect(box, radius_, radius_);
    const qreal length = outline.length();
    for (const auto& [from, to] : dashIntervals(length)) {
        QPainterPath dash;
        dash.moveTo(outline.pointAtPercent(outline.percentAtLength(from)));
        // Follow the curve in 1-pixel steps so corners stay round.
        for (qreal d = std::floor(from) + 1; d < to; d += 1)
            dash.lineTo(outline.pointAtPercent(outline.percentAtLength(d)));
        // The steps stop short of the end, so the exact end point is added here: the dash from 11
        // to 17 gets points at 12 to 16, then 17.
        dash.lineTo(outline.pointAtPercent(outline.percentAtLength(to)));
        p.drawPath(dash);
    }
}
