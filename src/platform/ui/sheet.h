#pragma once

#include <QWidget>

class QVBoxLayout;

namespace ui {

// A modal bottom sheet: an overlay of the window with a scrim and a panel
// rising from the bottom edge (top corners rounded, drag handle). The panel
// is as tall as its content, at most 9/16 of the window, or up to the full
// height when made with fullHeight; it follows its content's height while
// open. Tapping the scrim, pressing Escape or
// dragging the handle down closes it with the result 0.
//
// Awaitable like a dialog: sheet->open(); co_await qCoro(sheet, &ModalSheet::finished);
// The sheet deletes itself after `finished`. It lies over the anchor's
// window but belongs to the anchor: when the anchor is destroyed, the sheet
// closes with 0.
class ModalSheet : public QWidget {
    Q_OBJECT
public:
    explicit ModalSheet(QWidget* anchor, bool fullHeight = false);

    // Where the sheet's content goes (insets 24 left and right, 0 top, 24 bottom).
    QVBoxLayout* contentLayout() const { return content_; }
    QWidget* panel() const { return panel_; }

    void open();
    void done(int result);
    void accept() { done(1); }
    void reject() { done(0); }
    int result() const { return result_; }
    bool isOpen() const { return open_; }

Q_SIGNALS:
    void finished(int result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void place();

    QWidget* panel_;
    QWidget* handle_;
    QVBoxLayout* content_;
    bool fullHeight_;
    bool open_ = false;
    bool finishedOnce_ = false;
    int result_ = 0;
    int dragStartY_ = -1;
    int dragOffset_ = 0;
};

}  // namespace ui
