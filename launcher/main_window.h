#pragma once

#include <QMainWindow>
#include <QSettings>

#include <memory>

namespace launcher {

// The app's one main window. It opens with the frame (size and position)
// it had when it was last closed, kept in the preference store, and keeps
// that frame when the root view is put in.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // The preference key of the kept frame.
    static QString frameKey();

    explicit MainWindow(std::shared_ptr<QSettings> preferences, QWidget* parent = nullptr);

    // Makes `content` (the root view) the window's content; the window keeps
    // the frame it had before.
    void setContent(QWidget* content);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<QSettings> preferences_;
};

}  // namespace launcher
