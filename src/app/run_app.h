#pragma once

#include "backend/http_client.h"
#include "backend/session.h"
#include "core/data/backend.h"
#include "state/container.h"

#include <QSettings>

#include <memory>
#include <optional>

class QWidget;

namespace app {

// What start-up prepared, handed to the root view.
struct Startup {
    std::shared_ptr<QSettings> preferences;
    std::unique_ptr<state::ProviderContainer> container;
};

// What tests replace of the backend set-up; production leaves it empty:
// the build's settings, the network and the system keychain.
struct BackendSetup {
    std::optional<BackendConfig> config;
    std::shared_ptr<backend::HttpClient> http;
    std::shared_ptr<backend::SessionStore> sessionStore;
};

// Start-up steps 2 to 5 (the caller has made the QApplication): loads the
// locale data, opens the preference store, initialises the backend client
// when the build configures one, and makes the state container with the
// store as an override and ProviderLogger as its only observer. `services`
// are the overrides of the platform services the launcher registered
// (`ServiceRegistry`); they come after the store's override. Throws when a
// step fails; nothing is shown then.
Startup prepare(std::shared_ptr<QSettings> preferences = {}, BackendSetup backendSetup = {},
                QList<state::Override> services = {});

}  // namespace app
