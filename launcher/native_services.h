#pragma once

#include "app/service_registry.h"

#include <QSettings>
#include <QStringList>

#include <memory>

namespace launcher {

// The names of the platform services, in the order they are registered:
// incoming links of the app's scheme, picture selection, printing, the
// preference store, opening links in the browser.
QStringList nativeServiceNames();

// Registers the desktop's services with `registry`, once each and in the
// order of `nativeServiceNames`: the receiver of the app's links (it starts
// receiving at once, so a link that opened the app is kept until a screen
// listens), the open panel for pictures, the print dialog, `preferences` as
// the preference store, and the browser. Throws std::logic_error when one
// of them was registered before.
void registerNativeServices(app::ServiceRegistry& registry, std::shared_ptr<QSettings> preferences);

}  // namespace launcher
