/*
 * Provides the frames a page sits in and the scroll area it scrolls with. PageFrame centres its
 * content up to a maximum width and picks its insets by whether the layout is compact, following
 * its own and its window's size changes; PageBody and ModulePanel build on it with their own
 * widths and bottom insets. One application-wide event filter, installed with the first scroll
 * area, redirects wheel events.
 */
#include "core/widgets/page_frame.h"

#include "core/theme/responsive.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Drop-downs and spin boxes inside a scrolling page take the wheel only
// while they have the focus; otherwise the wheel scrolls the page (and
// never turns "Tag im Monat" from 1. to 10. on its way down).
class WheelScrollsThePage : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sits on the application and sees the events of all kinds of objects, so the
        // cheap test of the type comes first.
        if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!qobject_cast<QComboBox*>(widget) && !qobject_cast<QAbstractSpinBox*>(widget)) return false;
        if (widget->hasFocus()) return false;
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                // The nearest scroll area gets the event in place of the box. The viewport is
                // neither a combo box nor a spin box, so the filter lets the resent event pass and
                // does not recurse. With no scroll area above, the box keeps the wheel.
                QCoreApplication::sendEvent(area->viewport(), event);
                return true;
            }
        }
        return false;
    }
};

}  // namespace

QScrollArea* makeVerticalScroll(QWidget* parent) {
    // The filter is a child of the application object and dies with it; the QPointer then turns
    // null, so a later application object gets a new filter.
    static QPointer<WheelScrollsThePage> guard;
    if (!guard && QCoreApplication::instance()) {
        guard = new WheelScrollsThePage(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(guard);
    }
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

PageFrame::PageFrame(QWidget* child, int maxWidth, int wideBottomInset, QWidget* parent)
    : QWidget(parent), frame_(new QWidget(this)), maxWidth_(maxWidth), wideBottom_(wideBottomInset) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The frame has the only stretch factor and takes the width up to its maximum; the two spacers
    // split the rest. At 1600 px with a maximum of 1320, each side gets 140.
    row->addStretch(0);
    row->addWidget(frame_, 1);
    row->addStretch(0);
    frame_->setMaximumWidth(maxWidth);
    frame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    inner_ = new QVBoxLayout(frame_);
    inner_->setSpacing(0);
    if (child) inner_->addWidget(child);
    updateInsets();
}

QMargins PageFrame::insets() const { return inner_->contentsMargins(); }

void PageFrame::updateInsets() {
    const bool compact = ResponsiveContext::isCompact(this);
    inner_->setContentsMargins(compact ? QMargins(16, 16, 16, 0) : QMargins(24, 16, 24, wideBottom_));
}

bool PageFrame::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::Resize:
        // Reparenting can move the frame to another window, so the filter moves along with it. A
        // frame that is its own window needs none, as its resizes already arrive here.
        if (window() != watchedWindow_) {
            if (watchedWindow_) watchedWindow_->removeEventFilter(this);
            watchedWindow_ = window();
            if (watchedWindow_ != this) watchedWindow_->installEventFilter(this);
        }
        updateInsets();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool PageFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) updateInsets();
    // The resize is observed, not consumed, so the window still handles it.
    return QWidget::eventFilter(watched, event);
}

PageBody::PageBody(QWidget* child, QWidget* parent)
    : PageFrame(child, int(Breakpoints::pageBodyMaxWidth), 32, parent) {}

ModulePanel::ModulePanel(Options options, QWidget* parent)
    : QWidget(parent), frame_(new PageFrame(options.body, options.maxWidth > 0 ? options.maxWidth : 1320, 16, this)),
      fab_(options.floatingActionButton) {
    ui::markSurface(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame_);
    if (fab_) {
        // The button stays out of the layout, so it floats over the page and placeFab has to
        // position it.
        fab_->setParent(this);
        fab_->raise();
    }
    ui::onThemeChanged(this, [this] { update(); });
}

void ModulePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFab();
}

void ModulePanel::placeFab() {
    if (!fab_) return;
    const QSize size = fab_->sizeHint().expandedTo(fab_->minimumSize());
    // Keeps 16 px to the right and bottom edges: in an 800 by 600 panel, a 56 by 56 button goes to
    // x 728, y 528.
    fab_->setGeometry(width() - 16 - size.width(), height() - 16 - size.height(), size.width(), size.height());
    fab_->raise();
}

void ModulePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::Theme::of().scaffoldBackground);
}
