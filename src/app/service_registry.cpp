/*
 * Keeps service names and their overrides in step: the duplicate check throws before either list
 * is touched.
 */
#include "app/service_registry.h"

#include <stdexcept>

namespace app {

void ServiceRegistry::add(const QString& name, QList<state::Override> overrides) {
    if (names_.contains(name))
        throw std::logic_error("service registered twice: " + name.toStdString());
    names_.append(name);
    overrides_.append(overrides);
}

}  // namespace app
