/*
 * Keeps started timers as one-shot entries in a map sorted by due time, then id, so that advancing
 * runs them from the front and ties fire in start order. A timer object holds just an id and a
 * weak reference to its clock, and does nothing once the clock is gone.
 */
#include "support/manual_clock.h"

#include "support/event_loop.h"

namespace testing_support {

class ManualTimer final : public async::Timer {
public:
    explicit ManualTimer(std::weak_ptr<ManualClock> clock) : clock_(std::move(clock)) {}
    ~ManualTimer() override { cancel(); }
    void start(std::chrono::milliseconds delay, std::function<void()> onFire) override {
        cancel();
        if (auto c = clock_.lock()) id_ = c->schedule(delay, std::move(onFire));
    }
    void cancel() override {
        if (auto c = clock_.lock(); c && id_) c->drop(id_);
        // Ids start at 1, so 0 stands for no scheduled shot.
        id_ = 0;
    }
    bool isActive() const override {
        auto c = clock_.lock();
        return c && id_ && c->pending(id_);
    }

private:
    std::weak_ptr<ManualClock> clock_;
    quint64 id_ = 0;
};

ManualClock::ManualClock(QDateTime start) : now_(std::move(start)) {}

std::unique_ptr<async::Timer> ManualClock::createTimer() {
    // Empty unless a shared_ptr owns the clock; start() would then schedule nothing.
    return std::make_unique<ManualTimer>(weak_from_this());
}

quint64 ManualClock::schedule(std::chrono::milliseconds delay, std::function<void()> fn) {
    const quint64 id = nextId_++;
    due_.emplace(std::make_pair(now_.toMSecsSinceEpoch() + delay.count(), id), Shot{std::move(fn)});
    return id;
}

void ManualClock::drop(quint64 id) {
    for (auto it = due_.begin(); it != due_.end(); ++it)
        if (it->first.second == id) {
            due_.erase(it);
            return;
        }
}

bool ManualClock::pending(quint64 id) const {
    for (const auto& [key, shot] : due_)
        if (key.second == id) return true;
    return false;
}

std::chrono::milliseconds ManualClock::nextDue() const {
    if (due_.empty()) return std::chrono::milliseconds(-1);
    return std::chrono::milliseconds(due_.begin()->first.first - now_.toMSecsSinceEpoch());
}

void ManualClock::advance(std::chrono::milliseconds by) {
    const qint64 end = now_.toMSecsSinceEpoch() + by.count();
    drainEvents();
    // Timers started by callbacks count too: one restarting itself every 10 s fires at 10 and 20
    // in a 25 s advance, leaving 5 s to go.
    while (!due_.empty() && due_.begin()->first.first <= end) {
        // Taken out before firing, so the callback finds its timer inactive and can start it
        // again.
        auto node = due_.extract(due_.begin());
        now_ = QDateTime::fromMSecsSinceEpoch(node.key().first, Qt::UTC);
        if (node.mapped().fire) node.mapped().fire();
        drainEvents();
    }
    now_ = QDateTime::fromMSecsSinceEpoch(end, Qt::UTC);
    drainEvents();
}

}  // namespace testing_support
