#pragma once

#include "state/container.h"

#include <QWidget>

// The root view: the app's one window.
class VeltranoApp : public QWidget {
public:
    explicit VeltranoApp(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    state::Watcher watcher_;
};
