/*
 * Builds the account state as a chain of providers: the backend choice yields a repository, the
 * repository yields the user and account streams, and the team and permission values are computed
 * from those. Each step watches the one before it, so a new backend or stream value travels down
 * the chain without a caller acting. All of them are created with keepAlive.
 */
#include "features/auth/data/providers.h"

#include "features/auth/data/local_auth_repository.h"
#include "features/auth/data/supabase_auth_repository.h"

const state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider =
    state::provider<std::shared_ptr<AuthRepository>>(
        "authRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<AuthRepository> {
            std::shared_ptr<AuthRepository> repo;
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseAuthRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalAuthRepository>();
            // The callback holds its own shared pointer, so the repository still exists when
            // dispose() runs.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

const state::StreamProvider<std::optional<AppUser>> authStateChangesProvider =
    state::streamProvider<std::optional<AppUser>>(
        "authStateChangesProvider", [](state::Ref& ref) { return ref.watch(authRepositoryProvider)->authStateChanges(); },
        state::keepAlive);

const state::Provider<std::optional<AppUser>> currentUserProvider =
    state::provider<std::optional<AppUser>>(
        "currentUserProvider",
        [](state::Ref& ref) -> std::optional<AppUser> {
            // The stream's value is itself optional, so there are two layers: no value yet, or a
            // value that says signed out. Both become none here.
            const auto value = ref.watch(authStateChangesProvider).valueOrNull();
            return value ? *value : std::nullopt;
        },
        state::keepAlive);

const state::StreamProvider<QList<AppUser>> accountsStreamProvider =
    state::streamProvider<QList<AppUser>>(
        "accountsStreamProvider", [](state::Ref& ref) { return ref.watch(authRepositoryProvider)->watchAccounts(); },
        state::keepAlive);

const state::Provider<QList<AppUser>> myTeamProvider =
    state::provider<QList<AppUser>>(
        "myTeamProvider",
        [](state::Ref& ref) {
            QList<AppUser> team;
            const auto me = ref.watch(currentUserProvider);
            // Watched before the signed-out return, so the list depends on both providers in
            // either case.
            const QList<AppUser> accounts = ref.watch(accountsStreamProvider).valueOr({});
            if (!me) return team;
            const bool wholeFirm = me->isAdmin() || me->isCompanyOwner;
            for (const AppUser& a : accounts) {
                // The whole-firm view filters by role, the foreman's view by foremanId alone: with
                // workers A and B and foreman C, an owner gets A and B.
                if (wholeFirm ? a.role == UserRole::worker : a.foremanId == me->id) team.append(a);
            }
            // Stable, so accounts with equal names keep the order of the stream.
            std::stable_sort(team.begin(), team.end(),
                             [](const AppUser& a, const AppUser& b) { return a.fullName < b.fullName; });
            return team;
        },
        state::keepAlive);

const state::Provider<QList<AppUser>> pendingTeamProvider =
    state::provider<QList<AppUser>>(
        "pendingTeamProvider",
        [](state::Ref& ref) {
            QList<AppUser> pending;
            for (const AppUser& a : ref.watch(myTeamProvider))
                if (a.status == MembershipStatus::pending) pending.append(a);
            return pending;
        },
        state::keepAlive);

const state::Provider<bool> canManageTeamProvider =
    state::provider<bool>(
        "canManageTeamProvider",
        [](state::Ref& ref) {
            const auto me = ref.watch(currentUserProvider);
            return me && me->canManageTeam();
        },
        state::keepAlive);

const state::Provider<bool> isAdminProvider =
    state::provider<bool>(
        "isAdminProvider",
        [](state::Ref& ref) {
            const auto me = ref.watch(currentUserProvider);
            return me && me->isAdmin();
        },
        state::keepAlive);
