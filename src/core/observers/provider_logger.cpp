/*
 * Turns a provider's failure into one developer-log entry; a provider with an empty name is logged
 * as "Provider failed".
 */
#include "core/observers/provider_logger.h"

#include "log/developer_log.h"

void ProviderLogger::providerDidFail(const QString& providerName, std::exception_ptr error,
                                     state::ProviderContainer& container) {
    const QString name = providerName.isEmpty() ? QStringLiteral("Provider") : providerName;
    devlog::write(name + QStringLiteral(" failed"), container.name(), error);
}
