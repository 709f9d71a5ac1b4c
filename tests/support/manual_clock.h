#pragma once

#include "async/clock.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace testing_support {

// A clock that stands still until the test advances it. Its timers fire
// during advance(), in the order of their due times, each followed by a
// few turns of the event loop so that posted work runs as it would.
//
//   auto clock = std::make_shared<ManualClock>();
//   ... code under test starts a 25 s timer ...
//   clock->advance(std::chrono::seconds(25));   // fires it at once
class ManualClock final : public async::Clock, public std::enable_shared_from_this<ManualClock> {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));

    QDateTime now() const override { return now_; }
    std::unique_ptr<async::Timer> createTimer() override;

    // Moves the time forward, firing every timer that falls due on the way.
    void advance(std::chrono::milliseconds by);
    void setNow(QDateTime t) { now_ = std::move(t); }
    // How many timers are pending (started and not yet fired or cancelled).
    int pendingTimers() const { return static_cast<int>(due_.size()); }
    // Delay until the next pending timer fires; -1 ms when none is pending.
    std::chrono::milliseconds nextDue() const;

private:
    friend class ManualTimer;
    struct Shot {
        std::function<void()> fire;
    };
    quint64 schedule(std::chrono::milliseconds delay, std::function<void()> fn);
    void drop(quint64 id);
    bool pending(quint64 id) const;

    QDateTime now_;
    quint64 nextId_ = 1;
    // (due time in ms since epoch, id) -> shot
    std::map<std::pair<qint64, quint64>, Shot> due_;
};

}  // namespace testing_support
