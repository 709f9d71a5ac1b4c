#pragma once

#include "async/stream.h"
#include "state/providers.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

// A controller whose state tells a screen whether its last operation is
// running, done or failed. Each operation is a guarded run: the state turns
// loading, the action runs with every failure caught (never rethrown), the
// outcome becomes the state only while the controller is still in use (its
// provider not disposed; a rebuild keeps the same controller), and the
// caller learns whether it worked. A later run replaces an earlier outcome;
// runs are not queued, the one that ends last decides the state.
//
// How the loading state looks is the controller's choice: the account,
// company, site, entry and column controllers keep the previous failure in
// it (their screens show that failure again while a retry runs); the others
// start from a plain loading state.
class GuardedController : public state::Notifier<state::AsyncValue<async::Signal>> {
public:
    using Status = state::AsyncValue<async::Signal>;

    Status build() override { return Status::data({}); }

protected:
    enum class Loading { plain, keepsError };
    explicit GuardedController(Loading loading = Loading::plain) : loading_(loading) {}

    // Runs `action` guarded; true when it raised no error, whether or not
    // the outcome could still be stored. The action may use ref() until its
    // first suspension.
    QCoro::Task<bool> guard(std::function<QCoro::Task<void>()> action) {
        auto self = retain();
        startLoading();
        std::exception_ptr failure;
        try {
            co_await action();
        } catch (...) {
            failure = std::current_exception();
        }
        finish(failure);
        co_return !failure;
    }

    // The form with a result: the action's value on success, none when it
    // failed. The value itself is not kept in the state.
    template <typename T>
    QCoro::Task<std::optional<T>> guardValue(std::function<QCoro::Task<T>()> action) {
        auto self = retain();
        startLoading();
        std::exception_ptr failure;
        std::optional<T> result;
        try {
            result = co_await action();
        } catch (...) {
            failure = std::current_exception();
        }
        finish(failure);
        if (failure) co_return std::nullopt;
        const std::optional<T> copy = result;
        co_return copy;
    }

private:
    void startLoading() {
        setState(loading_ == Loading::keepsError ? Status::loading().copyWithPrevious(state()) : Status::loading());
    }
    // setState does nothing once the provider is disposed.
    void finish(const std::exception_ptr& failure) {
        if (mounted()) setState(failure ? Status::error(failure) : Status::data({}));
    }

    Loading loading_;
};
