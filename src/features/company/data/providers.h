#pragma once

#include "core/data/backend.h"
#include "features/auth/data/providers.h"
#include "features/company/data/company_repository.h"
#include "features/company/data/local_company_repository.h"
#include "features/company/data/supabase_company_repository.h"
#include "state/providers.h"

#include <memory>
#include <optional>

// The firm's profile store of the current backend choice. Disposed with the
// provider.
inline const auto companyRepositoryProvider = state::provider<std::shared_ptr<CompanyRepository>>(
    "companyRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<CompanyRepository> {
        std::shared_ptr<CompanyRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseCompanyRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalCompanyRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

namespace company_detail {

// Which account and store companyStreamProvider last read for, per container.
struct CompanyScope {
    std::optional<QString> key;
};

inline const auto companyScopeProvider = state::provider<std::shared_ptr<CompanyScope>>(
    "companyScopeProvider", [](state::Ref&) { return std::make_shared<CompanyScope>(); }, state::keepAlive);

}  // namespace company_detail

// The firm's profile: the blank company while nobody is signed in, otherwise
// the store's. It starts again on every new account value and store; when
// the account (or the store) is another one than before, it starts without a
// value, so neither the blank company nor another account's firm stands in
// for the new account's firm.
inline const auto companyStreamProvider = state::streamProvider<Company>(
    "companyStreamProvider",
    [](state::Ref& ref) -> async::Stream<Company> {
        const auto user = ref.watch(currentUserProvider);
        const auto repo = ref.watch(companyRepositoryProvider);
        const QString key = (user ? user->id : QString()) + u'|' +
                            QString::number(reinterpret_cast<quintptr>(repo.get()), 16);
        auto scope = ref.read(company_detail::companyScopeProvider);
        if (scope->key != key) {
            if (scope->key) ref.dropPreviousValue();
            scope->key = key;
        }
        if (!user) {
            async::StreamController<Company> blank;
            blank.add(Company{});
            return blank.stream();
        }
        return repo->watchCompany();
    },
    state::keepAlive);
