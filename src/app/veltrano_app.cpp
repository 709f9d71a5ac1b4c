#include "app/veltrano_app.h"

VeltranoApp::VeltranoApp(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    setWindowTitle(QStringLiteral("Veltrano"));
    setAccessibleName(QStringLiteral("Veltrano"));
    resize(1280, 820);
}
