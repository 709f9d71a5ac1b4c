#pragma once

#include "ui/buttons.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QHBoxLayout;
class QVBoxLayout;

namespace ui {

class Text;

// A modal dialog in the theme's dialog look: rounded panel with an outline,
// a title, a body and a row of actions at the end. Show it with open() and
// await `finished` (co_await qCoro(dialog, &QDialog::finished)); never exec()
// it inside a coroutine. Do not set WA_DeleteOnClose on a dialog whose
// `finished` is awaited: the awaiter is a queued call on the dialog, and
// done() queues the deletion first. Delete it after the await instead.
class AppDialog : public QDialog {
    Q_OBJECT
public:
    explicit AppDialog(QWidget* parent, const QString& title = {});

    void setTitle(const QString& title);
    QVBoxLayout* body() const { return body_; }
    // Adds a button to the action row that closes the dialog with `result`.
    QPushButton* addAction(ButtonVariant variant, const QString& text, int result);
    // Adds a button that does not close the dialog by itself.
    void addActionWidget(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Text* title_;
    QVBoxLayout* body_;
    QHBoxLayout* actions_;
};

struct ConfirmOptions {
    QString title;
    QString message;
    QString cancelLabel;   // the text button: answers no
    QString confirmLabel;  // the filled button: answers yes
    bool danger = false;   // the filled button in the error colour
};

// Asks a yes/no question. Only the filled button answers yes; the cancel
// button, Escape and closing the dialog answer no.
QCoro::Task<bool> confirm(QWidget* parent, ConfirmOptions options);

// Opens `dialog` (open(), never exec()) and waits for its result: the code
// it finished with, or QDialog::Rejected when it is destroyed first (its
// parent went away), so that no caller waits forever.
QCoro::Task<int> openAndWait(QDialog* dialog);

// Marks a filled button as destructive (error colour).
void setDanger(QPushButton* button, bool danger);

}  // namespace ui
