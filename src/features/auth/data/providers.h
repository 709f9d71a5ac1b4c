#pragma once

#include "core/data/backend.h"
#include "features/auth/data/auth_repository.h"
#include "state/providers.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <optional>

// The account service of the current backend choice: the hosted one on the
// current client, or a freshly seeded in-memory one. Disposed with the provider.
extern const state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;

// The signed-in account as the repository reports it. Invalidating it
// subscribes again, which reads the account again.
extern const state::StreamProvider<std::optional<AppUser>> authStateChangesProvider;

// The latest signed-in account; none before the first value and while signed
// out. While the user stream is in error it keeps the last account delivered.
extern const state::Provider<std::optional<AppUser>> currentUserProvider;

// The firm's accounts that are not switched off.
extern const state::StreamProvider<QList<AppUser>> accountsStreamProvider;

// The accounts the signed-in user leads: every worker of the firm for an
// administrator or the firm's owner, otherwise the accounts whose foreman is
// the user. Sorted by full name in plain character order.
extern const state::Provider<QList<AppUser>> myTeamProvider;

// The members of myTeamProvider waiting for approval, in the same order.
extern const state::Provider<QList<AppUser>> pendingTeamProvider;

// Whether the signed-in account is an administrator or a foreman.
extern const state::Provider<bool> canManageTeamProvider;

// Whether the signed-in account is an administrator.
extern const state::Provider<bool> isAdminProvider;
