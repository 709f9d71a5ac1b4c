/*
 * Builds the demo passwords from the defaults and overwrites each one whose environment variable
 * holds text; unset and empty variables both read as an empty string.
 */
#include "features/auth/data/demo_accounts.h"

#include <QtGlobal>

namespace demo_accounts {

namespace {
void overrideFrom(const char* variable, QString& value) {
    const QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty()) value = set;
}
}  // namespace

Passwords Passwords::fromEnvironment() {
    Passwords p;
    overrideFrom("VELTRANO_DEMO_ADMIN_PASSWORD", p.admin);
    overrideFrom("VELTRANO_DEMO_FOREMAN_PASSWORD", p.foreman);
    overrideFrom("VELTRANO_DEMO_WORKER_PASSWORD", p.worker);
    return p;
}

}  // namespace demo_accounts
