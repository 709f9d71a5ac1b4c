/*
 * Provides the themed dialog frame that other dialogs fill, a yes/no question built on it, and the
 * wait that turns a dialog's end into a coroutine result. Content goes into body(), buttons are
 * added with addAction(), and a button's number travels through done() and the finished signal to
 * whoever awaits openAndWait(). Closing does not delete a dialog; the caller does that after the
 * wait.
 */
#include "ui/dialog.h"

#include "ui/text.h"
#include "ui/theme.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QFuture>
#include <QPromise>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace ui {

AppDialog::AppDialog(QWidget* parent, const QString& title) : QDialog(parent) {
    // No system frame and a see-through window, so that the corners outside the rounded box in
    // paintEvent() stay clear.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    markSurface(this);
    setWindowTitle(title);
    setMinimumWidth(320);
    setMaximumWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    title_ = new Text(title, TextRole::titleLarge, this);
    title_->setWordWrap(true);
    // A hidden label takes no room in the layout, so a dialog without a title has no gap at the
    // top.
    title_->setVisible(!title.isEmpty());
    column->addWidget(title_);
    body_ = new QVBoxLayout();
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(12);
    column->addLayout(body_, 1);
    actions_ = new QHBoxLayout();
    actions_->setContentsMargins(0, 8, 0, 0);
    actions_->setSpacing(8);
    // The stretch comes first and pushes the buttons, in the order they are added, to the right.
    actions_->addStretch(1);
    column->addLayout(actions_);
    onThemeChanged(this, [this] { update(); });
}

void AppDialog::setTitle(const QString& title) {
    setWindowTitle(title);
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
}

QPushButton* AppDialog::addAction(ButtonVariant variant, const QString& text, int result) {
    auto* button = makeButton(variant, text, {}, 18, this);
    // Otherwise QDialog could pick this button as its default, and Enter would press it.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    actions_->addWidget(button);
    return button;
}

// The widget isn't tied to done(), so it closes the dialog only if the caller connects it.
void AppDialog::addActionWidget(QWidget* widget) { actions_->addWidget(widget); }

void AppDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = Theme::of();
    p.setPen(QPen(t.dialog.border.color, t.dialog.border.width));
    p.setBrush(t.dialog.background);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.dialog.radius, t.dialog.radius);
}

// Style sheet rules that depend on a property are matched when a widget is polished, so a change
// of tone shows only after polishing again.
void setDanger(QPushButton* button, bool danger) {
    button->setProperty("tone", danger ? QByteArray("danger") : QByteArray());
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// A dialog destroyed before an answer counts as a no, since openAndWait() then gives Rejected.
QCoro::Task<bool> confirm(QWidget* parent, ConfirmOptions options) {
    QPointer<AppDialog> dialog = new AppDialog(parent, options.title);
    auto* message = new Text(options.message, TextRole::bodyMedium, dialog);
    message->setColorRole(ColorRole::onSurfaceVariant);
    message->setWordWrap(true);
    message->setVisible(!options.message.isEmpty());
    dialog->body()->addWidget(message);
    dialog->addAction(ButtonVariant::text, options.cancelLabel, QDialog::Rejected);
    QPushButton* yes = dialog->addAction(ButtonVariant::filled, options.confirmLabel, QDialog::Accepted);
    if (options.danger) setDanger(yes, true);
    yes->setDefault(false);
    auto wait = openAndWait(dialog.data());
    const int result = co_await std::move(wait);
    if (dialog) dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

QCoro::Task<int> openAndWait(QDialog* dialog) {
    // The answer comes through a future rather than a signal of the dialog,
    // so that the wait also ends when the dialog is destroyed unfinished.
    struct Answer {
        QPromise<int> promise;
        bool given = false;
        void settle(int result) {
            // The first answer wins. After a confirm, finished settles with 1; when the dialog is
            // deleted later, destroyed calls this again and returns here, as a promise can finish
            // only once.
            if (std::exchange(given, true)) return;
            promise.addResult(result);
            promise.finish();
        }
    };
    // Shared by both connections and this coroutine, so it outlives the dialog.
    auto answer = std::make_shared<Answer>();
    QFuture<int> answered = answer->promise.future();
    answer->promise.start();
    QObject::connect(dialog, &QDialog::finished, [answer](int result) { answer->settle(result); });
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer->settle(QDialog::Rejected); });
    // Opened only after both signals are connected, so no answer can be missed. From here on the
    // dialog may vanish, and the code below doesn't touch it.
    dialog->open();
    const int result = co_await answered;
    co_return result;
}

}  // namespace ui
