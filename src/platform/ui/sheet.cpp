/*
 * Shows a panel at the bottom of a window, over a dimmed layer that covers the rest. The sheet is
 * a child of the window and filters the events of three widgets: the window for resizing, the
 * panel for layout changes and the handle for dragging. These lead to place(), which computes the
 * geometry afresh from the window, the content and the drag offset. The sheet ends through done(),
 * which reports one result and schedules the deletion.
 */
#include "ui/sheet.h"

#include "ui/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace ui {
namespace {

class SheetPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = Theme::of();
        const qreal r = t.bottomSheet.topRadius;
        const QRectF box = QRectF(rect()).adjusted(0, 0, 0, r);  // bottom corners square: push them out
        QPainterPath path;
        path.addRoundedRect(box, r, r);
        p.setPen(Qt::NoPen);
        p.setBrush(t.bottomSheet.background);
        p.drawPath(path);
        p.setPen(QPen(t.colorScheme.outline, 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel down puts the one pixel wide top line on a pixel row instead of across two.
        p.drawPath(path.translated(0, 0.5));
    }
};

// Only draws the grip and sets the cursor; ModalSheet::eventFilter does the dragging.
class DragHandle final : public QWidget {
public:
    explicit DragHandle(QWidget* parent) : QWidget(parent) {
        setFixedHeight(36);
        setCursor(Qt::OpenHandCursor);
        setAccessibleName(QStringLiteral("drag handle"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Theme::of().colorScheme.onSurfaceVariant, 0.4));
        // 16 above, 4 for the bar and 16 below make up the fixed height of 36.
        p.drawRoundedRect(QRectF((width() - 32) / 2.0, 16, 32, 4), 2, 2);
    }
};

}  // namespace

ModalSheet::ModalSheet(QWidget* anchor, bool fullHeight)
    : QWidget(anchor->window()), panel_(new SheetPanel(this)), fullHeight_(fullHeight) {
    setObjectName(QStringLiteral("ui.modalSheet"));
    markSurface(panel_);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    handle_ = new DragHandle(panel_);
    handle_->installEventFilter(this);
    // Read once here, so a later theme change does not show or hide the handle.
    handle_->setVisible(Theme::of().bottomSheet.showDragHandle);
    column->addWidget(handle_);
    content_ = new QVBoxLayout();
    content_->setContentsMargins(24, 0, 24, 24);
    content_->setSpacing(12);
    column->addLayout(content_, 1);
    parentWidget()->installEventFilter(this);
    // The sheet belongs to the screen that opened it: when that screen goes
    // (the route changed under it) the sheet goes too, closed with 0.
    if (anchor != parentWidget())
        connect(anchor, &QObject::destroyed, this, [this] { done(0); }, Qt::QueuedConnection);
    // The panel follows its content: a sheet whose content grows or shrinks
    // while it is open takes its new height.
    panel_->installEventFilter(this);
    onThemeChanged(this, [this] { update(); panel_->update(); });
}

void ModalSheet::open() {
    open_ = true;
    place();
    show();
    raise();
    // Either way the focus ends up within the sheet, so an Escape that the focused child ignores
    // reaches keyPressEvent.
    if (QWidget* first = panel_->nextInFocusChain(); first && panel_->isAncestorOf(first)) first->setFocus();
    else setFocus();
}

void ModalSheet::done(int result) {
    // The first result wins; later calls do nothing, even from a handler of `finished`.
    if (finishedOnce_) return;
    finishedOnce_ = true;
    open_ = false;
    result_ = result;
    hide();
    // A handler of `finished` may delete the sheet, so the pointer is checked before members are
    // used again.
    QPointer<ModalSheet> self(this);
    Q_EMIT finished(result);
    if (self) deleteLater();
}

// In a window of 1000 by 800 the panel is 640 wide at x = 180 and at most 450 high. Content 300
// high puts it at y = 500, and a drag offset of 60 moves it down to 560.
void ModalSheet::place() {
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    const int width = std::min(640, window->width());
    const int maxHeight = fullHeight_ ? window->height() : window->height() * 9 / 16;
    // Wrapping content has a height that depends on the width, so it is asked for the width the
    // panel will get.
    int height = panel_->layout()->hasHeightForWidth() ? panel_->layout()->heightForWidth(width)
                                                         : panel_->sizeHint().height();
    // std::clamp needs a lower bound that is not above the upper one. In a window 160 high the
    // limit is 90, so the lower bound drops from 120 to 90.
    height = std::clamp(height, std::min(120, maxHeight), maxHeight);
    panel_->setGeometry((window->width() - width) / 2, window->height() - height + dragOffset_, width, height);
}

bool ModalSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && open_) place();
    if (watched == panel_ && event->type() == QEvent::LayoutRequest && open_) {
        const bool handled = QWidget::eventFilter(watched, event);
        // Placed once the layout has settled, and never while the user drags the sheet.
        QPointer<ModalSheet> self(this);
        QMetaObject::invokeMethod(
            this, [self] {
                if (self && self->open_ && self->dragStartY_ < 0) self->place();
            },
            Qt::QueuedConnection);
        return handled;
    }
    if (watched == handle_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Global coordinates, because the handle moves along with the panel and local ones
            // would shift under the pointer.
            dragStartY_ = int(e->globalPosition().y());
            dragOffset_ = 0;
            return true;
        }
        case QEvent::MouseMove:
            if (dragStartY_ >= 0) {
                auto* e = static_cast<QMouseEvent*>(event);
                // Dragging upwards counts as zero, so the panel does not rise above its resting
                // place.
                dragOffset_ = std::max(0, int(e->globalPosition().y()) - dragStartY_);
                place();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (dragStartY_ >= 0) {
                // A panel 300 high closes from an offset of 101; at 100 it goes back.
                const bool close = dragOffset_ > panel_->height() / 3;
                dragStartY_ = -1;
                // Cleared before place(), which would otherwise leave the panel at the dragged
                // position.
                dragOffset_ = 0;
                if (close) reject();
                else place();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ModalSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), withOpacity(Theme::of().colorScheme.scrim, 0.32));
}

void ModalSheet::mousePressEvent(QMouseEvent* event) {
    // Presses that the panel's children ignore arrive here too, so the position decides whether it
    // was outside.
    if (!panel_->geometry().contains(event->position().toPoint())) reject();
}

void ModalSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true in each case tells Qt that the move is handled, so it does not look for a widget
// outside the sheet. The order is that of findChildren, not of Qt's tab chain.
bool ModalSheet::focusNextPrevChild(bool next) {
    // Keeps Tab inside the sheet.
    QList<QWidget*> focusable;
    for (QWidget* w : panel_->findChildren<QWidget*>())
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) focusable.append(w);
    if (focusable.isEmpty()) return true;
    int index = int(focusable.indexOf(QApplication::focusWidget()));
    // Focus outside the list goes to the first entry. Adding the size keeps the remainder from
    // being negative: with 3 widgets, going back from 0 gives (0 - 1 + 3) % 3 = 2, and forward
    // from 2 gives 0.
    index = index < 0 ? 0 : (index + (next ? 1 : -1) + int(focusable.size())) % int(focusable.size());
    focusable[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace ui
