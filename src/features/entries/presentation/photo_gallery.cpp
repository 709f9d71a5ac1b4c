/*
 * Shows a list of photos as a gallery covering the whole window, with paging, zoom, caption and
 * counter. showPhotoGallery() creates the page, opens it and waits for its closed() signal.
 * PhotoGalleryPage keeps the index and the controls, PhotoPager a fractional position, and a
 * ZoomView per photo its zoom and pan. Mouse events start at the ZoomView, and those it ignores go
 * on to the pager, which turns them into paging or a closing click. A button or key sets the index
 * and then moves the pager; a drag moves the pager, which reports the page back.
 */
#include "features/entries/presentation/photo_gallery.h"

#include "core/l10n/providers.h"
#include "features/entries/presentation/photo_image.h"
#include "features/entries/presentation/tonal_icon_button.h"

#include "ui/text.h"

#include <QEasingCurve>
#include <QFuture>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <QCoro/QCoroFuture>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds for fading the gallery in or out, for a step by button or key, and for settling
// after a drag.
constexpr int kRouteMs = 300;
constexpr int kStepMs = 180;
constexpr int kSnapMs = 240;
constexpr qreal kBarrierOpacity = 0.9;
// Left, top, right, bottom. The left and right values also limit the caption's width in
// PhotoGalleryPage::place().
constexpr QMargins kPhotoMargins(56, 72, 56, 96);
constexpr qreal kMinScale = 0.8, kMaxScale = 2.5;
// Pixels the pointer may stray before a press counts as a drag instead of a click.
constexpr int kDragSlop = 8;

// The standard ease-out curve: cubic Bézier (0, 0) (0.58, 1).
QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// One page of the pager: the photo inside the margins, zoomable (wheel,
// pinch) from 0.8× to 2.5× about the pointer and pannable while enlarged.
class ZoomView : public QWidget {
public:
    ZoomView(Attachment photo, QWidget* parent) : QWidget(parent), photo_(std::move(photo)) {}

    // Creates the picture view when the page first comes near the screen.
    void materialise() {
        if (image_) return;
        image_ = new PhotoImage(photo_, std::nullopt, std::nullopt, BoxFit::contain, this);
        // Lets presses on the picture reach this view, which decides between panning and passing
        // them on.
        image_->setAttribute(Qt::WA_TransparentForMouseEvents);
        image_->show();
        place();
    }
    void resetZoom() {
        scale_ = 1;
        offset_ = {};
        place();
    }
    // True for a shrunk photo as well, at 0.8 for example. The tolerance is needed because
    // repeated factors seldom come back to exactly 1.
    bool zoomed() const { return std::abs(scale_ - 1) > 1e-3; }
    // Where the picture is painted, in this view's coordinates.
    QRectF photoRect() const {
        // Empty until the picture is there. An empty rectangle contains no point, so until then a
        // click anywhere on the page counts as beside the photo.
        if (!image_ || image_->state() != PhotoImage::State::picture) return {};
        return fittedRect(image_->picture().size(), QRectF(image_->geometry()), BoxFit::contain);
    }
    PhotoImage* image() const { return image_; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

    void wheelEvent(QWheelEvent* event) override {
        // A usual wheel notch is 120, so one notch zooms by 1.15 and two by about 1.32; finer
        // devices give fractions of a step. Purely horizontal scrolling gives 0 and is passed on.
        const qreal steps = event->angleDelta().y() / 120.0;
        if (steps == 0) return event->ignore();
        zoomAbout(event->position(), std::pow(1.15, steps));
        event->accept();
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::NativeGesture) {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                // The gesture's value is the change since the last event: 0.05 means a factor of
                // 1.05.
                zoomAbout(gesture->position(), 1 + gesture->value());
                return true;
            }
        }
        // The base class sends the remaining events to their handlers; without this call the mouse
        // and wheel handlers of this view would not run.
        return QWidget::event(event);
    }

    void mousePressEvent(QMouseEvent* event) override {
        // An ignored press goes to the parent, the pager, and starts paging there. Move and
        // release make the same zoomed() test, so that one gesture stays with one of the two
        // widgets.
        if (!zoomed() || event->button() != Qt::LeftButton) return event->ignore();
        panFrom_ = event->position();
        panOffset_ = offset_;
        panMoved_ = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!zoomed()) return event->ignore();
        // Measured from the press and not from the last move, so the limits in place() do not add
        // up: after a pull past the edge, the photo follows again once the pointer is back where
        // it reached the limit.
        const QPointF delta = event->position() - panFrom_;
        if (delta.manhattanLength() > kDragSlop) panMoved_ = true;
        offset_ = panOffset_ + delta;
        place();
    }
    // When zoomed, the pager saw no press for this gesture. Its dragging_ is still false, so it
    // takes an ignored release as a click.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!zoomed()) return event->ignore();
        // A click beside the enlarged photo still closes the gallery.
        if (!panMoved_ && !photoRect().contains(event->position())) return event->ignore();
    }

private:
    void zoomAbout(QPointF point, qreal factor) {
        // Limited first, and the shift below uses the ratio really reached instead of factor: at
        // 2.5 a further zoom in gives the ratio 1 and moves nothing.
        const qreal scale = std::clamp(scale_ * factor, kMinScale, kMaxScale);
        // Keep the point under the pointer where it is.
        const QPointF center = QRectF(rect()).center() + offset_;
        // For a point 100 to the right of the centre, going from 1 to 1.5 would carry it to 150;
        // the offset changes by 100 * (1 - 1.5) = -50 and brings it back to 100. place() may still
        // limit the result.
        offset_ += (point - center) * (1 - scale / scale_);
        scale_ = scale;
        if (!zoomed()) offset_ = {};
        place();
    }

    // Sets the picture's geometry from scale_ and offset_, and writes the limited offset back.
    // Each change of size, zoom or pan has to end here to become visible.
    void place() {
        if (!image_) return;
        const QRectF base = QRectF(rect().marginsRemoved(kPhotoMargins));
        QSizeF size = base.size() * scale_;
        // An enlarged photo may not be panned beyond its edges.
        const QSizeF slack((size.width() - base.width()) / 2, (size.height() - base.height()) / 2);
        // With a base width of 800 and scale 1.5 the box is 1200 wide and may move 200 either way.
        // Below scale 1 the slack is negative, and the maximum with 0 keeps the photo centred.
        offset_.setX(std::clamp(offset_.x(), -std::max<qreal>(0, slack.width()), std::max<qreal>(0, slack.width())));
        offset_.setY(std::clamp(offset_.y(), -std::max<qreal>(0, slack.height()), std::max<qreal>(0, slack.height())));
        QRectF r(QPointF(0, 0), size);
        r.moveCenter(base.center() + offset_);
        image_->setGeometry(r.toAlignedRect());
    }

    Attachment photo_;
    PhotoImage* image_ = nullptr;
    qreal scale_ = 1;
    QPointF offset_;
    QPointF panFrom_, panOffset_;
    bool panMoved_ = false;
};

// The counter's pill: 24 % white with fully rounded ends.
class CounterPill : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 61));
        const qreal r = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), r, r);
    }
};

}  // namespace

// The horizontal pager: one page per photo, laid side by side and moved by
// a fractional position (0 = first page). Pages within one of the position
// exist; the others are created when they come near.
class PhotoPager : public QWidget {
public:
    PhotoPager(const QList<Attachment>& photos, int initialIndex, QWidget* parent)
        : QWidget(parent), position_(initialIndex) {
        // Each photo gets its view at once, but the PhotoImage waits for materialise(), so a long
        // list does not create all its pictures on opening.
        for (const Attachment& photo : photos) pages_.append(new ZoomView(photo, this));
        animation_ = new QVariantAnimation(this);
        QObject::connect(animation_, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant& v) { setPosition(v.toReal()); });
        layoutPages();
    }

    std::function<void(int)> onPageChanged;  // the rounded position changed
    std::function<void()> onTapBeside;       // a click beside the photo

    // The page that fills most of the view: position 1.4 gives 1, position 1.6 gives 2.
    int page() const { return int(std::lround(position_)); }
    qreal position() const { return position_; }
    // Null for an index outside the list.
    ZoomView* pageAt(int i) const { return pages_.value(i); }

    // Starts from the present position, so a slide that is interrupted goes on from where it is
    // seen and does not jump.
    void animateTo(int page, int ms, const QEasingCurve& curve) {
        animation_->stop();
        animation_->setStartValue(position_);
        animation_->setEndValue(qreal(page));
        animation_->setDuration(ms);
        animation_->setEasingCurve(curve);
        animation_->start();
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutPages(); }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        animation_->stop();
        pressAt_ = event->position();
        pressPosition_ = position_;
        dragging_ = false;
        timer_.start();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const qreal dx = event->position().x() - pressAt_.x();
        // Once past the slop the gesture stays a drag, even if the pointer returns to its start;
        // the release then settles the page and does not close the gallery.
        if (!dragging_ && std::abs(dx) <= kDragSlop) return;
        dragging_ = true;
        const qreal last = pages_.size() - 1;
        // Pointer distance turned into pages: 250 pixels to the left at a width of 1000 moves from
        // 1 to 1.25. The limits stop the drag at the first and the last page.
        setPosition(std::clamp(pressPosition_ - dx / std::max(1, width()), 0.0, last));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        if (!dragging_) {
            // The release arrives in the pager's coordinates while photoRect() is in those of the
            // page, hence the mapping.
            ZoomView* current = pageAt(page());
            const QPointF at = current ? current->mapFrom(this, event->position()) : QPointF();
            if (!current || !current->photoRect().contains(at))
                if (onTapBeside) onTapBeside();
            return;
        }
        dragging_ = false;
        // A quick flick turns the page even when it moved less than half.
        const qreal moved = position_ - pressPosition_;
        // Moving 0.2 pages in 100 ms is 2 pages per second, above the 0.8 needed below, so the
        // page turns although 0.2 rounds back to the start. If rounding has already turned the
        // page, the flick adds no second one.
        const qreal speed = moved / std::max<qint64>(1, timer_.elapsed()) * 1000;  // pages per second
        int target = int(std::lround(position_));
        if (std::abs(speed) > 0.8 && target == int(std::lround(pressPosition_)))
            target += moved > 0 ? 1 : -1;
        target = std::clamp(target, 0, int(pages_.size()) - 1);
        animateTo(target, kSnapMs, QEasingCurve::OutCubic);
    }

private:
    // Animation and drag both move the pages through here. The pages are placed before the
    // callback runs, and it runs only when the rounded page differs.
    void setPosition(qreal position) {
        const int before = page();
        position_ = position;
        layoutPages();
        if (page() != before && onPageChanged) onPageChanged(page());
    }

    void layoutPages() {
        for (int i = 0; i < pages_.size(); ++i) {
            ZoomView* view = pages_[i];
            // At position 1.25 and width 1000, page 1 lies at -250 and page 2 at 750.
            const qreal x = (i - position_) * width();
            // At rest this takes in the neighbours on both sides, so their pictures are created
            // before a drag brings them into view.
            const bool near = std::abs(i - position_) < 1.5;
            if (near) {
                view->materialise();
                view->setGeometry(int(std::lround(x)), 0, width(), height());
            } else if (view->isVisible()) {
                view->resetZoom();  // a page that left the screen starts afresh
            }
            view->setVisible(near);
        }
    }

    QList<ZoomView*> pages_;
    qreal position_;
    QVariantAnimation* animation_;
    QPointF pressAt_;
    qreal pressPosition_ = 0;
    bool dragging_ = false;
    QElapsedTimer timer_;
};

PhotoGalleryPage::PhotoGalleryPage(state::ProviderContainer& container, QWidget* window, QList<Attachment> photos,
                                   int initialIndex)
    : QWidget(window), photos_(std::move(photos)), watcher_(container) {
    // An index out of range goes to the nearest photo, 7 of 3 photos to index 2; an empty list
    // gives 0.
    index_ = std::clamp(initialIndex, 0, std::max(0, int(photos_.size()) - 1));
    setObjectName(u"photoGallery"_s);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);

    pager_ = new PhotoPager(photos_, index_, this);
    pager_->onPageChanged = [this](int page) { setIndex(page); };
    pager_->onTapBeside = [this] { close(); };

    // A single photo gets no arrows, so code that uses previous_ or next_ has to test for null, as
    // place() and retext() do.
    if (photos_.size() > 1) {
        previous_ = new TonalIconButton(u"chevron_left"_s, 24, 40, this);
        previous_->setObjectName(u"galleryPrevious"_s);
        connect(previous_, &QAbstractButton::clicked, this, [this] { step(-1); });
        next_ = new TonalIconButton(u"chevron_right"_s, 24, 40, this);
        next_->setObjectName(u"galleryNext"_s);
        connect(next_, &QAbstractButton::clicked, this, [this] { step(1); });
    }
    close_ = new TonalIconButton(u"close"_s, 24, 40, this);
    close_->setObjectName(u"galleryClose"_s);
    connect(close_, &QAbstractButton::clicked, this, [this] { close(); });

    bottom_ = new QWidget(this);
    // Holds for the children too: clicks on the caption or the counter pass through to the pager.
    bottom_->setAttribute(Qt::WA_TransparentForMouseEvents);
    caption_ = new ui::Text({}, ui::TextRole::bodyMedium, bottom_);
    caption_->setObjectName(u"galleryCaption"_s);
    caption_->setColor(Qt::white);
    caption_->setSizeOverride(15);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setWordWrap(true);
    counterPill_ = new CounterPill(bottom_);
    counterPill_->setObjectName(u"galleryCounterPill"_s);
    counter_ = new ui::Text({}, ui::TextRole::bodyMedium, counterPill_);
    counter_->setObjectName(u"galleryCounter"_s);
    counter_->setColor(Qt::white);
    counter_->setSizeOverride(12.5);
    counter_->setAlignment(Qt::AlignCenter);

    // The page is not in a layout, so it learns of a new window size through eventFilter().
    window->installEventFilter(this);
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { retext(); });
    // Same index as before, so this fills caption and counter without emitting indexChanged().
    setIndex(index_);
}

// If the page is deleted without close(), for example with its window, closed() is still sent, and
// the coroutine waiting in showPhotoGallery() can finish. After close() it has already been sent.
PhotoGalleryPage::~PhotoGalleryPage() {
    if (!closing_) Q_EMIT closed();
}

void PhotoGalleryPage::open() {
    setGeometry(parentWidget()->rect());
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
    // The opacity effect is needed only while fading, so it is taken off once the page is fully
    // shown.
    fade(1, [this] { setGraphicsEffect(nullptr); });
}

// closed() goes out as the fade begins, so the waiting caller continues while the page is still
// fading. closing_ turns a second call into a no-op, and the page deletes itself at the end.
void PhotoGalleryPage::close() {
    if (closing_) return;
    closing_ = true;
    parentWidget()->removeEventFilter(this);
    // The fading page no longer catches clicks meant for the window beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    clearFocus();
    Q_EMIT closed();
    fade(0, [this] { deleteLater(); });
}

// Animates the opacity to the given value and then calls `then`. An effect left from an unfinished
// fade is used again, so closing during the fade-in at 0.4 goes from 0.4 to 0; a new effect starts
// at the opposite end.
void PhotoGalleryPage::fade(qreal to, std::function<void()> then) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(to == 1 ? 0 : 1);
        setGraphicsEffect(effect);
    }
    // A stopped animation does not emit finished(), so the follow-up of the interrupted fade is
    // not run.
    if (fade_) fade_->stop();
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(effect->opacity());
    fade_->setEndValue(to);
    fade_->setDuration(kRouteMs);
    fade_->setEasingCurve(QEasingCurve::InOutQuad);
    // Removing the effect from the page deletes it, so the animation holds only a guarded pointer.
    QPointer<QGraphicsOpacityEffect> target = effect;
    connect(fade_, &QVariantAnimation::valueChanged, this, [target](const QVariant& v) {
        if (target) target->setOpacity(v.toReal());
    });
    connect(fade_, &QVariantAnimation::finished, this, std::move(then));
    fade_->start(QAbstractAnimation::DeleteWhenStopped);
}

void PhotoGalleryPage::step(int delta) {
    if (closing_ || photos_.isEmpty()) return;
    // Stops at both ends and does not wrap round.
    const int target = std::clamp(index_ + delta, 0, int(photos_.size()) - 1);
    if (target == index_) return;
    // Set before the slide, so caption and counter change at once and do not wait for the pager to
    // pass the half-way point.
    setIndex(target);
    pager_->animateTo(target, kStepMs, easeOut());
}

// Writes caption and counter even when the index is the same, which the constructor relies on. The
// new texts have other sizes, so the controls are placed again.
void PhotoGalleryPage::setIndex(int index) {
    const bool changed = index != index_;
    index_ = index;
    const QString caption = captionText();
    caption_->setText(caption);
    caption_->setVisible(!caption.isEmpty());
    counter_->setText(counterText());
    counterPill_->setVisible(photos_.size() > 1);
    place();
    if (changed) Q_EMIT indexChanged(index_);
}

QString PhotoGalleryPage::counterText() const {
    if (photos_.size() <= 1) return {};
    return u"%1 / %2"_s.arg(index_ + 1).arg(photos_.size());
}

QString PhotoGalleryPage::captionText() const {
    return photos_.isEmpty() ? QString() : photos_[index_].caption.trimmed();
}

void PhotoGalleryPage::retext() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    auto name = [](QWidget* w, const QString& text) {
        if (!w) return;
        w->setAccessibleName(text);
        w->setToolTip(text);
    };
    name(close_, l10n.pick(u"Schließen"_s, u"Close"_s, u"Mbyll"_s));
    name(previous_, l10n.pick(u"Vorheriges Foto"_s, u"Previous photo"_s, u"Fotoja e mëparshme"_s));
    name(next_, l10n.pick(u"Nächstes Foto"_s, u"Next photo"_s, u"Fotoja tjetër"_s));
    setAccessibleName(l10n.pick(u"Fotos"_s, u"Photos"_s, u"Fotot"_s));
}

void PhotoGalleryPage::place() {
    pager_->setGeometry(rect());
    if (previous_) previous_->move(8, (height() - previous_->height()) / 2);
    if (next_) next_->move(width() - 8 - next_->width(), (height() - next_->height()) / 2);
    close_->move(width() - 12 - close_->width(), 12);

    // The caption (at most the width between the side margins) 10 above the
    // counter pill, the whole block 28 above the bottom edge.
    const int maxWidth = std::max(80, width() - kPhotoMargins.left() - kPhotoMargins.right());
    int y = 0, blockWidth = 0;
    QSize captionSize;
    // Once the caption has text, it is measured even while hidden.
    if (caption_->isVisibleTo(bottom_) || !caption_->text().isEmpty()) {
        captionSize = QSize(std::min(maxWidth, caption_->sizeHint().width()), 0);
        captionSize.setHeight(caption_->heightForWidth(captionSize.width()));
        // heightForWidth() gives a negative value when the height does not depend on the width;
        // the size hint is used then.
        if (captionSize.height() < 0) captionSize.setHeight(caption_->sizeHint().height());
        blockWidth = captionSize.width();
    }
    // A default QSize is invalid, so isValid() below also tells whether there is a pill.
    QSize pillSize;
    if (photos_.size() > 1) {
        const QSize text = counter_->sizeHint();
        // Room for 12 at the left and right and 5 above and below, the same insets the counter
        // gets inside the pill further down.
        pillSize = QSize(text.width() + 24, text.height() + 10);
        blockWidth = std::max(blockWidth, pillSize.width());
    }
    if (!caption_->text().isEmpty()) {
        caption_->setGeometry((blockWidth - captionSize.width()) / 2, 0, captionSize.width(), captionSize.height());
        // y grows into the height of the whole block: a caption of 20 gives 30 with the gap, and a
        // pill of 25 makes it 55.
        y = captionSize.height() + (pillSize.isValid() ? 10 : 0);
    }
    if (pillSize.isValid()) {
        counterPill_->setGeometry((blockWidth - pillSize.width()) / 2, y, pillSize.width(), pillSize.height());
        counter_->setGeometry(12, 5, pillSize.width() - 24, pillSize.height() - 10);
        y += pillSize.height();
    }
    bottom_->setGeometry((width() - blockWidth) / 2, height() - 28 - y, blockWidth, y);
    // The buttons are raised after the caption block, so they stay on top where the two overlap in
    // a small window.
    bottom_->raise();
    close_->raise();
    if (previous_) previous_->raise();
    if (next_) next_->raise();
}

bool PhotoGalleryPage::eventFilter(QObject* watched, QEvent* event) {
    // Only watches: the event goes on to the window itself. The new geometry leads to
    // resizeEvent() and so to place().
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void PhotoGalleryPage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Right: step(1); break;
    case Qt::Key_Left: step(-1); break;
    case Qt::Key_Escape: close(); break;
    // Keys without a meaning here are left to the parent.
    default: event->ignore(); return;
    }
    event->accept();
}

void PhotoGalleryPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * kBarrierOpacity))));
}

void PhotoGalleryPage::resizeEvent(QResizeEvent*) { place(); }

// Returning true tells Qt that the focus change was dealt with, so Tab moves nothing.
bool PhotoGalleryPage::focusNextPrevChild(bool) { return true; }  // the focus stays in the gallery

QCoro::Task<void> showPhotoGallery(state::ProviderContainer& container, QWidget* context,
                                   const QList<Attachment>& photos, int initialIndex) {
    // Nothing to show or no window to cover: the task finishes at once.
    if (photos.isEmpty() || !context) co_return;
    auto* page = new PhotoGalleryPage(container, context->window(), photos, initialIndex);
    // Completes when the page closes, also when it goes away with its window.
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> closed = done->future();
    done->start();
    // Connected without a receiver object, and the lambda shares ownership of the promise, so it
    // also works when closed() comes from the page's destructor. The test keeps the promise from
    // being finished twice.
    QObject::connect(page, &PhotoGalleryPage::closed, [done] {
        if (!done->future().isFinished()) done->finish();
    });
    page->open();
    // photos is a reference that may be gone after this wait, so it is read only before it.
    co_await closed;
}
