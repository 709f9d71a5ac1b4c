/*
 * Shows one floating message at a time at the bottom of a window. showSnackBar dismisses the bars
 * already in the anchor's window, then creates, places and shows a new child of that window.
 * Timeout, action button and replacement all end in dismiss(), which marks the bar with the
 * dynamic property "dismissed" and defers its deletion. snackBarsOf reads that mark to leave out
 * bars that are closed but not yet destroyed.
 */
#include "ui/snack_bar.h"

#include "ui/buttons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace ui {

SnackBar::SnackBar(QWidget* window, const QString& message, std::optional<SnackBarAction> action, int durationMs)
    : QWidget(window), message_(message), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("ui.snackBar"));
    setAttribute(Qt::WA_StyledBackground, false);
    setAccessibleName(message);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(8);
    auto* text = new Text(message, TextRole::bodyMedium, this);
    text->setWordWrap(true);
    text->setMinimumHeight(36);
    // The label holds copies of the theme's values, so they are set again on every theme change.
    auto restyle = [text] {
        const auto& sb = Theme::of().snackBar;
        text->setColor(sb.textStyle.color);
        text->setSizeOverride(sb.textStyle.size);
        text->setWeightOverride(sb.textStyle.weight);
    };
    restyle();
    onThemeChanged(text, restyle);
    row->addWidget(text, 1);
    if (action) {
        auto* button = makeButton(ButtonVariant::text, action->label, {}, 18, this);
        auto apply = [button] {
            const ColorScheme& s = Theme::of().colorScheme;
            const QColor fg = s.brightness == Brightness::light ? QColor::fromRgba(0xFF9DB6F8) : s.primary;
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; min-height: 20px; padding: 8px 12px; }")
                                      .arg(cssColor(fg)));
        };
        apply();
        onThemeChanged(button, apply);
        // The callback runs before dismiss(). If it shows another snack bar, this one is dismissed
        // already and the second call returns at the mark; deferred deletion keeps the object
        // alive until then.
        connect(button, &QPushButton::clicked, this, [this, fn = action->onPressed] {
            if (fn) fn();
            dismiss();
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
    } else {
        row->setContentsMargins(16, 6, 16, 6);
    }
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &SnackBar::dismiss);
    // With a duration of zero or less the timer never starts, and the bar stays until it is
    // dismissed some other way.
    if (durationMs > 0) timer_->start(durationMs);
    // A child gets no event when its parent is resized, so the window is watched to keep the bar
    // at the bottom.
    window->installEventFilter(this);
    onThemeChanged(this, [this] { update(); });
}

void SnackBar::dismiss() {
    if (property("dismissed").toBool()) return;
    setProperty("dismissed", true);
    timer_->stop();
    hide();
    Q_EMIT dismissed();
    deleteLater();
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void SnackBar::place() {
    QWidget* window = parentWidget();
    const int margin = 16;
    // A window 400 wide gives 400 - 32 = 368; one 1000 wide gives the cap of 560, centred at x =
    // 220.
    const int width = std::min(560, std::max(0, window->width() - 2 * margin));
    // The minimum of 48 is the text's 36 plus the row's margins of 6 above and below. A longer
    // message wraps and makes the bar taller.
    const int height = std::max(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    setGeometry((window->width() - width) / 2, window->height() - margin - height, width, height);
    raise();
}

void SnackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& sb = Theme::of().snackBar;
    p.setPen(Qt::NoPen);
    p.setBrush(sb.background);
    p.drawRoundedRect(QRectF(rect()), sb.radius, sb.radius);
}

QList<SnackBar*> snackBarsOf(QWidget* anchor) {
    QList<SnackBar*> result;
    if (!anchor) return result;
    for (auto* bar : anchor->window()->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly))
        if (!bar->property("dismissed").toBool()) result.append(bar);
    return result;
}

void hideSnackBars(QWidget* anchor) {
    for (auto* bar : snackBarsOf(anchor)) bar->dismiss();
}

SnackBar* showSnackBar(QWidget* anchor, const QString& message, std::optional<SnackBarAction> action,
                       int durationMs) {
    if (!anchor) return nullptr;
    hideSnackBars(anchor);
    auto* bar = new SnackBar(anchor->window(), message, std::move(action), durationMs);
    bar->place();
    bar->show();
    bar->raise();
    return bar;
}

}  // namespace ui
