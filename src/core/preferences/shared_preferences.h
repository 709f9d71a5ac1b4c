#pragma once

#include "state/providers.h"

#include <QSettings>

#include <memory>
#include <stdexcept>

// The preference store that start-up opened. It has no value of its own:
// start-up overrides it.
inline const auto sharedPreferencesProvider = state::provider<std::shared_ptr<QSettings>>(
    "sharedPreferencesProvider",
    [](state::Ref&) -> std::shared_ptr<QSettings> {
        throw std::logic_error("sharedPreferencesProvider must be overridden");
    },
    state::keepAlive);
