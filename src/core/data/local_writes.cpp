/*
 * Holds the process's one broadcast controller in a function-local static, so a write reported by
 * the wrapped HTTP client and a manual refreshOpenLists() reach the same localWrites() listeners.
 */
#include "core/data/local_writes.h"

#include "backend/write_aware_client.h"

namespace {

async::StreamController<async::Signal>& signal() {
    static async::StreamController<async::Signal> controller(async::StreamOptions{.broadcast = true});
    return controller;
}

}  // namespace

async::Stream<async::Signal> localWrites() { return signal().stream(); }

void refreshOpenLists() { signal().add(async::Signal{}); }

std::shared_ptr<backend::HttpClient> writeAwareHttpClient(std::shared_ptr<backend::HttpClient> inner) {
    return std::make_shared<backend::WriteAwareClient>(std::move(inner), [] { refreshOpenLists(); });
}
