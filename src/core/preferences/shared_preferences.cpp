/*
 * Defines a provider whose builder throws, so a container without the override fails on the first
 * read of the store.
 */
#include "core/preferences/shared_preferences.h"

const state::Provider<std::shared_ptr<QSettings>> sharedPreferencesProvider =
    state::provider<std::shared_ptr<QSettings>>(
        "sharedPreferencesProvider",
        [](state::Ref&) -> std::shared_ptr<QSettings> {
            throw std::logic_error("sharedPreferencesProvider must be overridden");
        },
        state::keepAlive);
