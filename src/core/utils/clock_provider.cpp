/*
 * Builds the shared clock from async::Clock::system() in a provider marked keepAlive.
 */
#include "core/utils/clock_provider.h"

const state::Provider<std::shared_ptr<async::Clock>> clockProvider =
    state::provider<std::shared_ptr<async::Clock>>(
        "clockProvider", [](state::Ref&) { return async::Clock::system(); }, state::keepAlive);
