#pragma once

#include <QWidget>

namespace ui {

// A page over the whole of a window (a preview, a sheet of one row, an
// editor of one photo): a child of the window that covers it on the surface
// colour and follows its size. open() shows it above everything else and
// gives it the focus; Escape dismisses it.
//
// close() hides the page, emits `closed` once and deletes it later. A page
// destroyed another way (with its window) emits `closed` as it goes, so that
// whoever waits for it is released:
//     page->open(); co_await qCoro(page, &ui::OverlayPage::closed);
class OverlayPage : public QWidget {
    Q_OBJECT
public:
    // Covers the window of `over`; hidden until open().
    explicit OverlayPage(QWidget* over);
    ~OverlayPage() override;

    void open();
    void close();
    bool isClosed() const { return closed_; }
    // Closes the page when `owner` goes (the screen that opened it).
    void closeWith(QObject* owner);

Q_SIGNALS:
    void closed();

protected:
    // Runs once at the start of close(), before the page hides.
    virtual void closing() {}
    // What Escape does: close() unless the page says otherwise.
    virtual void dismiss() { close(); }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool closed_ = false;
};

}  // namespace ui
