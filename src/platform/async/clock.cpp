/*
 * Implements the real clock: UTC wall time, plus one-shot timers built on QTimer. A timer holds
 * one pending callback, which start() replaces, cancel() drops and the timeout hands over to be
 * run.
 */
#include "async/clock.h"

#include "log/developer_log.h"

#include <QTimer>

#include <chrono>

namespace async {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer() {
        timer_.setSingleShot(true);
        // Qt's default coarse timers may be off by 5%, so a 30 s wait could drift by 1.5 s.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Emptied before the call because the callback may start this timer again, as
            // AuthClient::tick() does; clearing afterwards would wipe the new callback.
            auto fn = std::move(onFire_);
            onFire_ = {};
            if (!fn) return;
            try {
                fn();
            } catch (...) {
                devlog::write(QStringLiteral("timer callback failed"), QStringLiteral("async"),
                              std::current_exception());
            }
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> onFire) override {
        onFire_ = std::move(onFire);
        timer_.start(delay);
    }
    void cancel() override {
        timer_.stop();
        onFire_ = {};
    }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> onFire_;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    // Reads the system clock directly, since the inherited version multiplies milliseconds by 1000
    // and so always ends in three zeros.
    qint64 nowMicros() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<QtTimer>(); }
};

}  // namespace

std::shared_ptr<Clock> Clock::system() {
    static const auto instance = std::make_shared<SystemClock>();
    return instance;
}

}  // namespace async
