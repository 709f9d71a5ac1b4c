#pragma once

#include "core/data/backend.h"
#include "features/platform/data/local_platform_repository.h"
#include "features/platform/data/supabase_platform_repository.h"
#include "state/providers.h"

#include <memory>
#include <optional>

// The administrator's repository over all firms, of the chosen backend.
inline const auto platformRepositoryProvider = state::provider<std::shared_ptr<PlatformRepository>>(
    "platformRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<PlatformRepository> {
        if (isHosted(ref.watch(backendProvider)))
            return std::make_shared<SupabasePlatformRepository>(ref.watch(supabaseClientProvider));
        return std::make_shared<LocalPlatformRepository>();
    },
    state::keepAlive);

// The name of the firm the administrator is viewing, or none for the own firm.
inline const auto platformViewingCompanyProvider = state::futureProvider<std::optional<QString>>(
    "platformViewingCompanyProvider",
    [](state::Ref& ref) { return ref.watch(platformRepositoryProvider)->viewingCompany(); });
