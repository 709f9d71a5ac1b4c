#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace state {

// The value of an asynchronous provider: loading, data or error. A loading
// or error value made with copyWithPrevious keeps the last value (and a
// loading one also the last error), so a reload or a failure does not blank
// what a screen already shows.
template <typename T>
class AsyncValue {
public:
    static AsyncValue loading() {
        AsyncValue v;
        v.loading_ = true;
        return v;
    }
    static AsyncValue data(T value) {
        AsyncValue v;
        v.value_ = std::move(value);
        return v;
    }
    static AsyncValue error(std::exception_ptr error) {
        AsyncValue v;
        v.error_ = error;
        return v;
    }

    // Loading: carries the previous value and error. Error: carries the
    // previous value. Data: unchanged.
    AsyncValue copyWithPrevious(const AsyncValue& previous) const {
        AsyncValue v = *this;
        if (loading_) {
            v.value_ = previous.value_;
            v.error_ = previous.error_;
        } else if (error_) {
            v.value_ = previous.value_;
        }
        return v;
    }

    bool isLoading() const { return loading_; }
    bool hasValue() const { return value_.has_value(); }
    bool hasError() const { return static_cast<bool>(error_); }
    std::exception_ptr error() const { return error_; }

    // The value, or none while there is none yet.
    std::optional<T> valueOrNull() const { return value_; }
    // The value when there is one; otherwise rethrows the error, or throws
    // std::logic_error while still loading.
    const T& requireValue() const {
        if (value_) return *value_;
        if (error_) std::rethrow_exception(error_);
        throw std::logic_error("AsyncValue has no value yet");
    }
    // The value, or `fallback` while there is none.
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

    // Picks one of three branches. A reload that still carries an earlier
    // value or error shows that value or error rather than the loading branch.
    template <typename D, typename E, typename L>
    auto when(D&& onData, E&& onError, L&& onLoading) const {
        if (loading_ && !value_ && !error_) return onLoading();
        if (error_) return onError(error_);
        return onData(*value_);
    }

private:
    std::optional<T> value_;
    std::exception_ptr error_;
    bool loading_ = false;
};

}  // namespace state
