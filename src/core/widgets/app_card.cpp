#include "core/widgets/app_card.h"

#include "core/widgets/ink.h"
#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// Blurs an 8-bit alpha image in place: three box passes each way, which is
// close to a gaussian of the given sigma.
void blurAlpha(QImage& image, qreal sigma) {
    const int radius = std::max(1, int(std::lround(sigma * 0.87)));  // three boxes of 2r+1 ~ sigma
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(size_t(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uchar& {
                return horizontal ? image.scanLine(o)[i] : image.scanLine(i)[o];
            };
            for (int i = 0; i < inner; ++i) line[size_t(i)] = at(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < inner) ? line[size_t(i)] : 0;
            for (int i = 0; i < inner; ++i) {
                at(i) = uchar(sum / (2 * radius + 1));
                const int out = i - radius;
                const int in = i + radius + 1;
                if (out >= 0) sum -= line[size_t(out)];
                if (in < inner) sum += line[size_t(in)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

// Paints the card's light-theme shadows; lies under the card in an ancestor
// that has room for them.
class CardShadow final : public QWidget {
public:
    static constexpr int extent = 44;  // room for a blur of 20 at an offset of 8

    CardShadow(AppCard* card, QWidget* parent) : QWidget(parent), card_(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!card_ || ui::Theme::of().brightness != ui::Brightness::light) return;
        if (cache_.size() != size() || cacheRadius_ != card_->radius()) render();
        QPainter p(this);
        p.drawImage(0, 0, cache_);
    }

private:
    void render() {
        cacheRadius_ = card_->radius();
        cache_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        cache_.fill(Qt::transparent);
        const QRectF box(extent, extent, width() - 2 * extent, height() - 2 * extent);
        layer(box, QColor::fromRgba(0x0A0F1B2D), QPointF(0, 1), 2);
        layer(box, QColor::fromRgba(0x120F1B2D), QPointF(0, 8), 20);
        // The card covers its own box; keep the shadow from showing through
        // its rounded corners' antialiasing.
        QPainter p(&cache_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), cacheRadius_, cacheRadius_);
    }

    void layer(const QRectF& box, const QColor& color, QPointF offset, qreal blur) {
        QImage mask(size(), QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 255));
            p.drawRoundedRect(box.translated(offset), cacheRadius_, cacheRadius_);
        }
        blurAlpha(mask, blur * 0.57735 + 0.5);
        QImage tinted(size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        QPainter t(&tinted);
        t.drawImage(0, 0, mask);
        t.setCompositionMode(QPainter::CompositionMode_SourceIn);
        t.fillRect(tinted.rect(), color);
        t.end();
        QPainter p(&cache_);
        p.drawImage(0, 0, tinted);
    }

    QPointer<AppCard> card_;
    QImage cache_;
    qreal cacheRadius_ = -1;
};

}  // namespace

AppCard::AppCard(Options options, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), radius_(options.radius), ink_(std::make_unique<InkRipple>(this)) {
    ui::markSurface(this);
    layout_->setContentsMargins(options.insets);
    layout_->setSpacing(0);
    if (options.child) layout_->addWidget(options.child);
    setOnTap(std::move(options.onTap));
    ui::onThemeChanged(this, [this] {
        update();
        if (shadow_) shadow_->update();
    });
}

AppCard::~AppCard() {
    for (const QPointer<QWidget>& w : watched_)
        if (w) w->removeEventFilter(this);
    delete shadow_;
}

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
    p.setPen(QPen(ui::hasKeyboardFocus(this) ? ui::withOpacity(t.colorScheme.primary, 0.6) : t.colorScheme.outline,
                  ui::hasKeyboardFocus(this) ? 1.5 : 1));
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
        rehostShadow();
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

namespace {

// The widget whose area the shadow may use: the nearest ancestor that paints
// a background of its own, is the content of a scroll area, or is a window.
QWidget* shadowHost(QWidget* from) {
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (w->isWindow() || ui::isSurface(w) || w->autoFillBackground()) return w;
        QWidget* parent = w->parentWidget();
        auto* area = parent ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
        if (area && area->viewport() == parent) return w;
    }
    return nullptr;
}

}  // namespace

void AppCard::rehostShadow() {
    for (const QPointer<QWidget>& w : watched_)
        if (w) w->removeEventFilter(this);
    watched_.clear();
    delete shadow_;
    if (isWindow()) return;
    QWidget* host = shadowHost(parentWidget());
    if (!host) return;
    // Watch every ancestor up to and including the host: a move of any of
    // them moves the card within the host, and a new parent of any of them
    // may change the host.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_.append(w);
        if (w == host) break;
    }
    shadow_ = new CardShadow(this, host);
    syncShadow();
}

bool AppCard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        rehostShadow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        syncShadow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void AppCard::syncShadow() {
    if (!shadow_) {
        if (parentWidget() && !isWindow()) rehostShadow();
        return;
    }
    QWidget* host = shadow_->parentWidget();
    const int e = CardShadow::extent;
    shadow_->setGeometry(QRect(mapTo(host, QPoint(0, 0)), size()).adjusted(-e, -e, e, e));
    shadow_->setVisible(isVisibleTo(host) && isVisible());
    shadow_->lower();
}
