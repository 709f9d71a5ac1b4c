#pragma once

#include "core/data/backend.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/auth/data/supabase_auth_repository.h"
#include "state/providers.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <optional>

// The account service of the current backend choice: the hosted one on the
// current client, or a freshly seeded in-memory one. Disposed with the provider.
inline const auto authRepositoryProvider = state::provider<std::shared_ptr<AuthRepository>>(
    "authRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<AuthRepository> {
        std::shared_ptr<AuthRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseAuthRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalAuthRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

// The signed-in account as the repository reports it. Invalidating it
// subscribes again, which reads the account again.
inline const auto authStateChangesProvider = state::streamProvider<std::optional<AppUser>>(
    "authStateChangesProvider", [](state::Ref& ref) { return ref.watch(authRepositoryProvider)->authStateChanges(); },
    state::keepAlive);

// The latest signed-in account; none before the first value and while signed
// out. While the user stream is in error it keeps the last account delivered.
inline const auto currentUserProvider = state::provider<std::optional<AppUser>>(
    "currentUserProvider",
    [](state::Ref& ref) -> std::optional<AppUser> {
        const auto value = ref.watch(authStateChangesProvider).valueOrNull();
        return value ? *value : std::nullopt;
    },
    state::keepAlive);

// The firm's accounts that are not switched off.
inline const auto accountsStreamProvider = state::streamProvider<QList<AppUser>>(
    "accountsStreamProvider", [](state::Ref& ref) { return ref.watch(authRepositoryProvider)->watchAccounts(); },
    state::keepAlive);

// The accounts the signed-in user leads: every worker of the firm for an
// administrator or the firm's owner, otherwise the accounts whose foreman is
// the user. Sorted by full name in plain character order.
inline const auto myTeamProvider = state::provider<QList<AppUser>>(
    "myTeamProvider",
    [](state::Ref& ref) {
        QList<AppUser> team;
        const auto me = ref.watch(currentUserProvider);
        const QList<AppUser> accounts = ref.watch(accountsStreamProvider).valueOr({});
        if (!me) return team;
        const bool wholeFirm = me->isAdmin() || me->isCompanyOwner;
        for (const AppUser& a : accounts) {
            if (wholeFirm ? a.role == UserRole::worker : a.foremanId == me->id) team.append(a);
        }
        std::stable_sort(team.begin(), team.end(),
                         [](const AppUser& a, const AppUser& b) { return a.fullName < b.fullName; });
        return team;
    },
    state::keepAlive);

// The members of myTeamProvider waiting for approval, in the same order.
inline const auto pendingTeamProvider = state::provider<QList<AppUser>>(
    "pendingTeamProvider",
    [](state::Ref& ref) {
        QList<AppUser> pending;
        for (const AppUser& a : ref.watch(myTeamProvider))
            if (a.status == MembershipStatus::pending) pending.append(a);
        return pending;
    },
    state::keepAlive);

// Whether the signed-in account is an administrator or a foreman.
inline const auto canManageTeamProvider = state::provider<bool>(
    "canManageTeamProvider",
    [](state::Ref& ref) {
        const auto me = ref.watch(currentUserProvider);
        return me && me->canManageTeam();
    },
    state::keepAlive);

// Whether the signed-in account is an administrator.
inline const auto isAdminProvider = state::provider<bool>(
    "isAdminProvider",
    [](state::Ref& ref) {
        const auto me = ref.watch(currentUserProvider);
        return me && me->isAdmin();
    },
    state::keepAlive);
