#pragma once

#include <QObject>
#include <QString>

class QPushButton;
namespace ui {
class CircularProgress;
}

// A small progress ring drawn where a push button shows its icon, for as long
// as the button's work runs. While it spins the button shows a blank icon of
// the same size, so its text stays where it was; when it stops the button gets
// back the icon it is told.
class ButtonBusyRing final : public QObject {
    Q_OBJECT
public:
    ButtonBusyRing(QPushButton* button, int diameter);

    // Shows or hides the ring; `icon` (of `iconSize`) is the button's icon
    // when the ring stops.
    void setSpinning(bool on, const QString& icon, int iconSize);
    bool isSpinning() const;
    ui::CircularProgress* ring() const { return ring_; }
    // Puts the ring in front of the button's text again (after a new text).
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    QPushButton* button_;
    ui::CircularProgress* ring_;
    int diameter_;
};
