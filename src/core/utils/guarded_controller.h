#pragma once

#include "async/stream.h"
#include "state/providers.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

// A controller whose state tells a screen whether its last operation is
// running, done or failed. Each operation is a guarded run: the state turns
// loading (still carrying the error of the previous failed run), the action
// runs with every failure caught into the error state, and the outcome is
// stored only while the controller is still in use.
class GuardedController : public state::Notifier<state::AsyncValue<async::Signal>> {
public:
    using Status = state::AsyncValue<async::Signal>;

    Status build() override { return Status::data({}); }

protected:
    // Runs `action` guarded; true when it raised no error. The action may
    // use ref() until its first suspension.
    QCoro::Task<bool> guard(std::function<QCoro::Task<void>()> action) {
        auto self = retain();
        setState(Status::loading().copyWithPrevious(state()));
        std::exception_ptr failure;
        try {
            co_await action();
        } catch (...) {
            failure = std::current_exception();
        }
        if (mounted()) setState(failure ? Status::error(failure) : Status::data({}));
        co_return !failure;
    }
};
