#pragma once

#include "app/refresh_on_resume.h"
#include "app/run_app.h"
#include "launcher/main_window.h"

#include <QSettings>
#include <QStringList>

#include <memory>

namespace launcher {

// What a started app is made of, destroyed window first.
struct Launch {
    QStringList services;  // the registered platform services, in order
    std::shared_ptr<QSettings> preferences;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QtAppLifecycle> lifecycle;
    std::unique_ptr<MainWindow> window;
};

// Starts the app on the running QApplication: the app quits when its last
// window closes; the platform services are registered (once each, in
// order) before the app's container is made; the main window opens with
// its kept frame, the root view is put in keeping that frame, and the window
// shows. Throws when a start-up step fails; no window shows then.
Launch start(std::shared_ptr<QSettings> preferences, app::BackendSetup backendSetup = {});

// The program: makes the QApplication, starts the app and runs the event
// loop until the last window closes. A failing start-up is logged and ends
// the process with 1.
int run(int argc, char** argv);

}  // namespace launcher
