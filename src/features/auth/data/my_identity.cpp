/*
 * Derives the signing identity reactively, watching the device identity only while no account is
 * signed in.
 */
#include "features/auth/data/my_identity.h"

const state::Provider<DeviceIdentity> myIdentityProvider =
    state::provider<DeviceIdentity>("myIdentityProvider", [](state::Ref& ref) {
        if (const auto me = ref.watch(currentUserProvider)) return DeviceIdentity{me->fullName};
        return ref.watch(deviceIdentityControllerProvider);
    });
