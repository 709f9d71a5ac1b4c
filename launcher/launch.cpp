/*
 * Builds the app in order of dependency and runs it. `run` makes the QApplication, then `start`
 * registers the platform services, passes their overrides to `app::prepare` and puts the root view
 * into a window. `run` holds the resulting `Launch`, declared after the QApplication, so its parts
 * are destroyed while the application still exists.
 */
#include "launcher/launch.h"

#include "app/service_registry.h"
#include "app/veltrano_app.h"
#include "launcher/native_services.h"
#include "launcher/restorable_state.h"
#include "log/developer_log.h"

#include <QApplication>
#include <QThreadPool>

namespace launcher {

Launch start(std::shared_ptr<QSettings> preferences, app::BackendSetup backendSetup) {
    QApplication::setQuitOnLastWindowClosed(true);
    if (!preferences) preferences = std::make_shared<QSettings>();

    app::ServiceRegistry registry;
    registerNativeServices(registry, preferences);

    // The registry's overrides are read here, so a service has to be registered before this line
    // to reach the container.
    app::Startup startup = app::prepare(preferences, std::move(backendSetup), registry.overrides());
    Launch launch{.services = registry.names(),
                  .preferences = startup.preferences,
                  .container = std::move(startup.container),
                  .lifecycle = std::make_unique<QtAppLifecycle>()};
    launch.window = std::make_unique<MainWindow>(launch.preferences);
    // The root view is handed the container and the lifecycle without owning them, so both have to
    // outlive the window.
    launch.window->setContent(new VeltranoApp(*launch.container, launch.lifecycle.get()));
    launch.window->show();
    return launch;
}

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QApplication::setApplicationName(QStringLiteral("Veltrano"));
    supportSecureRestorableState();

    Launch launch;
    try {
        launch = start(std::make_shared<QSettings>());
    } catch (...) {
        devlog::write(QStringLiteral("start-up failed"), QStringLiteral("startup"), std::current_exception());
        return 1;
    }
    const int code = application.exec();
    // A document still being written on a pooled thread uses the fonts of
    // the application: let it finish while the application is there.
    QThreadPool::globalInstance()->waitForDone();
    return code;
}

}  // namespace launcher
