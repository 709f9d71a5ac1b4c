#pragma once

#include "core/preferences/providers.h"
#include "features/auth/data/providers.h"
#include "state/providers.h"

// The name under which records made here are signed: the signed-in
// account's full name, else this machine's identity.
extern const state::Provider<DeviceIdentity> myIdentityProvider;
