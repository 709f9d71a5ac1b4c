#pragma once

#include "features/platform/data/platform_repository.h"

// The in-memory demo: opening a firm never sets a viewed name, so the demo
// console never shows a viewed firm.
class LocalPlatformRepository final : public PlatformRepository {
public:
    QCoro::Task<std::optional<QString>> viewingCompany() override { co_return std::nullopt; }
    QCoro::Task<void> closeCompany() override { co_return; }
};
