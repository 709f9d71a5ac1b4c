#include "core/widgets/app_card.h"

#include "core/widgets/ink.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Paints the card's light-theme shadows; lies under the card in its parent.
class CardShadow final : public QWidget {
public:
    static constexpr int extent = 30;  // room for blur 20 at offset 8

    CardShadow(AppCard* card, QWidget* parent) : QWidget(parent), card_(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!card_ || ui::Theme::of().brightness != ui::Brightness::light) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF box(extent, extent, width() - 2 * extent, height() - 2 * extent);
        const qreal r = card_->radius();
        shadow(p, box, r, QColor::fromRgba(0x0A0F1B2D), QPointF(0, 1), 2);
        shadow(p, box, r, QColor::fromRgba(0x120F1B2D), QPointF(0, 8), 20);
    }

private:
    // A blurred box shadow approximated by stacked rounded rectangles whose
    // alpha adds up to the shadow's alpha at the box and fades out over the
    // blur distance.
    static void shadow(QPainter& p, const QRectF& box, qreal radius, QColor color, QPointF offset, qreal blur) {
        const int steps = std::max(2, int(blur));
        const qreal alpha = color.alphaF();
        for (int i = 0; i < steps; ++i) {
            const qreal grow = blur / 2 - blur * i / steps;  // from +blur/2 out to -blur/2 in
            QColor c = color;
            c.setAlphaF(float(alpha / steps));
            p.setBrush(c);
            const QRectF r = box.translated(offset).adjusted(-grow, -grow, grow, grow);
            if (r.width() <= 0 || r.height() <= 0) continue;
            const qreal rr = std::max<qreal>(0, radius + grow);
            p.drawRoundedRect(r, rr, rr);
        }
    }

    QPointer<AppCard> card_;
};

}  // namespace

AppCard::AppCard(Options options, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), radius_(options.radius), ink_(std::make_unique<InkRipple>(this)) {
    layout_->setContentsMargins(options.insets);
    layout_->setSpacing(0);
    if (options.child) layout_->addWidget(options.child);
    setOnTap(std::move(options.onTap));
    ui::onThemeChanged(this, [this] {
        update();
        if (shadow_) shadow_->update();
    });
}

AppCard::~AppCard() { delete shadow_; }

void AppCard::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover, static_cast<bool>(onTap_));
}

bool AppCard::rippleActive() const { return ink_->active(); }

void AppCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::ThemeData& t = ui::Theme::of();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, radius_, radius_);
    p.setPen(Qt::NoPen);
    p.setBrush(t.colorScheme.surfaceContainerLowest);
    p.drawPath(path);
    if (onTap_) {
        p.save();
        p.setClipPath(path);
        ink_->paint(p, box, hovered_);
        p.restore();
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(hasFocus() ? ui::withOpacity(t.colorScheme.primary, 0.6) : t.colorScheme.outline,
                  hasFocus() ? 1.5 : 1));
    p.drawPath(path);
}

void AppCard::mousePressEvent(QMouseEvent* event) {
    if (!onTap_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    ink_->press(event->position());
}

void AppCard::mouseReleaseEvent(QMouseEvent* event) {
    if (!onTap_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    ink_->release();
    if (rect().contains(event->position().toPoint())) {
        auto tap = onTap_;  // the callback may replace or delete this card
        tap();
    }
}

void AppCard::keyPressEvent(QKeyEvent* event) {
    if (onTap_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        auto tap = onTap_;
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppCard::enterEvent(QEnterEvent* event) {
    hovered_ = static_cast<bool>(onTap_);
    update();
    QWidget::enterEvent(event);
}

void AppCard::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

bool AppCard::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        delete shadow_;
        syncShadow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        syncShadow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void AppCard::syncShadow() {
    QWidget* parent = parentWidget();
    if (!parent || isWindow()) return;
    if (!shadow_) shadow_ = new CardShadow(this, parent);
    const int e = CardShadow::extent;
    shadow_->setGeometry(geometry().adjusted(-e, -e, e, e));
    shadow_->setVisible(isVisible());
    shadow_->stackUnder(this);
}
