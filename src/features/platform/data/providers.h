#pragma once

#include "core/data/backend.h"
#include "features/platform/data/platform_repository.h"
#include "state/providers.h"

#include <memory>
#include <optional>

// The administrator's repository over all firms, of the chosen backend.
extern const state::Provider<std::shared_ptr<PlatformRepository>> platformRepositoryProvider;

// The name of the firm the administrator is viewing, or none for the own firm.
extern const state::FutureProvider<std::optional<QString>> platformViewingCompanyProvider;

// The figures of the whole service.
extern const state::FutureProvider<PlatformOverview> platformOverviewProvider;

// Every firm of the service.
extern const state::FutureProvider<QList<PlatformCompany>> platformCompaniesProvider;

// Every sign-in account of the service.
extern const state::FutureProvider<QList<PlatformPerson>> platformPeopleProvider;

// One firm in depth, by its id; none when the service knows no such firm.
extern const state::FutureProviderFamily<std::optional<PlatformCompanyDetail>, QString> platformCompanyDetailProvider;
