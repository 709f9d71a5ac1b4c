/*
 * Runs the timer contract of async::Clock twice, once on the system clock in real time and once on
 * the manual clock, where time moves only through advance(). A timer holds one shot at a time, so
 * starting, cancelling or destroying it decides what becomes of the pending shot.
 */
#include "async/clock.h"

#include "support/event_loop.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ClockTest, SystemTimersFireOnceAndRestartOrCancelReplacesTheShot) {
    auto timer = async::Clock::system()->createTimer();
    QStringList fired;
    timer->start(30ms, [&] { fired.append("first"); });
    timer->start(10ms, [&] { fired.append("second"); });
    EXPECT_TRUE(timer->isActive());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !fired.isEmpty(); }));
    // Waits past the 30 ms of the replaced shot, so a "first" that survived the restart would show
    // up in the list.
    QTest::qWait(40);
    EXPECT_EQ(fired, QStringList{"second"});
    EXPECT_FALSE(timer->isActive());

    timer->start(5ms, [&] { fired.append("cancelled"); });
    timer->cancel();
    QTest::qWait(20);
    EXPECT_EQ(fired, QStringList{"second"});

    const qint64 micros = async::Clock::system()->nowMicros();
    EXPECT_NEAR(double(micros / 1000), double(QDateTime::currentMSecsSinceEpoch()), 1000.0);
}

TEST(ClockTest, ManualClockFiresDueTimersInOrderWhileAdvancing) {
    auto clock = std::make_shared<testing_support::ManualClock>();
    const QDateTime start = clock->now();
    auto a = clock->createTimer();
    auto b = clock->createTimer();
    auto c = clock->createTimer();
    QList<qint64> firedAt;  // ms after start
    auto record = [&] { firedAt.append(start.msecsTo(clock->now())); };
    a->start(300ms, record);
    b->start(100ms, [&] {
        record();
        // Armed at 100 ms for 150 ms more, it is due at 250 ms, inside the same advance(299ms).
        // The clock therefore has to look for due timers again after each shot.
        b->start(150ms, record);  // re-armed from inside its own shot
    });
    c->start(200ms, record);
    c.reset();  // destroyed: never fires
    EXPECT_EQ(clock->nextDue(), 100ms);
    clock->advance(299ms);
    EXPECT_EQ(firedAt, (QList<qint64>{100, 250}));
    clock->advance(1ms);
    EXPECT_EQ(firedAt, (QList<qint64>{100, 250, 300}));
    EXPECT_EQ(clock->pendingTimers(), 0);
    EXPECT_EQ(start.msecsTo(clock->now()), 300);
}
