/*
 * Draws a sliding switch, a chip and a row of joined segments by hand on top of QAbstractButton,
 * which keeps the checked state and handles mouse and keyboard. Colours and fonts are read from
 * the current theme on each paint, so a theme change needs a repaint and, for the chip, a new
 * layout pass too. The chip and the segments measure themselves in sizeHint() with the same icon
 * size and gap that paintEvent() uses, so those numbers have to change together.
 */
#include "ui/controls.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ui {

// ----------------------------------------------------------------- Switch

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    // Without this the base class's nextCheckState() would do nothing, and a click would not turn
    // the switch.
    setCheckable(true);
    setFixedSize(52, 32);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    anim_.setDuration(150);
    anim_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pos_ = v.toReal();
        update();
    });
    onThemeChanged(this, [this] { update(); });
}

// Qt calls this when setChecked() is used from code: the thumb jumps to its end at once, and a
// slide still running is stopped so that it can't move the thumb again.
void Switch::checkStateSet() {
    anim_.stop();
    pos_ = isChecked() ? 1 : 0;
    update();
}

// A click comes through here. Qt holds checkStateSet() back while it handles a click, so pos_
// still has the thumb's old place and the slide can start from it. A second click in mid-slide,
// say at 0.6, turns back from 0.6 rather than from an end.
void Switch::nextCheckState() {
    QAbstractButton::nextCheckState();
    anim_.stop();
    anim_.setStartValue(pos_);
    anim_.setEndValue(isChecked() ? 1.0 : 0.0);
    anim_.start();
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = Theme::of();
    const auto& sw = t.switchTheme;
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    const bool on = isChecked();
    p.setOpacity(isEnabled() ? 1.0 : 0.38);
    p.setPen(on ? Qt::NoPen : QPen(sw.trackOutline, 2));
    p.setBrush(on ? sw.trackOn : sw.trackOff);
    // The off track's 2 px outline is centred on its edge, so the shape is drawn 1 px further in;
    // the outline then ends where the plain on track does.
    p.drawRoundedRect(track.adjusted(on ? 0 : 1, on ? 0 : 1, on ? 0 : -1, on ? 0 : -1), r, r);
    // Thumb: 20 across when off, 24 when on, sliding with pos_.
    const qreal d = 20 + 4 * pos_;
    const qreal left = track.left() + r;
    const qreal right = track.right() - r;
    // The track is 50 x 30 at (1, 1), so r is 15 and the centre runs from x = 16 to 36; at pos_
    // 0.5 it is at 26, with a thumb 22 across. The colours follow isChecked() and change at once,
    // without waiting for the slide.
    const QPointF c(left + (right - left) * pos_, track.center().y());
    p.setPen(on ? Qt::NoPen : QPen(withOpacity(t.colorScheme.onSurfaceVariant, 0.45), 1));
    p.setBrush(on ? sw.thumbOn : sw.thumbOff);
    p.drawEllipse(c, d / 2, d / 2);
    if (hasKeyboardFocus(this)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(t.colorScheme.primary, 0.5), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r + 0.5, r + 0.5);
    }
}

// ------------------------------------------------------------------- Chip

Chip::Chip(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A new theme can bring another label font, which changes the size hint as well as the look.
    onThemeChanged(this, [this] { updateGeometry(); update(); });
}

void Chip::setLeadingIcon(const QString& icon) { icon_ = icon; updateGeometry(); update(); }
void Chip::setShowCheckmark(bool show) { checkmark_ = show; updateGeometry(); update(); }
// The shape has no part in sizeHint(), so a repaint is enough.
void Chip::setShape(Shape shape) { shape_ = shape; update(); }
void Chip::setPadding(int horizontal, int vertical) { padH_ = horizontal; padV_ = vertical; updateGeometry(); update(); }
void Chip::setTextRole(TextRole role) { role_ = role; updateGeometry(); update(); }
// An empty function brings back the built-in colours, since colors() tests for one.
void Chip::setStyleFn(StyleFn fn) { style_ = std::move(fn); update(); }

TextStyle Chip::textStyle() const {
    const ThemeData& t = Theme::of();
    return role_ ? roleStyle(t.textTheme, *role_) : t.chip.labelStyle;
}

// The style function wins over everything, then comes the selected look, then the theme's chip
// settings. A selected chip gets one colour for both fill and border, so its outline doesn't show.
ChipColors Chip::colors() const {
    const ThemeData& t = Theme::of();
    const bool selected = isCheckable() && isChecked();
    if (style_) return style_(t, selected);
    if (selected)
        return {t.colorScheme.secondaryContainer, t.colorScheme.secondaryContainer, t.colorScheme.onSecondaryContainer};
    return {t.chip.background, t.chip.border.color, t.chip.labelStyle.color};
}

// With the default padding, a 40 x 16 label and a tick give a width of 40 + 24 + 24 = 88 and a
// height of max(16, 18) + 12 + 2 = 32; the last 2 is the outline above and below. Fractions are
// rounded up so that the label isn't cut.
QSize Chip::sizeHint() const {
    const QFontMetricsF fm(textStyle().font());
    const qreal iconSize = 18;
    qreal w = fm.horizontalAdvance(text()) + 2 * padH_;
    if (!icon_.isEmpty() || showsTick()) w += iconSize + 6;
    const qreal h = std::max<qreal>(fm.height(), (!icon_.isEmpty() || showsTick()) ? iconSize : 0) + 2 * padV_ + 2;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ChipColors c = colors();
    if (!isEnabled()) p.setOpacity(0.38);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = shape_ == Shape::capsule ? box.height() / 2 : Theme::of().chip.radius;
    // A style function can leave the border colour invalid to get a chip with no outline.
    p.setPen(c.border.isValid() ? QPen(c.border, 1) : Qt::NoPen);
    QColor fill = c.background;
    if (isDown()) fill = fill.darker(104);
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    if (hasKeyboardFocus(this)) {
        p.setPen(QPen(withOpacity(Theme::of().colorScheme.primary, 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    qreal x = padH_;
    // The tick takes the icon's place, so at most one symbol is drawn and sizeHint() counts its
    // width once.
    const QString lead = showsTick() ? QStringLiteral("check") : icon_;
    if (!lead.isEmpty()) {
        paintSymbol(p, QRectF(x, (height() - 18) / 2.0, 18, 18), lead, c.foreground, 18);
        x += 18 + 6;
    }
    const TextStyle ts = textStyle();
    p.setFont(ts.font());
    p.setPen(c.foreground);
    p.drawText(QRectF(x, 0, width() - x - padH_ + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               text());
}

// --------------------------------------------------------- SegmentedButton

namespace {

// One button of the row. It is told at construction whether it is first or last, as that decides
// which corners are round; a lone segment is both.
class SegmentButton final : public QAbstractButton {
public:
    SegmentButton(const SegmentedButton::Segment& segment, bool first, bool last, QWidget* parent)
        : QAbstractButton(parent), icon_(segment.icon), first_(first), last_(last) {
        setText(segment.label);
        setAccessibleName(segment.label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        onThemeChanged(this, [this] { update(); });
    }

    // The width depends on the checked state: a 60 px label needs 60 + 32 = 92, and 118 once a
    // tick or an icon adds 18 + 8.
    QSize sizeHint() const override {
        const QFontMetricsF fm(Theme::of().textTheme.labelLarge.font());
        qreal w = fm.horizontalAdvance(text()) + 32;
        if ((isChecked() && checkmark) || !icon_.isEmpty()) w += 18 + 8;
        return {int(std::ceil(w)), 40};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = Theme::of();
        const auto& sb = t.segmentedButton;
        if (!isEnabled()) p.setOpacity(0.38);
        const qreal r = sb.radius;
        // Inner right sides run to the widget's edge, so they meet the next segment without a gap;
        // the last one stays half a pixel in to keep its line whole.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, last_ ? -0.5 : 0, -0.5);
        QPainterPath path;
        // Rounded only at the outer ends of the row.
        path.moveTo(box.left() + (first_ ? r : 0), box.top());
        path.lineTo(box.right() - (last_ ? r : 0), box.top());
        // Angles count counter-clockwise from three o'clock, so 90 with a sweep of -90 leads
        // clockwise from the top edge into the right side. The four corners follow the same
        // pattern, each in a square of 2r.
        if (last_) path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(box.right(), box.bottom() - (last_ ? r : 0));
        if (last_) path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(box.left() + (first_ ? r : 0), box.bottom());
        if (first_) path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
        path.lineTo(box.left(), box.top() + (first_ ? r : 0));
        if (first_) path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
        path.closeSubpath();
        const bool on = isChecked();
        p.setPen(QPen(sb.border.color, sb.border.width));
        QColor fill = on ? sb.selectedBackground : sb.background;
        if (isDown()) fill = fill.darker(104);
        p.setBrush(fill);
        p.drawPath(path);
        const QColor fg = on ? sb.selectedForeground : sb.foreground;
        const TextStyle ts = t.textTheme.labelLarge;
        const QFontMetricsF fm(ts.font());
        const QString lead = on && checkmark ? QStringLiteral("check") : icon_;
        const qreal contentW = fm.horizontalAdvance(text()) + (lead.isEmpty() ? 0 : 18 + 8);
        // Symbol and label are centred as one block but never start left of 8. At width 120 with a
        // 60 px label and a tick, the block is 86 wide, the tick starts at 17 and the label at 43.
        qreal x = std::max<qreal>(8, (width() - contentW) / 2);
        if (!lead.isEmpty()) {
            paintSymbol(p, QRectF(x, (height() - 18) / 2.0, 18, 18), lead, fg, 18);
            x += 18 + 8;
        }
        p.setFont(ts.font());
        p.setPen(fg);
        p.drawText(QRectF(x, 0, width() - x - 4, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fm.elidedText(text(), Qt::ElideRight, width() - x - 4));
        if (hasKeyboardFocus(this)) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withOpacity(t.colorScheme.primary, 0.6), 1.5));
            p.drawRect(box.adjusted(2, 2, -2, -2));
        }
    }

public:
    bool checkmark = true;  // the selected segment shows a tick instead of its icon

private:
    QString icon_;
    bool first_;
    bool last_;
};

}  // namespace

SegmentedButton::SegmentedButton(const QList<Segment>& segments, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group_->setExclusive(true);
    for (int i = 0; i < segments.size(); ++i) {
        auto* b = new SegmentButton(segments[i], i == 0, i == segments.size() - 1, this);
        // The id is the index in the list, which is what selected() and selectionChanged() hand
        // out.
        group_->addButton(b, i);
        buttons_.append(b);
        row->addWidget(b);
    }
    // idClicked comes from clicks, so setSelected() doesn't emit selectionChanged. A click on the
    // segment already selected does emit it again.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { Q_EMIT selectionChanged(id); });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SegmentedButton::setShowCheckmark(bool show) {
    for (auto* b : buttons_) {
        // The cast holds because the constructor puts nothing but SegmentButton objects into
        // buttons_.
        static_cast<SegmentButton*>(b)->checkmark = show;
        b->updateGeometry();
        b->update();
    }
}

// Gives -1 while no segment is checked, as after construction.
int SegmentedButton::selected() const { return group_->checkedId(); }

// An index outside the row finds a null button and leaves the selection as it is. Otherwise the
// group unchecks the old segment, and all are measured again because the tick has moved.
void SegmentedButton::setSelected(int index) {
    if (auto* b = buttons_.value(index)) b->setChecked(true);
    for (auto* b : buttons_) b->updateGeometry();
}

}  // namespace ui
