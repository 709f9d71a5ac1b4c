#pragma once

#include "async/clock.h"
#include "state/providers.h"

#include <memory>

// The wall clock and timers of screens that count time (cooldowns). Tests
// override it with a clock they advance by hand.
extern const state::Provider<std::shared_ptr<async::Clock>> clockProvider;
