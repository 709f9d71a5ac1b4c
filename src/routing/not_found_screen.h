#pragma once

#include "state/container.h"

#include <QWidget>

namespace ui {
class Text;
}
class QPushButton;

// The page for a location that matches no route, with a way back home.
class NotFoundScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotFoundScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    state::Watcher watcher_;
    ui::Text* message_;
    QPushButton* home_;
};
