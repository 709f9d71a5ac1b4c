/*
 * Checks how StreamController passes values, errors and the end of a stream to its listeners, and
 * how spawn() treats a failing detached task. Events added to a controller wait for a later turn
 * of the event loop, so the tests add first, then drain the loop and compare what was recorded. A
 * Subscription owns the listening: cancelling or destroying it ends delivery.
 */
#include "async/stream.h"
#include "async/task.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QString>
#include <QStringList>

#include <stdexcept>

using namespace async;
using testing_support::drainEvents;

namespace {

struct Recorder {
    QStringList events;
    // The callbacks capture this, so the Recorder must stay in place for as long as the returned
    // subscription lives.
    Subscription listenTo(const Stream<int>& s) {
        return s.listen([this](const int& v) { events << QString::number(v); },
                        [this](std::exception_ptr) { events << QStringLiteral("error"); },
                        [this] { events << QStringLiteral("done"); });
    }
};

}  // namespace

TEST(StreamTest, DeliversLaterInOrderNeverInline) {
    StreamController<int> c;
    Recorder r;
    auto sub = r.listenTo(c.stream());
    c.add(1);
    // An error is an event like the others: it keeps its place between 1 and 2 and does not end
    // the stream.
    c.addError(std::make_exception_ptr(std::runtime_error("x")));
    c.add(2);
    c.close();
    EXPECT_TRUE(r.events.isEmpty()) << "delivery must wait for a later turn";
    drainEvents();
    EXPECT_EQ(r.events, (QStringList{"1", "error", "2", "done"}));
}

TEST(StreamTest, SingleListenerBuffersUntilListenedAndRefusesASecond) {
    StreamController<int> c;
    c.add(7);
    Recorder r;
    auto sub = r.listenTo(c.stream());
    // The refused second listen must not disturb the first listener, which still receives the
    // buffered 7 below.
    EXPECT_THROW(c.stream().listen([](const int&) {}), std::logic_error);
    drainEvents();
    EXPECT_EQ(r.events, QStringList{"7"});
}

TEST(StreamTest, BroadcastDeliversToEveryListenerFromWhenItListened) {
    StreamController<int> c(StreamOptions{.broadcast = true});
    c.add(0);  // nobody listens: dropped
    Recorder a, b;
    auto sa = a.listenTo(c.stream());
    c.add(1);
    auto sb = b.listenTo(c.stream());
    c.add(2);
    drainEvents();
    EXPECT_EQ(a.events, (QStringList{"1", "2"}));
    EXPECT_EQ(b.events, QStringList{"2"});
}

TEST(StreamTest, CancelStopsDeliveryAlsoOfEventsAlreadyQueued) {
    int cancels = 0;
    StreamController<int> c(StreamOptions{.onCancel = [&] { ++cancels; }});
    Recorder r;
    auto sub = r.listenTo(c.stream());
    c.add(1);
    sub.cancel();
    // A second cancel has no effect, so onCancel is counted once.
    sub.cancel();
    drainEvents();
    EXPECT_TRUE(r.events.isEmpty());
    EXPECT_EQ(cancels, 1);
}

TEST(StreamTest, DestroyingTheSubscriptionCancels) {
    StreamController<int> c(StreamOptions{.broadcast = true});
    Recorder r;
    { auto sub = r.listenTo(c.stream()); }
    EXPECT_FALSE(c.hasListener());
    c.add(1);
    drainEvents();
    EXPECT_TRUE(r.events.isEmpty());
}

TEST(StreamTest, OnListenRunsForTheFirstListener) {
    int listens = 0;
    StreamController<int> c(StreamOptions{.broadcast = true, .onListen = [&] { ++listens; }});
    auto a = c.stream().listen([](const int&) {});
    auto b = c.stream().listen([](const int&) {});
    EXPECT_EQ(listens, 1);
}

TEST(StreamTest, AddAfterCloseThrows) {
    StreamController<int> c;
    c.close();
    EXPECT_THROW(c.add(1), std::logic_error);
    // Closing twice is allowed, while adding after the close is an error of the caller.
    EXPECT_NO_THROW(c.close());
}

TEST(StreamTest, MapTransformsAndTurnsThrowsIntoErrors) {
    StreamController<int> c;
    auto mapped = c.stream().map([](const int& v) {
        // A throw in the mapping function costs only that one value: -1 arrives as an error, and 2
        // still comes through as "20".
        if (v < 0) throw std::invalid_argument("negative");
        return QString::number(v * 10);
    });
    QStringList seen;
    auto sub = mapped.listen([&](const QString& s) { seen << s; }, [&](std::exception_ptr) { seen << "error"; });
    c.add(1);
    c.add(-1);
    c.add(2);
    drainEvents();
    EXPECT_EQ(seen, (QStringList{"10", "error", "20"}));
}

TEST(SpawnTest, AnExceptionOfADetachedTaskIsLoggedNotThrown) {
    testing_support::LogCapture log;
    bool finished = false;
    // The lambda takes the flag as a parameter instead of capturing it. A coroutine keeps its
    // parameters in its own frame, whereas captures would live in the temporary lambda, which is
    // gone by the time the timer resumes the task.
    spawn(
        [](bool& done) -> QCoro::Task<void> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(1);
            co_await timer;
            done = true;
            throw std::runtime_error("mail server down");
        }(finished),
        QStringLiteral("protocol mail failed"), QStringLiteral("entries"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return finished; }));
    // The flag is set just before the throw, so the loop is drained once more to let the exception
    // reach the log.
    drainEvents();
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].message, "protocol mail failed");
    EXPECT_EQ(log.entries[0].name, "entries");
    EXPECT_EQ(log.entries[0].error, "mail server down");
}
