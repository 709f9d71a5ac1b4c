#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace async {

// A handle to a listener. Cancelling stops every later delivery to it; the
// subscription cancels itself when destroyed. Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> canceller) : canceller_(std::move(canceller)) {}
    ~Subscription() { cancel(); }

    Subscription(Subscription&& other) noexcept : canceller_(std::exchange(other.canceller_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            canceller_ = std::exchange(other.canceller_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Idempotent; safe to call from inside the listener's own callback.
    void cancel() {
        if (auto c = std::exchange(canceller_, {})) c();
    }
    bool isActive() const { return static_cast<bool>(canceller_); }

private:
    std::function<void()> canceller_;
};

}  // namespace async
