#pragma once

#include "backend/supabase_client.h"

#include <QString>

#include <optional>

// The id of the user signed in to the hosted backend, or none: the value
// hosted writes stamp into `created_by`.
inline std::optional<QString> signedInUserId(backend::SupabaseClient& client) {
    const auto user = client.auth().currentUser();
    if (!user || user->id.isEmpty()) return std::nullopt;
    return user->id;
}
