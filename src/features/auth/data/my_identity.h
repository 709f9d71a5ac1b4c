#pragma once

#include "core/preferences/providers.h"
#include "features/auth/data/providers.h"
#include "state/providers.h"

// The name under which records made here are signed: the signed-in
// account's full name, else this machine's identity.
inline const auto myIdentityProvider = state::provider<DeviceIdentity>("myIdentityProvider", [](state::Ref& ref) {
    if (const auto me = ref.watch(currentUserProvider)) return DeviceIdentity{me->fullName};
    return ref.watch(deviceIdentityControllerProvider);
});
