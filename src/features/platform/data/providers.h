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

// The figures of the whole service.
inline const auto platformOverviewProvider = state::futureProvider<PlatformOverview>(
    "platformOverviewProvider", [](state::Ref& ref) { return ref.watch(platformRepositoryProvider)->overview(); });

// Every firm of the service.
inline const auto platformCompaniesProvider = state::futureProvider<QList<PlatformCompany>>(
    "platformCompaniesProvider", [](state::Ref& ref) { return ref.watch(platformRepositoryProvider)->companies(); });

// Every sign-in account of the service.
inline const auto platformPeopleProvider = state::futureProvider<QList<PlatformPerson>>(
    "platformPeopleProvider", [](state::Ref& ref) { return ref.watch(platformRepositoryProvider)->people(); });

// One firm in depth, by its id; none when the service knows no such firm.
inline const auto platformCompanyDetailProvider = state::futureProviderFamily<std::optional<PlatformCompanyDetail>, QString>(
    "platformCompanyDetailProvider", [](state::Ref& ref, const QString& id) {
        return ref.watch(platformRepositoryProvider)->companyDetail(id);
    });
