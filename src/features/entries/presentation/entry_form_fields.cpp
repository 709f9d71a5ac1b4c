/*
 * Draws a pressable, single-line field that looks like a themed text input, with its text at the
 * left and an icon at the right. The size hint and the painting work from the same fixed measures,
 * so a changed padding or icon size has to be changed in both. The enter and leave handlers keep
 * the hover in a flag, while pressed, focused and disabled are asked of the button base class at
 * paint time.
 */
#include "features/entries/presentation/entry_form_fields.h"

#include "core/theme/app_theme.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace entry_form {

TapField::TapField(const QString& icon, QWidget* parent) : QAbstractButton(parent), icon_(icon) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ui::onThemeChanged(this, [this] {
        updateGeometry();
        update();
    });
}

QSize TapField::sizeHint() const {
    const ui::ThemeData& theme = ui::Theme::of();
    const QFontMetrics metrics(MonoTextStyle::mono(theme.textTheme).font());
    // Left inset 14, the text, gap 12, icon 20, right inset 12. At this width paintEvent() has 4
    // pixels more than the text needs, so nothing is elided.
    return {14 + metrics.horizontalAdvance(text()) + 12 + 20 + 12, std::max(48, metrics.height() + 28)};
}

QSize TapField::minimumSizeHint() const { return {96, sizeHint().height()}; }

void TapField::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TapField::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TapField::paintEvent(QPaintEvent*) {
    const ui::ThemeData& theme = ui::Theme::of();
    const auto& input = theme.inputDecoration;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::InputBorder& border = !isEnabled() ? input.disabledBorder : hasFocus() ? input.focusedBorder : input.enabledBorder;
    const qreal w = std::max<qreal>(border.side.width, 1);
    // The pen is centred on the path, so half its width comes off each side to keep the stroke
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    QPainterPath path;
    path.addRoundedRect(box, border.radius, border.radius);
    if (input.filled) p.fillPath(path, input.fillColor);
    if (hovered_ || isDown()) p.fillPath(path, ui::withOpacity(theme.colorScheme.onSurface, isDown() ? 0.08 : 0.04));
    if (border.side.color.isValid()) p.strokePath(path, QPen(border.side.color, border.side.width));

    const QRectF iconBox(width() - 12 - 20, (height() - 20) / 2.0, 20, 20);
    ui::paintSymbol(p, iconBox, icon_, theme.colorScheme.onSurfaceVariant, 20);
    const ui::TextStyle style = MonoTextStyle::mono(theme.textTheme);
    p.setFont(style.font());
    p.setPen(isEnabled() ? theme.colorScheme.onSurface : ui::withOpacity(theme.colorScheme.onSurface, 0.38));
    const QRectF textBox(14, 0, iconBox.left() - 14 - 8, height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

}  // namespace entry_form
