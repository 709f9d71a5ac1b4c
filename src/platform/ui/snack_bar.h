#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;

namespace ui {

struct SnackBarAction {
    QString label;
    std::function<void()> onPressed;
};

// A floating message at the bottom of a window. It closes itself after its
// duration, when its action is pressed, or when another one is shown.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    QString message() const { return message_; }
    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend SnackBar* showSnackBar(QWidget*, const QString&, std::optional<SnackBarAction>, int);
    SnackBar(QWidget* window, const QString& message, std::optional<SnackBarAction> action, int durationMs);
    void place();

    QString message_;
    QTimer* timer_;
};

// Removes the snack bars shown in `anchor`'s window, then shows a new one
// there. Returns it (it deletes itself when dismissed).
SnackBar* showSnackBar(QWidget* anchor, const QString& message, std::optional<SnackBarAction> action = std::nullopt,
                       int durationMs = 4000);
// Removes every snack bar of `anchor`'s window.
void hideSnackBars(QWidget* anchor);
// The snack bars currently shown in `anchor`'s window (for tests).
QList<SnackBar*> snackBarsOf(QWidget* anchor);

}  // namespace ui
