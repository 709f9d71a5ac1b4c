#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace async {

// A one-shot timer. Starting it again replaces the pending shot; cancelling
// (or destroying) it drops the shot. The callback runs on the UI event loop.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> onFire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// The wall clock and the timers of code that waits. Production code uses
// Clock::system(); tests hand in a clock they advance by hand, so waits of
// seconds take no real time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;  // UTC
    virtual std::unique_ptr<Timer> createTimer() = 0;

    // Microseconds since the epoch; the real clock has that resolution.
    virtual qint64 nowMicros() const { return now().toMSecsSinceEpoch() * 1000; }
    qint64 nowSeconds() const { return now().toSecsSinceEpoch(); }

    // The real clock and QTimer-based timers; one shared instance.
    static std::shared_ptr<Clock> system();
};

}  // namespace async
