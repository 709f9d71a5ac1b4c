#pragma once

#include "async/clock.h"
#include "state/providers.h"

#include <memory>

// The wall clock and timers of screens that count time (cooldowns). Tests
// override it with a clock they advance by hand.
inline const auto clockProvider = state::provider<std::shared_ptr<async::Clock>>(
    "clockProvider", [](state::Ref&) { return async::Clock::system(); }, state::keepAlive);
