#pragma once

#include "core/data/backend.h"
#include "features/auth/data/providers.h"
#include "features/company/data/company_repository.h"
#include "state/providers.h"

#include <memory>
#include <optional>

// The firm's profile store of the current backend choice. Disposed with the
// provider.
extern const state::Provider<std::shared_ptr<CompanyRepository>> companyRepositoryProvider;

// The firm's profile: the blank company while nobody is signed in, otherwise
// the store's. It starts again on every new account value and store; when
// the account (or the store) is another one than before, it starts without a
// value, so neither the blank company nor another account's firm stands in
// for the new account's firm.
extern const state::StreamProvider<Company> companyStreamProvider;
