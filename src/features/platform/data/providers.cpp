/*
 * Supplies the console's data through providers: one repository picked by backend, and futures
 * that each make one call on it. Every future watches the repository provider, so they all depend
 * on the same choice of backend.
 */
#include "features/platform/data/providers.h"

#include "features/platform/data/local_platform_repository.h"
#include "features/platform/data/supabase_platform_repository.h"

// The client is watched only on the hosted branch, so the local repository has no dependency on
// it. This is the one provider here that passes keepAlive.
const state::Provider<std::shared_ptr<PlatformRepository>> platformRepositoryProvider =
    state::provider<std::shared_ptr<PlatformRepository>>(
        "platformRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<PlatformRepository> {
            if (isHosted(ref.watch(backendProvider)))
                return std::make_shared<SupabasePlatformRepository>(ref.watch(supabaseClientProvider));
            return std::make_shared<LocalPlatformRepository>();
        },
        state::keepAlive);

// Depends on the repository provider alone. The hosted openCompany and closeCompany notify no
// provider, so a change of view does not reach this future through them.
const state::FutureProvider<std::optional<QString>> platformViewingCompanyProvider =
    state::futureProvider<std::optional<QString>>(
        "platformViewingCompanyProvider",
        [](state::Ref& ref) { return ref.watch(platformRepositoryProvider)->viewingCompany(); });

const state::FutureProvider<PlatformOverview> platformOverviewProvider =
    state::futureProvider<PlatformOverview>(
        "platformOverviewProvider", [](state::Ref& ref) { return ref.watch(platformRepositoryProvider)->overview(); });

const state::FutureProvider<QList<PlatformCompany>> platformCompaniesProvider =
    state::futureProvider<QList<PlatformCompany>>(
        "platformCompaniesProvider", [](state::Ref& ref) { return ref.watch(platformRepositoryProvider)->companies(); });

const state::FutureProvider<QList<PlatformPerson>> platformPeopleProvider =
    state::futureProvider<QList<PlatformPerson>>(
        "platformPeopleProvider", [](state::Ref& ref) { return ref.watch(platformRepositoryProvider)->people(); });

// One future per firm id; the id is the family's key and the argument of the call.
const state::FutureProviderFamily<std::optional<PlatformCompanyDetail>, QString> platformCompanyDetailProvider =
    state::futureProviderFamily<std::optional<PlatformCompanyDetail>, QString>(
        "platformCompanyDetailProvider", [](state::Ref& ref, const QString& id) {
            return ref.watch(platformRepositoryProvider)->companyDetail(id);
        });
