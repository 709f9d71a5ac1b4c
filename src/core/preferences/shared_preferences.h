#pragma once

#include "state/providers.h"

#include <QSettings>

#include <memory>
#include <stdexcept>

// The preference store that start-up opened. It has no value of its own:
// start-up overrides it.
extern const state::Provider<std::shared_ptr<QSettings>> sharedPreferencesProvider;
