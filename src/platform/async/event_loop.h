#pragma once

#include <functional>

namespace async {

// Runs `fn` in a later turn of the UI event loop (a queued call on the
// application object). Calls posted earlier run earlier.
void post(std::function<void()> fn);

}  // namespace async
