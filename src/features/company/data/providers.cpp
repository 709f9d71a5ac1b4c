/*
 * Picks the firm's store by backend and streams the company of the signed-in user. A small scope
 * object, one per container, remembers the account and store of the previous run, which lets the
 * stream provider tell a restart for the same account from a switch to another.
 */
#include "features/company/data/providers.h"

#include "features/company/data/local_company_repository.h"
#include "features/company/data/supabase_company_repository.h"

const state::Provider<std::shared_ptr<CompanyRepository>> companyRepositoryProvider =
    state::provider<std::shared_ptr<CompanyRepository>>(
        "companyRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<CompanyRepository> {
            std::shared_ptr<CompanyRepository> repo;
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseCompanyRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalCompanyRepository>();
            // Capturing the pointer keeps the store alive until its dispose has run.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

namespace {

// Which account and store companyStreamProvider last read for, per container.
struct CompanyScope {
    // Unset means that the stream provider has not run yet, which differs from the key of a
    // signed-out run.
    std::optional<QString> key;
};

const state::Provider<std::shared_ptr<CompanyScope>> companyScopeProvider =
    state::provider<std::shared_ptr<CompanyScope>>(
        "companyScopeProvider", [](state::Ref&) { return std::make_shared<CompanyScope>(); }, state::keepAlive);

}  // namespace

const state::StreamProvider<Company> companyStreamProvider =
    state::streamProvider<Company>(
        "companyStreamProvider",
        [](state::Ref& ref) -> async::Stream<Company> {
            const auto user = ref.watch(currentUserProvider);
            const auto repo = ref.watch(companyRepositoryProvider);
            // User "u1" with a store at address 0x5f0 gives "u1|5f0"; signed out it is "|5f0". The
            // address serves only for comparison.
            const QString key = (user ? user->id : QString()) + u'|' +
                                QString::number(reinterpret_cast<quintptr>(repo.get()), 16);
            auto scope = ref.read(companyScopeProvider);
            if (scope->key != key) {
                // The old value is dropped only on a real switch. The first run has none to drop,
                // and a run with the same key keeps the firm on display while the stream starts
                // again.
                if (scope->key) ref.dropPreviousValue();
                scope->key = key;
            }
            // Signed out, the store is not asked for a company at all.
            if (!user) {
                async::StreamController<Company> blank;
                blank.add(Company{});
                return blank.stream();
            }
            return repo->watchCompany();
        },
        state::keepAlive);
