#pragma once

#include "async/stream.h"
#include "support/event_loop.h"

#include <QList>

#include <exception>

namespace testing_support {

// Listens to a stream for as long as it lives and keeps what arrives.
template <typename T>
class StreamRecorder {
public:
    explicit StreamRecorder(const async::Stream<T>& stream)
        : sub_(stream.listen([this](const T& v) { values.append(v); },
                             [this](std::exception_ptr e) { errors.append(e); }, [this] { done = true; })) {}

    // Waits until at least `n` values arrived.
    bool waitFor(qsizetype n, int ms = 2000) {
        return waitUntil([&] { return values.size() >= n; }, ms);
    }
    const T& last() const { return values.last(); }
    void cancel() { sub_.cancel(); }

    QList<T> values;
    QList<std::exception_ptr> errors;
    bool done = false;

private:
    async::Subscription sub_;
};

}  // namespace testing_support
