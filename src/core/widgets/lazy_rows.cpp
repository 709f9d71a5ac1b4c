/*
 * Keeps a long list cheap by making row widgets only near the view. Each slot holds a height,
 * measured or -1, and from these the offsets of all slots are computed. New items, scrolling,
 * resizing, showing and size requests all end in layoutPass, which measures, makes, drops and
 * places rows and then corrects the scroll bar. Size requests are queued and gathered into one
 * pass, while scrolling runs it at once.
 */
#include "core/widgets/lazy_rows.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// The height a row that was never made counts with, before any row was.
constexpr int kFirstEstimate = 72;
// Without a view to follow (not shown yet), the rows of this many pixels
// from the top are made.
constexpr int kUnseenView = 900;

}  // namespace

LazyRowsBase::LazyRowsBase(int spacing, QWidget* parent) : QWidget(parent), spacing_(spacing) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    offsets_ = {0};
}

// Qt would end the connection only in the QObject destructor, when the members that layoutPass
// uses are already gone.
LazyRowsBase::~LazyRowsBase() { disconnect(scrolled_); }

QWidget* LazyRowsBase::madeRow(int index) const {
    return index >= 0 && index < slots_.size() ? slots_.at(index).row : nullptr;
}

QList<QWidget*> LazyRowsBase::madeRows() const {
    QList<QWidget*> out;
    for (const Slot& slot : slots_)
        if (slot.row) out << slot.row;
    return out;
}

QList<int> LazyRowsBase::madeIndices() const {
    QList<int> out;
    for (int i = 0; i < slots_.size(); ++i)
        if (slots_.at(i).row) out << i;
    return out;
}

QSize LazyRowsBase::sizeHint() const { return {0, offsets_.last()}; }
QSize LazyRowsBase::minimumSizeHint() const { return sizeHint(); }

// Moves rows from the old slots to the new ones by id; what is left in the old list belongs to
// items that went and is dropped. Ids must be unique, since a second slot with the same id would
// find the row already taken. The caller has to store its new items first, because refitRow and
// makeRow look them up by the new index.
void LazyRowsBase::setSlots(QList<Slot> next) {
    QHash<QString, int> before = std::exchange(indexById_, {});
    QList<Slot> old = std::exchange(slots_, {});
    for (int i = 0; i < next.size(); ++i) {
        Slot& slot = next[i];
        indexById_.insert(slot.id, i);
        const int was = before.value(slot.id, -1);
        if (was < 0) continue;
        Slot& previous = old[was];
        // The height is kept even when no row exists, so rows seen earlier do not fall back to the
        // estimate. It is measured anew when the row is made.
        slot.height = previous.height;
        slot.row = std::exchange(previous.row, nullptr);
        if (!slot.row || previous.shown == slot.shown) continue;
        if (refitRow(slot.row, i)) {
            slot.height = -1;
        } else {
            drop(slot);
        }
    }
    for (Slot& gone : old) drop(gone);
    slots_ = std::move(next);
    // The pinned index counted positions in the old list.
    pinned_ = -1;
    layoutPass();
}

void LazyRowsBase::drop(Slot& slot) {
    if (!slot.row) return;
    // Without the filter, late events of the dying row no longer reach this list. Deletion is
    // deferred because the row may itself be handling the event that led here.
    slot.row->removeEventFilter(this);
    slot.row->hide();
    slot.row->deleteLater();
    slot.row = nullptr;
}

int LazyRowsBase::measure(QWidget* row) const {
    // As a layout would size it: its hint (for this width), within its bounds.
    int h = row->hasHeightForWidth() ? row->heightForWidth(width_) : row->sizeHint().height();
    if (row->sizePolicy().verticalPolicy() != QSizePolicy::Ignored) h = std::max(h, row->minimumSizeHint().height());
    // A hint of 90 with a maximum of 60 gives 60. The inner max keeps the upper bound from falling
    // below the lower one, which std::clamp does not allow.
    return std::clamp(h, row->minimumHeight(), std::max(row->minimumHeight(), row->maximumHeight()));
}

int LazyRowsBase::estimate() const {
    // Adding half the count rounds to the nearest pixel: heights 72, 80 and 81 give (233 + 1) / 3
    // = 78.
    return measuredCount_ > 0 ? (measuredSum_ + measuredCount_ / 2) / measuredCount_ : kFirstEstimate;
}

// With spacing 8 and heights 50, unknown and 70, the unknown one counts as 60; the offsets are 0,
// 58 and 126, and the total is 196, without a gap after the last row.
void LazyRowsBase::computeOffsets() {
    measuredSum_ = 0;
    measuredCount_ = 0;
    for (const Slot& slot : std::as_const(slots_)) {
        if (slot.height < 0) continue;
        measuredSum_ += slot.height;
        ++measuredCount_;
    }
    const int guess = estimate();
    offsets_.resize(slots_.size() + 1);
    int y = 0;
    for (int i = 0; i < slots_.size(); ++i) {
        offsets_[i] = y;
        y += (slots_.at(i).height >= 0 ? slots_.at(i).height : guess) + spacing_;
    }
    offsets_[slots_.size()] = slots_.isEmpty() ? 0 : y - spacing_;
}

void LazyRowsBase::follow() {
    QAbstractScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget()) {
        // Being inside the area is not enough: only what lies in its viewport moves with the
        // scroll bar.
        if (auto* candidate = qobject_cast<QAbstractScrollArea*>(up);
            candidate && candidate->viewport()->isAncestorOf(this))
            area = candidate;
    }
    if (area == area_) return;
    if (view_) view_->removeEventFilter(this);
    disconnect(scrolled_);
    area_ = area;
    view_ = area ? area->viewport() : nullptr;
    bar_ = area ? area->verticalScrollBar() : nullptr;
    if (!area) return;
    view_->installEventFilter(this);
    // Rows are made as the view moves, before it is painted.
    scrolled_ = connect(bar_, &QScrollBar::valueChanged, this, [this] { layoutPass(); });
}

void LazyRowsBase::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass, so that a request raised during it queues another one.
            scheduled_ = false;
            layoutPass();
        },
        Qt::QueuedConnection);
}

int LazyRowsBase::rowContaining(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() != this) continue;
        for (int i = 0; i < slots_.size(); ++i)
            if (slots_.at(i).row == w) return i;
        return -1;
    }
    return -1;
}

void LazyRowsBase::layoutPass() {
    // Setting the scroll bar below fires valueChanged, which leads back here; the nested call must
    // not touch the slots.
    if (inPass_) return;
    inPass_ = true;
    width_ = width() > 0 ? width() : (parentWidget() ? parentWidget()->width() : 0);
    // A stand-by width for measuring before any is known; resizeEvent discards these heights when
    // the real width differs.
    if (width_ <= 0) width_ = 600;

    // The part of the list in view, in this widget's coordinates.
    int top = 0;
    int bottom = kUnseenView;
    QScrollBar* bar = nullptr;
    if (view_ && bar_ && isVisible()) {
        top = -mapTo(view_, QPoint(0, 0)).y();
        bottom = top + view_->height();
        bar = bar_;
    }
    // Scrolled 300 pixels down in a view 600 high, top is 300, bottom 900 and ahead 600: rows
    // between -300 and 1500 are made.
    const int ahead = std::max(bottom - top, 200);

    // The first row in view stays where it is on screen, whatever the rows
    // above it turn out to measure.
    computeOffsets();
    const auto firstBelow = [this](int y) {
        // The first slot whose bottom lies below y.
        int lo = 0, hi = int(slots_.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            // The next offset includes the gap below this row, except after the last row, where it
            // is the total height.
            const int end = offsets_[mid + 1] - (mid + 1 < slots_.size() ? spacing_ : 0);
            if (end <= y) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    const int anchor = slots_.isEmpty() ? -1 : std::min(firstBelow(std::max(top, 0)), int(slots_.size()) - 1);
    const int anchorY = anchor >= 0 ? offsets_[anchor] : 0;

    bool madeAny = false;
    // Rows that turn out shorter than estimated bring further slots into reach, so making is
    // repeated. Without spacing, an estimate of 72 fills a reach of 900 with 13 rows; if they
    // measure 36 each they cover only 468, and the next round makes more. The limit of four bounds
    // the work of one pass.
    for (int round = 0; round < 4; ++round) {
        bool changed = false;
        for (Slot& slot : slots_) {
            if (!slot.row || slot.height >= 0) continue;
            slot.height = measure(slot.row);
            changed = true;
        }
        if (changed) computeOffsets();
        const int from = firstBelow(top - ahead);
        bool made = false;
        for (int i = from; i < slots_.size() && offsets_[i] < bottom + ahead; ++i) {
            Slot& slot = slots_[i];
            if (slot.row) continue;
            slot.row = makeRow(i);
            slot.row->installEventFilter(this);
            // The row gets its width before it is measured, as the hints of its parts may depend
            // on it.
            slot.row->setGeometry(0, offsets_[i], width_, std::max(slot.height, 1));
            slot.height = measure(slot.row);
            made = true;
        }
        if (!made) break;
        madeAny = true;
        computeOffsets();
    }

    // Rows far from the view go, except one that holds the keyboard focus.
    const int focused = rowContaining(QApplication::focusWidget());
    bool dropped = false;
    for (int i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (!slot.row || i == focused || i == pinned_) continue;
        // Rows go only at three times the distance within which they are made, so scrolling to and
        // fro does not keep making and dropping the same ones.
        if (offsets_[i + 1] < top - 3 * ahead || offsets_[i] > bottom + 3 * ahead) {
            drop(slot);
            dropped = true;
        }
    }

    place();
    if (sizeHint().height() != height()) updateGeometry();
    if (bar && anchor >= 0 && anchor < slots_.size() && offsets_[anchor] != anchorY)
        bar->setValue(bar->value() + offsets_[anchor] - anchorY);
    if (madeAny || dropped) orderFocusChain();
    inPass_ = false;
}

void LazyRowsBase::place() {
    for (int i = 0; i < slots_.size(); ++i) {
        QWidget* row = slots_.at(i).row;
        if (!row) continue;
        const QRect at(0, offsets_[i], width_, slots_.at(i).height);
        if (row->geometry() != at) row->setGeometry(at);
        // A child made after its parent was shown stays hidden until it is shown itself.
        if (row->isHidden()) row->show();
    }
}

void LazyRowsBase::orderFocusChain() {
    // The widget the keyboard reaches just before the list.
    QWidget* previous = nullptr;
    // The focus chain is a ring, so the walk backwards ends at this list at the latest; the list's
    // own rows are passed over.
    for (QWidget* w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
        if (w->isWindow()) break;
        if (isAncestorOf(w)) continue;
        if (w->focusPolicy() & Qt::TabFocus) {
            previous = w;
            break;
        }
    }
    for (const Slot& slot : std::as_const(slots_)) {
        if (!slot.row) continue;
        // The row and its parts in the order they were put in (the order they show).
        QList<QWidget*> parts;
        if (slot.row->focusPolicy() & Qt::TabFocus) parts << slot.row;
        for (QWidget* w : slot.row->findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::TabFocus) parts << w;
        for (QWidget* part : std::as_const(parts)) {
            if (previous) QWidget::setTabOrder(previous, part);
            previous = part;
        }
    }
}

QWidget* LazyRowsBase::revealRow(int index) {
    if (index < 0 || index >= slots_.size()) return nullptr;
    // Pinned before scrolling, so the passes that follow do not drop the row again.
    pinned_ = index;
    computeOffsets();
    if (auto* area = qobject_cast<QScrollArea*>(area_.data()); area && area->widget() && isVisible()) {
        const int y = mapTo(area->widget(), QPoint(0, offsets_[index])).y();
        const int h = offsets_[index + 1] - offsets_[index];
        // The margins around the centre cover the whole row: y 1000, h 88 and spacing 8 give
        // centre 1044 and margin 52, so 992 to 1096 is brought into view.
        area->ensureVisible(0, y + h / 2, 0, h / 2 + spacing_);
    }
    if (!slots_.at(index).row) {
        // Out of the view's reach (not shown): made where it lies.
        Slot& slot = slots_[index];
        slot.row = makeRow(index);
        slot.row->installEventFilter(this);
        slot.height = -1;
        inPass_ = false;
        layoutPass();
    }
    return slots_.at(index).row;
}

bool LazyRowsBase::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // A row asked for another size.
        for (Slot& slot : slots_)
            if (slot.row) slot.height = -1;
        schedule();
    }
    return QWidget::event(event);
}

bool LazyRowsBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        if (event->type() == QEvent::Resize) schedule();
    } else if (event->type() == QEvent::LayoutRequest) {
        // Here the request went to the row itself, so only its height is out of date.
        for (Slot& slot : slots_)
            if (slot.row == watched) slot.height = -1;
        schedule();
    }
    return QWidget::eventFilter(watched, event);
}

void LazyRowsBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the height changed, often because of the list's own size hint, so the measured heights
    // still hold.
    if (width() == width_) {
        schedule();
        return;
    }
    // Every height was measured at the old width.
    for (Slot& slot : slots_) slot.height = -1;
    layoutPass();
}

void LazyRowsBase::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Looked up at each show, when the parents are in place; a list moved into another scroll area
    // follows that one from then on.
    follow();
    layoutPass();
}
