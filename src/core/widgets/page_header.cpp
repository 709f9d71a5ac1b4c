/*
 * Paints a rounded icon button and lays out a page header whose shape depends on its width. The
 * header's constructor creates the buttons, the title block and the actions box once; arrange()
 * then puts those same widgets into one row or into a stack. A resize calls arrange() again when
 * pageHeaderIsOneRow() gives a different answer for the new width, so oneRow_ has to match what is
 * currently laid out. Callbacks and texts stay in options_ for the header's whole life.
 */
#include "core/widgets/page_header.h"

#include "core/theme/responsive.h"
#include "core/widgets/ink.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

SquareIconButton::SquareIconButton(const QString& icon, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), ink_(std::make_unique<InkRipple>(this)) {
    setFixedSize(44, 44);
    setToolTip(tooltip);
    // Without a tooltip the icon name is used, so that a screen reader still has something to
    // announce.
    setAccessibleName(tooltip.isEmpty() ? icon : tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ui::onThemeChanged(this, [this] { update(); });
}

SquareIconButton::~SquareIconButton() = default;

void SquareIconButton::mousePressEvent(QMouseEvent* event) {
    // The ripple starts where the pointer is. The base class call must stay, as it is what turns
    // press and release into clicked().
    if (event->button() == Qt::LeftButton) ink_->press(event->position());
    QAbstractButton::mousePressEvent(event);
}

void SquareIconButton::mouseReleaseEvent(QMouseEvent* event) {
    ink_->release();
    QAbstractButton::mouseReleaseEvent(event);
}

void SquareIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::ColorScheme& s = ui::Theme::of().colorScheme;
    QPainterPath path;
    // The border is centred on this path, so half a pixel of inset keeps a 1 px line inside the
    // widget: at 44 wide the path runs from 0.5 to 43.5 and the line covers 0 to 44.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(s.surfaceContainerLowest);
    p.drawPath(path);
    p.save();
    // The clip keeps the ink inside the rounded corners. It is dropped again before the border is
    // drawn, or the outer half of the line would be cut off.
    p.setClipPath(path);
    ink_->paint(p, rect(), underMouse() && isEnabled());
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ui::hasKeyboardFocus(this) ? ui::withOpacity(s.primary, 0.6) : s.outline, ui::hasKeyboardFocus(this) ? 1.5 : 1));
    p.drawPath(path);
    ui::paintSymbol(p, rect(), icon_, isEnabled() ? s.onSurface : ui::withOpacity(s.onSurface, 0.38), 19);
}

PageHeader::PageHeader(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    if (options_.onBack) {
        back_ = new SquareIconButton(QStringLiteral("arrow_back"), options_.backTooltip, this);
        connect(back_, &QAbstractButton::clicked, this, [this] {
            // Runs a copy, because going back may destroy this header and options_ with it while
            // the function is still executing.
            auto back = options_.onBack;
            back();
        });
    }
    if (options_.onClose) {
        close_ = ui::makeIconButton(QStringLiteral("close"), {}, this);
        close_->setAccessibleName(QStringLiteral("close"));
        connect(close_, &QToolButton::clicked, this, [this] {
            auto close = options_.onClose;
            close();
        });
    }
    titleBlock_ = new QWidget(this);
    auto* block = new QVBoxLayout(titleBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    if (options_.title) block->addWidget(options_.title);
    if (options_.subtitle) {
        block->addSpacing(3);
        block->addWidget(options_.subtitle);
    }
    titleBlock_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes the header the owner. Title and subtitle get their parent from the block layout
    // instead.
    if (options_.leading) options_.leading->setParent(this);
    if (!options_.actions.isEmpty()) {
        actionsBox_ = new QWidget(this);
        auto* flow = new ui::FlowLayout(actionsBox_, 8, 8);
        for (QWidget* action : options_.actions) flow->addWidget(action);
        actionsBox_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // The width is not settled yet, so the header starts as one row; the first resize event
    // corrects this if needed.
    arrange(true);
}

void PageHeader::setBackTooltip(const QString& tooltip) {
    options_.backTooltip = tooltip;
    // There is no back button without onBack. The fallback name matches the one SquareIconButton
    // gives itself for an empty tooltip.
    if (back_) {
        back_->setToolTip(tooltip);
        back_->setAccessibleName(tooltip.isEmpty() ? QStringLiteral("arrow_back") : tooltip);
    }
}

void PageHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool oneRow = pageHeaderIsOneRow(double(width()));
    if (oneRow != oneRow_) arrange(oneRow);
}

void PageHeader::arrange(bool oneRow) {
    oneRow_ = oneRow;
    // The widget keeps one layout for its whole life: Qt still uses a widget's layout after
    // delivering the resize event in which this runs, so only the layout's content is replaced.
    auto* root = qobject_cast<QVBoxLayout*>(layout());
    // Only the first call, from the constructor, finds no layout.
    if (!root) {
        root = new QVBoxLayout(this);
        root->setContentsMargins(0, 0, 0, 0);
        root->setSpacing(0);
    }
    // takeAt() hands over ownership of the item, so it is deleted here. Emptying goes one level
    // deep, which is as deep as the rows built below are nested.
    while (QLayoutItem* item = root->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            while (QLayoutItem* innerItem = inner->takeAt(0)) delete innerItem;
        }
        delete item;  // the widgets stay children of the header
    }
    if (oneRow) {
        auto* row = new QHBoxLayout();
        row->setSpacing(0);
        if (back_) {
            row->addWidget(back_, 0, Qt::AlignVCenter);
            row->addSpacing(12);
        }
        if (options_.leading) {
            row->addWidget(options_.leading, 0, Qt::AlignVCenter);
            row->addSpacing(12);
        }
        // The stretch of 1 gives the title block the spare width and so pushes the actions and the
        // close button to the right edge.
        row->addWidget(titleBlock_, 1, Qt::AlignVCenter);
        if (actionsBox_) row->addWidget(actionsBox_, 0, Qt::AlignVCenter);
        if (close_) {
            row->addSpacing(8);
            row->addWidget(close_, 0, Qt::AlignVCenter);
        }
        root->addLayout(row);
        return;
    }
    // The upper row is built only if it has something to hold; the spacing of 8 above the title is
    // added either way.
    if (back_ || close_ || options_.leading) {
        auto* top = new QHBoxLayout();
        top->setSpacing(0);
        if (back_) top->addWidget(back_, 0, Qt::AlignVCenter);
        if (options_.leading) {
            if (back_) top->addSpacing(8);
            top->addWidget(options_.leading, 0, Qt::AlignVCenter);
        }
        // Keeps back and leading at the left and close at the right, also when one side is empty.
        top->addStretch(1);
        if (close_) top->addWidget(close_, 0, Qt::AlignVCenter);
        root->addLayout(top);
    }
    root->addSpacing(8);
    root->addWidget(titleBlock_);
    if (actionsBox_) {
        root->addSpacing(12);
        root->addWidget(actionsBox_);
    }
}
