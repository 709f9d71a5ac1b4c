#pragma once

#include "state/container.h"

#include <QWidget>

class QVBoxLayout;

// The start page: for now every role sees the worker's home (a greeting,
// this month's figures and the latest entries, quotes and sheets).
class HomeHubScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeHubScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Figure tiles per line of "Mein Monat" for an available width.
    static int tilesPerLine(double availableWidth);

private:
    void rebuild();

    state::Watcher watcher_;
    int year_;
    int month_;
    QWidget* content_;
    QVBoxLayout* list_;
    bool rebuildPosted_ = false;
};
