/*
 * Covers a window with a child page that follows its size through an event filter, and reports its
 * end through `closed`, from close() or from the destructor.
 */
#include "ui/overlay_page.h"

#include "ui/theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

namespace ui {

OverlayPage::OverlayPage(QWidget* over) : QWidget(over->window()) {
    setFocusPolicy(Qt::StrongFocus);
    hide();
    parentWidget()->installEventFilter(this);
    onThemeChanged(this, [this] { update(); });
}

// closing() does not run on this path.
OverlayPage::~OverlayPage() {
    // Gone with its window: whoever waits for the page is released.
    if (!closed_) Q_EMIT closed();
}

void OverlayPage::open() {
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus();
}

void OverlayPage::close() {
    if (closed_) return;
    // Set before closing() and the signal, so that a nested close() returns at once and the
    // destructor does not emit again.
    closed_ = true;
    closing();
    hide();
    Q_EMIT closed();
    // Deferred, so handlers of `closed` can still use the page.
    deleteLater();
}

void OverlayPage::closeWith(QObject* owner) {
    connect(owner, &QObject::destroyed, this, [this] { close(); });
}

bool OverlayPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void OverlayPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OverlayPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), roleColor(Theme::of().colorScheme, ColorRole::surface));
}

}  // namespace ui
