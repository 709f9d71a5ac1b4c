/*
 * Arranges items in wrapping rows. One routine, doLayout, does the wrapping both for measuring
 * (heightForWidth) and for placing (setGeometry), so the height promised for a width matches the
 * rows later set. The layout owns the items in its list, and takeAt hands that ownership to the
 * caller. Changes to the list made by insertWidget and takeAt invalidate the layout, so that Qt
 * asks for sizes again.
 */
#include "ui/flow_layout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace ui {

FlowLayout::FlowLayout(QWidget* parent, int spacing, int lineSpacing)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

namespace {
// The mark is a dynamic property on the widget; an unset one reads as false, and items without a
// widget do not fill a line.
bool fillsLine(const QLayoutItem* item) {
    return item->widget() && item->widget()->property("ui.fillsLine").toBool();
}
}  // namespace

void FlowLayout::setFillsLine(QWidget* widget, bool fills) {
    widget->setProperty("ui.fillsLine", fills);
    widget->updateGeometry();
}

// takeAt returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

// The index is clamped: with 3 items, 10 appends and -1 inserts at the front.
void FlowLayout::insertWidget(int index, QWidget* widget) {
    addChildWidget(widget);
    items_.insert(std::clamp(index, 0, int(items_.size())), new QWidgetItem(widget));
    invalidate();
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

// Takes the largest single minimum in each direction, not the height of the wrapped rows, which
// depends on the width.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One line of everything is the natural size.
    int width = 0;
    int height = 0;
    bool first = true;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (first ? 0 : spacing_);
        height = std::max(height, hint.height());
        first = false;
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

// Collects items into a line and flushes it when the next one does not fit. With width 100 and
// spacing 8, items 40, 40 and 30 wide need 40+8+40 = 88, then 126, so the third wraps.
int FlowLayout::doLayout(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int maxWidth = std::max(0, area.width());
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    QList<Placed> line;
    int y = area.y();
    int lineWidth = 0;
    int lineHeight = 0;
    bool any = false;

    // Placing waits until the line is complete, because centring needs the height of its tallest
    // item.
    auto flush = [&] {
        if (line.isEmpty()) return;
        if (apply) {
            int x = area.x();
            for (const Placed& p : line) {
                const int top = y + (lineHeight - p.size.height()) / 2;
                p.item->setGeometry(QRect(QPoint(x, top), p.size));
                x += p.size.width() + spacing_;
            }
        }
        y += lineHeight + lineSpacing_;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };

    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        any = true;
        QSize size = item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
        const bool fill = fillsLine(item);
        if (fill && maxWidth > 0) {
            // A minimum width wider than the line wins, so such an item sticks out. The height is
            // asked again for the new width.
            size.setWidth(std::max(item->minimumSize().width(), maxWidth));
            if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(size.width()));
            if (!line.isEmpty()) flush();
        } else if (size.width() > maxWidth && maxWidth > 0) {
            size.setWidth(std::max(item->minimumSize().width(), maxWidth));
            if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(size.width()));
        }
        const int needed = line.isEmpty() ? size.width() : lineWidth + spacing_ + size.width();
        if (!line.isEmpty() && needed > maxWidth) flush();
        lineWidth = line.isEmpty() ? size.width() : lineWidth + spacing_ + size.width();
        lineHeight = std::max(lineHeight, size.height());
        line.append({item, size});
        if (fill) flush();
    }
    flush();
    const QMargins m = contentsMargins();
    // Each flush adds a line spacing, so the last one is taken off: two lines of 20 with spacing 8
    // give 56 - 8 = 48. Without visible items y never moved, hence the 0.
    const int used = any ? y - lineSpacing_ - area.y() : 0;
    return used + m.top() + m.bottom();
}

}  // namespace ui
