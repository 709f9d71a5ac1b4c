#include "core/widgets/app_card.h"

#include "core/widgets/ink.h"
#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSet>
#include <QVariant>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// One box pass along the rows: each pixel becomes the mean (rounded down) of
// the 2r+1 pixels around it in its row, those past the ends counting as 0.
void boxRows(uchar* bits, int w, int h, qsizetype stride, int r, std::vector<int>& line) {
    const card_shadow::FloorDivision mean(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        uchar* const row = bits + y * stride;
        std::copy(row, row + w, line.begin());
        int sum = 0;
        for (int x = 0; x <= r && x < w; ++x) sum += line[size_t(x)];
        for (int x = 0; x < w; ++x) {
            row[x] = uchar(mean(sum));
            if (x >= r) sum -= line[size_t(x - r)];
            if (x + r + 1 < w) sum += line[size_t(x + r + 1)];
        }
    }
}

// The same pass down the columns, all columns at once and row by row (the
// image is read along its lines, not across them).
void boxColumns(uchar* bits, int w, int h, qsizetype stride, int r, std::vector<uchar>& before, std::vector<int>& sums) {
    const card_shadow::FloorDivision mean(2 * r + 1);
    before.assign(bits, bits + h * stride);
    const uchar* const src = before.data();
    std::fill(sums.begin(), sums.begin() + w, 0);
    for (int y = 0; y <= r && y < h; ++y)
        for (int x = 0; x < w; ++x) sums[size_t(x)] += src[y * stride + x];
    for (int y = 0; y < h; ++y) {
        uchar* const row = bits + y * stride;
        for (int x = 0; x < w; ++x) row[x] = uchar(mean(sums[size_t(x)]));
        if (y >= r) {
            const uchar* const out = src + (y - r) * stride;
            for (int x = 0; x < w; ++x) sums[size_t(x)] -= out[x];
        }
        if (y + r + 1 < h) {
            const uchar* const in = src + (y + r + 1) * stride;
            for (int x = 0; x < w; ++x) sums[size_t(x)] += in[x];
        }
    }
}

// Blurs an 8-bit alpha image in place: three box passes each way, which is
// close to a gaussian of the given sigma.
void blurAlpha(QImage& image, qreal sigma) {
    const int radius = std::max(1, int(std::lround(sigma * 0.87)));  // three boxes of 2r+1 ~ sigma
    const int w = image.width();
    const int h = image.height();
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    std::vector<int> line(static_cast<size_t>(w));
    std::vector<int> sums(static_cast<size_t>(w));
    std::vector<uchar> before;
    for (int k = 0; k < 3; ++k) {
        boxRows(bits, w, h, stride, radius, line);
        boxColumns(bits, w, h, stride, radius, before, sums);
    }
}

void shadowLayer(QImage& target, const QRectF& box, qreal radius, const QColor& color, QPointF offset, qreal blur) {
    QImage mask(target.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawRoundedRect(box.translated(offset), radius, radius);
    }
    blurAlpha(mask, blur * 0.57735 + 0.5);
    QImage tinted(target.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    QPainter t(&tinted);
    t.drawImage(0, 0, mask);
    t.setCompositionMode(QPainter::CompositionMode_SourceIn);
    t.fillRect(tinted.rect(), color);
    t.end();
    QPainter p(&target);
    p.drawImage(0, 0, tinted);
}

// The two layers: (offset, blur). The box blur of `blurAlpha` reaches 3 × its box radius.
constexpr qreal nearOffset = 1, nearBlur = 2, farOffset = 8, farBlur = 20;
constexpr int farReach = 30;  // 3 × lround((20 × 0.57735 + 0.5) × 0.87)

// The smallest card side whose middle row or column of shadow stands for every longer side:
// past the rounded corners, the shadow's offset and the blur's reach on both sides.
int stretchableSide(qreal radius) { return 2 * (int(std::ceil(radius)) + 1 + farReach + int(farOffset)) + 1; }

struct PatchKey {
    int radius100, width, height;
    bool operator==(const PatchKey&) const = default;
};
size_t qHash(const PatchKey& k, size_t seed = 0) { return qHashMulti(seed, k.radius100, k.width, k.height); }

// The shadows of the few card sizes no wider and no taller than the stretchable side, shared by
// every card (each under 150 KiB; 8 MiB at most together).
QCache<PatchKey, QImage>& patchCache() {
    static QCache<PatchKey, QImage> cache(8 * 1024 * 1024);
    return cache;
}

QImage patchFor(QSize size, qreal radius) {
    const PatchKey key{int(std::lround(radius * 100)), size.width(), size.height()};
    if (const QImage* hit = patchCache().object(key)) return *hit;
    QImage image = card_shadow::paintedInFull(size, radius);
    patchCache().insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), 8 * 1024 * 1024)));
    return image;
}

// Paints the card's light-theme shadows; lies under the card in an ancestor
// that has room for them.
class CardShadow final : public QWidget {
public:
    CardShadow(AppCard* card, QWidget* parent) : QWidget(parent), card_(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!card_ || ui::Theme::of().brightness != ui::Brightness::light) return;
        const int e = card_shadow::extent;
        QPainter p(this);
        card_shadow::paint(p, QRect(e, e, width() - 2 * e, height() - 2 * e), card_->radius(), event->rect());
    }

private:
    QPointer<AppCard> card_;
};

}  // namespace

namespace card_shadow {

QImage paintedInFull(QSize cardSize, qreal radius) {
    QImage image(cardSize + QSize(2 * extent, 2 * extent), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF box(extent, extent, cardSize.width(), cardSize.height());
    shadowLayer(image, box, radius, QColor::fromRgba(0x0A0F1B2D), QPointF(0, nearOffset), nearBlur);
    shadowLayer(image, box, radius, QColor::fromRgba(0x120F1B2D), QPointF(0, farOffset), farBlur);
    // The card covers its own box; keep the shadow from showing through
    // its rounded corners' antialiasing.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    return image;
}

void paint(QPainter& painter, const QRect& card, qreal radius, const QRect& exposed) {
    if (card.width() <= 0 || card.height() <= 0) return;
    // Past the stretchable side, the shadow is that of the stretchable side with its middle row
    // and column repeated: nine pieces, whatever the card's size.
    const int side = stretchableSide(radius);
    const QSize patchSize(std::min(card.width(), side), std::min(card.height(), side));
    const QImage patch = patchFor(patchSize, radius);
    const QPoint origin = card.topLeft() - QPoint(extent, extent);
    const int extraW = card.width() - patchSize.width();
    const int extraH = card.height() - patchSize.height();
    if (extraW == 0 && extraH == 0) {
        painter.drawImage(origin, patch);
        return;
    }
    const int midX = extent + patchSize.width() / 2;
    const int midY = extent + patchSize.height() / 2;
    // Source spans (start, length) and their targets, per axis: before the middle, the middle
    // stretched, after it.
    struct Span {
        int from, length, to, toLength;
    };
    auto spans = [](int mid, int total, int extra) {
        return std::array<Span, 3>{Span{0, mid, 0, mid}, Span{mid, 1, mid, 1 + extra},
                                   Span{mid + 1, total - mid - 1, mid + 1 + extra, total - mid - 1}};
    };
    const auto xs = spans(midX, patch.width(), extraW);
    const auto ys = spans(midY, patch.height(), extraH);
    for (const Span& y : ys)
        for (const Span& x : xs) {
            const QRect target(origin.x() + x.to, origin.y() + y.to, x.toLength, y.toLength);
            if (target.isEmpty() || (!exposed.isNull() && !exposed.intersects(target))) continue;
            // The middle of a card is mostly cleared: nothing to draw there.
            if (x.length == 1 && y.length == 1 && qAlpha(patch.pixel(x.from, y.from)) == 0) continue;
            painter.drawImage(target, patch, QRect(x.from, y.from, x.length, y.length));
        }
}

qsizetype cachedBytes() {
    qsizetype bytes = 0;
    for (const PatchKey& key : patchCache().keys())
        if (const QImage* image = patchCache().object(key)) bytes += image->sizeInBytes();
    return bytes;
}

}  // namespace card_shadow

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
    unwatchAncestors();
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

namespace card_shadow {

// Watches one ancestor of cards for what moves, shows, hides or re-parents it, on behalf of every
// card inside it whose shadow depends on it: one event filter per ancestor, however many cards a
// list puts into it (a filter per card would run every event of the list's column once per card).
class Watch final : public QObject {
public:
    static Watch* of(QWidget* widget) {
        if (auto* watch = dynamic_cast<Watch*>(widget->property(propertyName).value<QObject*>())) return watch;
        auto* watch = new Watch(widget);
        widget->setProperty(propertyName, QVariant::fromValue(static_cast<QObject*>(watch)));
        widget->installEventFilter(watch);
        return watch;
    }
    void add(AppCard* card) { cards_.insert(card); }
    void remove(AppCard* card) { cards_.remove(card); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ParentChange:
            for (AppCard* card : QList<AppCard*>(cards_.cbegin(), cards_.cend()))
                if (cards_.contains(card)) card->rehostShadow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            for (AppCard* card : QList<AppCard*>(cards_.cbegin(), cards_.cend()))
                if (cards_.contains(card)) card->syncShadow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr const char* propertyName = "_card_shadow_watch";
    explicit Watch(QWidget* widget) : QObject(widget) {}
    QSet<AppCard*> cards_;
};

}  // namespace card_shadow

void AppCard::unwatchAncestors() {
    for (const QPointer<card_shadow::Watch>& watch : watched_)
        if (watch) watch->remove(this);
    watched_.clear();
}

void AppCard::rehostShadow() {
    unwatchAncestors();
    delete shadow_;
    if (isWindow()) return;
    QWidget* host = shadowHost(parentWidget());
    if (!host) return;
    // Watch every ancestor up to and including the host: a move of any of
    // them moves the card within the host, and a new parent of any of them
    // may change the host.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        card_shadow::Watch* watch = card_shadow::Watch::of(w);
        watch->add(this);
        watched_.append(watch);
        if (w == host) break;
    }
    shadow_ = new CardShadow(this, host);
    syncShadow();
}

void AppCard::syncShadow() {
    if (!shadow_) {
        if (parentWidget() && !isWindow()) rehostShadow();
        return;
    }
    QWidget* host = shadow_->parentWidget();
    const int e = card_shadow::extent;
    shadow_->setGeometry(QRect(mapTo(host, QPoint(0, 0)), size()).adjusted(-e, -e, e, e));
    shadow_->setVisible(isVisibleTo(host) && isVisible());
    shadow_->lower();
}
