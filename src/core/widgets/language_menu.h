#pragma once

#include "state/container.h"

#include <QAbstractButton>

class QMenu;

// A compact menu that switches the app's language: its face shows the
// current language code ("DE", "SQ", "EN"); the menu lists "Deutsch",
// "Shqip", "English" with a tick at the current one.
class LanguageMenu : public QAbstractButton {
    Q_OBJECT
public:
    explicit LanguageMenu(state::ProviderContainer& container, QWidget* parent = nullptr);

    QString code() const { return code_; }
    QMenu* menu() const { return menu_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();

    state::Watcher watcher_;
    QMenu* menu_;
    QString code_;
};
