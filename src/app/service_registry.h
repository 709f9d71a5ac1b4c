#pragma once

#include "state/container.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// Where the launcher registers the platform services the app calls (links,
// file selection, printing, preferences, the browser) before the app's
// container exists. A service is registered under its name as overrides of
// the providers through which the app reaches it; each name once.
class ServiceRegistry {
public:
    // Registers the service `name`. A name registered before throws
    // std::logic_error and changes nothing.
    void add(const QString& name, QList<state::Override> overrides);

    // The names in the order they were registered.
    QStringList names() const { return names_; }
    // Every registered override, in registration order.
    QList<state::Override> overrides() const { return overrides_; }

private:
    QStringList names_;
    QList<state::Override> overrides_;
};

}  // namespace app
