#pragma once

#include "async/stream.h"
#include "backend/http_client.h"

#include <memory>

// The local-write signal: one process-wide broadcast of value-less events,
// raised after every successful data-changing request of the backend
// client and by refreshOpenLists(). Listeners run in a later turn of the
// event loop than the code that raised it. Created on first use, never
// closed.

// Every event raised after the listener subscribed.
async::Stream<async::Signal> localWrites();

// Raises the signal once, so every open watched query fetches again.
void refreshOpenLists();

// The HTTP client of the backend client: `inner` wrapped so that its
// successful writes raise the local-write signal.
std::shared_ptr<backend::HttpClient> writeAwareHttpClient(std::shared_ptr<backend::HttpClient> inner);
