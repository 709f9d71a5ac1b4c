#include "launcher/main_window.h"

#include <QCloseEvent>

namespace launcher {

using namespace Qt::StringLiterals;

QString MainWindow::frameKey() { return u"window_frame"_s; }

MainWindow::MainWindow(std::shared_ptr<QSettings> preferences, QWidget* parent)
    : QMainWindow(parent), preferences_(std::move(preferences)) {
    // The same title in every language.
    setWindowTitle(u"Veltrano"_s);
    setAccessibleName(u"Veltrano"_s);
    // Qt moves a kept frame that lies off every screen (a display that is
    // gone) back onto one. Without a usable kept frame the window opens at
    // its first size where the system places it.
    const QByteArray kept = preferences_ ? preferences_->value(frameKey()).toByteArray() : QByteArray();
    if (kept.isEmpty() || !restoreGeometry(kept)) resize(1280, 820);
}

void MainWindow::setContent(QWidget* content) {
    // The window was sized (kept frame or first size) before, so Qt keeps
    // its frame whatever size the content asks for; only a minimum size
    // larger than the frame would widen it.
    setCentralWidget(content);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Keeping the frame never stops the window from closing: a store that
    // cannot be written only loses the frame.
    if (preferences_) {
        preferences_->setValue(frameKey(), saveGeometry());
        preferences_->sync();
    }
    QMainWindow::closeEvent(event);
}

}  // namespace launcher
