#pragma once

#include "state/container.h"

// Writes every failing provider to the developer log as "{name} failed",
// with the error, under the container's name.
class ProviderLogger final : public state::ProviderObserver {
public:
    void providerDidFail(const QString& providerName, std::exception_ptr error,
                         state::ProviderContainer& container) override;
};
