/*
 * Lays a progress ring over the spot where a button paints its icon. The ring is a child of the
 * button but in no layout, so place() computes its position, and an event filter on the button
 * repeats that whenever the button is resized or shown.
 */
#include "core/widgets/button_busy_ring.h"

#include "ui/buttons.h"
#include "ui/progress.h"
#include "ui/theme.h"

#include <QEvent>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

ButtonBusyRing::ButtonBusyRing(QPushButton* button, int diameter)
    : QObject(button), button_(button), diameter_(diameter) {
    ring_ = new ui::CircularProgress(diameter, 2, button);
    ring_->setColorRole(ui::ColorRole::onSurfaceVariant);
    ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ring_->hide();
    button->installEventFilter(this);
}

void ButtonBusyRing::setSpinning(bool on, const QString& icon, int iconSize) {
    // A blank icon keeps the icon's room for the ring.
    ui::setButtonIcon(button_, on ? u" "_s : icon, iconSize);
    ring_->setVisible(on);
    place();
}

// Reads the ring's own hidden flag, since isVisible would be false while the button's window is
// not shown.
bool ButtonBusyRing::isSpinning() const { return !ring_->isHidden(); }

bool ButtonBusyRing::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) place();
    return false;
}

void ButtonBusyRing::place() {
    const int icon = button_->iconSize().width();
    const int textWidth = button_->fontMetrics().horizontalAdvance(button_->text());
    // Rebuilds the centred icon, gap and text. With a button 120 wide, an icon of 18, text of 50
    // and a ring of 16, content is 72 and x is 24 + 1 = 25.
    const int content = icon + 4 + textWidth;
    const int x = std::max(0, (button_->width() - content) / 2) + (icon - diameter_) / 2;
    ring_->move(x, (button_->height() - diameter_) / 2);
}
