/*
 * Paints a filled circle with a centred symbol and tints it while hovered or pressed; clicking
 * itself is left to QAbstractButton.
 */
#include "features/entries/presentation/tonal_icon_button.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>

TonalIconButton::TonalIconButton(const QString& icon, int iconSize, int diameter, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), iconSize_(iconSize), diameter_(diameter) {
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, and Tab skips the button.
    setFocusPolicy(Qt::NoFocus);
    ui::onThemeChanged(this, [this] { update(); });
}

void TonalIconButton::paintEvent(QPaintEvent*) {
    const ui::ColorScheme& scheme = ui::Theme::of().colorScheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.secondaryContainer);
    // Half a pixel of inset keeps the smoothed edge inside the widget: a diameter of 32 paints
    // from 0.5 to 31.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawEllipse(box);
    if (isDown() || hovered_) {
        // Pressed takes precedence over hovered.
        painter.setBrush(ui::withOpacity(scheme.onSecondaryContainer, isDown() ? 0.12 : 0.08));
        painter.drawEllipse(box);
    }
    ui::paintSymbol(painter, rect(), icon_, scheme.onSecondaryContainer, iconSize_);
}

void TonalIconButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TonalIconButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
