/*
 * Checks how a provider container builds, caches, rebuilds and disposes values. Providers and
 * their build counters are shared at namespace level while each test creates its own container, so
 * state starts fresh but counters have to be reset. A change marks dependents as stale; they
 * rebuild in a later turn of the event loop or at once when read, which is why tests drain events
 * between a change and its check. Streams, futures and asynchronous notifiers follow the same
 * path, with results wrapped in a value that can be loading, data or error.
 */
#include "state/providers.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QStringList>
#include <QTimer>

#include <stdexcept>

using namespace state;
using testing_support::drainEvents;

namespace {

class Counter : public Notifier<int> {
public:
    int build() override { return 0; }
    void increment() { setState(state() + 1); }
};

const auto counterProvider = notifierProvider<Counter>("counterProvider", keepAlive);

// Counts builds across containers, so a test sets it to zero before relying on it.
int doubledBuilds = 0;
const auto doubledProvider = provider<int>("doubledProvider", [](Ref& ref) {
    ++doubledBuilds;
    return ref.watch(counterProvider) * 2;
});

class Flag : public Notifier<bool> {
public:
    bool build() override { return true; }
    void set(bool v) { setState(v); }
};
const auto flagProvider = notifierProvider<Flag>("flagProvider", keepAlive);
const auto otherCounterProvider = notifierProvider<Counter>("otherCounterProvider", keepAlive);

int switchingBuilds = 0;
const auto switchingProvider = provider<int>("switchingProvider", [](Ref& ref) {
    ++switchingBuilds;
    // Just the chosen branch is evaluated, so a build depends on the flag and one of the two
    // counters, not on both.
    return ref.watch(flagProvider) ? ref.watch(counterProvider) : ref.watch(otherCounterProvider);
});

}  // namespace

TEST(ContainerTest, DependentRebuildsInALaterTurnAndNotifiesEveryNewValue) {
    ProviderContainer c;
    doubledBuilds = 0;
    QList<int> seen;
    // The final argument asks for the current value at once, which is where the first 0 comes
    // from. The subscription has to be kept, as it is what holds the provider in use.
    auto sub = c.listen(doubledProvider, [&](const int& v) { seen << v; }, true);
    EXPECT_EQ(seen, QList<int>{0});
    c.read(counterProvider.notifier()).increment();
    EXPECT_EQ(seen, QList<int>{0}) << "the dependent rebuilds in a later turn";
    c.read(counterProvider.notifier()).increment();
    drainEvents();
    // The rebuild sees the counter at 2 and yields 4; the intermediate 2 is never produced. With
    // the first build that makes two builds.
    EXPECT_EQ(seen, (QList<int>{0, 4})) << "two changes in one turn: one rebuild";
    EXPECT_EQ(doubledBuilds, 2);
}

TEST(ContainerTest, ReadingADirtyProviderRebuildsItAtOnce) {
    ProviderContainer c;
    auto sub = c.listen(doubledProvider, [](const int&) {});
    c.read(counterProvider.notifier()).increment();
    // No events are drained here, so the 2 can come only from a rebuild triggered by the read
    // itself.
    EXPECT_EQ(c.read(doubledProvider), 2);
}

TEST(ContainerTest, DependenciesAreCollectedAgainOnEveryBuild) {
    ProviderContainer c;
    auto sub = c.listen(switchingProvider, [](const int&) {});
    EXPECT_EQ(c.read(switchingProvider), 0);
    c.read(flagProvider.notifier()).set(false);
    drainEvents();
    // Reset after the switch has been rebuilt, so that build is not mistaken for a reaction to the
    // counter.
    switchingBuilds = 0;
    c.read(counterProvider.notifier()).increment();  // no longer watched
    drainEvents();
    EXPECT_EQ(switchingBuilds, 0);
    c.read(otherCounterProvider.notifier()).increment();
    drainEvents();
    EXPECT_EQ(switchingBuilds, 1);
    EXPECT_EQ(c.read(switchingProvider), 1);
}

namespace {
int disposals = 0;
const auto autoProvider = provider<int>("autoProvider", [](Ref& ref) {
    ref.onDispose([] { ++disposals; });
    return 1;
});
const auto keptProvider = provider<int>(
    "keptProvider",
    [](Ref& ref) {
        ref.onDispose([] { ++disposals; });
        return 1;
    },
    keepAlive);
}  // namespace

// Disposal is decided at the end of a turn, not when the last listener leaves. That lets a
// listener be replaced within one turn without losing the value, while a keep-alive provider
// outlasts its listeners altogether.
TEST(ContainerTest, AutoDisposeWaitsForTheEndOfTheTurnInWhichTheLastListenerLeft) {
    struct Case {
        const char* name;
        bool relistenInSameTurn;
        bool keepAliveProvider;
        int expectedDisposals;
    };
    const Case cases[] = {
        {"last listener left", false, false, 1},
        {"a new listener came in the same turn", true, false, 0},
        {"keep-alive provider", false, true, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ProviderContainer c;
        disposals = 0;
        const auto& p = tc.keepAliveProvider ? keptProvider : autoProvider;
        auto sub = c.listen(p, [](const int&) {});
        drainEvents();
        sub.cancel();
        // Declared outside the condition so that the new subscription still exists when events are
        // drained.
        async::Subscription again;
        if (tc.relistenInSameTurn) again = c.listen(p, [](const int&) {});
        EXPECT_TRUE(c.exists(p)) << "never disposed within the turn";
        drainEvents();
        EXPECT_EQ(disposals, tc.expectedDisposals);
        EXPECT_EQ(c.exists(p), tc.expectedDisposals == 0);
    }
}

TEST(ContainerTest, ARebuildDoesNotDisposeItsDependencies) {
    ProviderContainer c;
    disposals = 0;
    // During a rebuild the dependencies are collected anew, so the auto-disposed one could briefly
    // seem unused. It must survive that: the result goes from 1 + 0 to 1 + 1 with no disposal.
    const auto dependent = provider<int>("dependent", [](Ref& ref) {
        return ref.watch(autoProvider) + ref.watch(counterProvider);
    });
    auto sub = c.listen(dependent, [](const int&) {});
    c.read(counterProvider.notifier()).increment();
    drainEvents();
    EXPECT_EQ(c.read(dependent), 2);
    EXPECT_EQ(disposals, 0);
    sub.cancel();
    drainEvents();
    // The dependent was the sole user of this provider, so its own disposal sets off the next one.
    EXPECT_FALSE(c.exists(autoProvider)) << "disposing the dependent frees its dependency";
    EXPECT_EQ(disposals, 1);
}

namespace {
int familyBuilds = 0;
const auto greetingProvider = providerFamily<QString, QString>("greetingProvider", [](Ref&, const QString& who) {
    ++familyBuilds;
    return QStringLiteral("Hallo ") + who;
});
}  // namespace

// Members are found by comparing keys, not by object: two separate calls with "Ana" share a build,
// and "Ben" adds the second.
TEST(ContainerTest, FamilyMembersAreSharedPerEqualKey) {
    ProviderContainer c;
    familyBuilds = 0;
    auto a = c.listen(greetingProvider(QStringLiteral("Ana")), [](const QString&) {});
    auto b = c.listen(greetingProvider(QStringLiteral("Ana")), [](const QString&) {});
    auto d = c.listen(greetingProvider(QStringLiteral("Ben")), [](const QString&) {});
    EXPECT_EQ(familyBuilds, 2);
    EXPECT_EQ(c.read(greetingProvider(QStringLiteral("Ben"))), "Hallo Ben");
}

TEST(ContainerTest, InvalidatingAFamilyRebuildsEveryLiveMember) {
    ProviderContainer c;
    familyBuilds = 0;
    QStringList seen;
    auto a = c.listen(greetingProvider(QStringLiteral("Ana")), [&](const QString& v) { seen << v; });
    auto d = c.listen(greetingProvider(QStringLiteral("Ben")), [&](const QString& v) { seen << v; });
    EXPECT_EQ(familyBuilds, 2);
    // The rebuilt greetings equal the old ones, yet listeners are still told. They did not ask for
    // the initial value, so the list holds just these notifications.
    c.invalidateFamily(greetingProvider);
    drainEvents();
    EXPECT_EQ(familyBuilds, 4) << "both members built again";
    // Sorted because the order in which members rebuild is not part of the check.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Hallo Ana"), QStringLiteral("Hallo Ben")}));
}

TEST(ContainerTest, OverridesReplaceProvidersAndWholeFamilies) {
    // One override supplies a fixed value and skips the build, which would have given 1; the other
    // replaces the build function for whatever key is asked for.
    ProviderContainer c({.overrides = {
                             keptProvider.overrideWithValue(41),
                             greetingProvider.overrideWith([](Ref&, const QString& who) { return "Hi " + who; }),
                         }});
    EXPECT_EQ(c.read(keptProvider), 41);
    EXPECT_EQ(c.read(greetingProvider(QStringLiteral("Ana"))), "Hi Ana");
}

namespace {
struct Recording : ProviderObserver {
    QStringList failures;
    void providerDidFail(const QString& name, std::exception_ptr, ProviderContainer&) override { failures << name; }
};
// The return type is spelled out because a lambda that only throws would otherwise be deduced as
// returning void.
const auto failingProvider =
    provider<int>("failingProvider", [](Ref&) -> int { throw std::runtime_error("no value"); });
}  // namespace

TEST(ContainerTest, AFailingBuildIsReportedOnceAndRethrownToReaders) {
    auto observer = std::make_shared<Recording>();
    ProviderContainer c({.observers = {observer}});
    EXPECT_THROW(c.read(failingProvider), std::runtime_error);
    EXPECT_EQ(observer->failures, QStringList{"failingProvider"});
    // The error passes through watch(), so a dependent fails with the same exception type as its
    // source.
    const auto dependent = provider<int>("dependentOfFailing", [](Ref& ref) { return ref.watch(failingProvider); });
    EXPECT_THROW(c.read(dependent), std::runtime_error);
}

// ---------------------------------------------------------------- streams

namespace {
struct Source {
    QList<async::StreamController<int>> controllers;
};
// Points at a local of the running test and has to be set before the provider is first built,
// since the build dereferences it.
Source* source = nullptr;
const auto numbersProvider = streamProvider<int>("numbersProvider", [](Ref&) {
    // A build adds a controller instead of reusing one, so the index tells which build a stream
    // belongs to: 0 is the first, 1 the one after an invalidation.
    source->controllers.append(async::StreamController<int>());
    return source->controllers.last().stream();
});
}  // namespace

TEST(ContainerTest, StreamProviderGoesFromLoadingToDataAndKeepsTheValueThroughErrors) {
    Source s;
    source = &s;
    ProviderContainer c;
    QList<AsyncValue<int>> seen;
    auto sub = c.listen(numbersProvider, [&](const AsyncValue<int>& v) { seen << v; }, true);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].isLoading());
    EXPECT_FALSE(seen[0].hasValue());
    s.controllers[0].add(5);
    // Stream events arrive in a later turn. Draining after each step keeps value and error apart,
    // giving exactly three states: loading, 5, and the error that still carries 5.
    drainEvents();
    s.controllers[0].addError(std::make_exception_ptr(std::runtime_error("offline")));
    drainEvents();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[1].valueOrNull(), 5);
    EXPECT_TRUE(seen[2].hasError());
    EXPECT_EQ(seen[2].valueOrNull(), 5) << "an error keeps the previous value";
    EXPECT_FALSE(seen[2].isLoading());
}

TEST(ContainerTest, InvalidateDuringAPendingStreamSwitchesToTheNewStream) {
    Source s;
    source = &s;
    ProviderContainer c;
    QList<AsyncValue<int>> seen;
    auto sub = c.listen(numbersProvider, [&](const AsyncValue<int>& v) { seen << v; });
    s.controllers[0].add(1);
    drainEvents();
    c.invalidate(numbersProvider);
    // Added before the event loop turns, when a listener still attached to the first stream could
    // pass it on.
    s.controllers[0].add(99);  // the old stream: ignored from now on
    drainEvents();
    ASSERT_EQ(s.controllers.size(), 2);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen.last().isLoading());
    EXPECT_EQ(seen.last().valueOrNull(), 1) << "reload keeps the previous value";
    s.controllers[1].add(2);
    drainEvents();
    EXPECT_EQ(seen.last().valueOrNull(), 2);
    // Looks through the whole history, as a stale value shown briefly would be hidden by the final
    // state.
    for (const auto& v : seen) EXPECT_NE(v.valueOrNull(), 99);
}

// ---------------------------------------------------------------- futures

namespace {
// The timer is a local of the coroutine, so it lives in the coroutine frame until the wait is
// over.
QCoro::Task<int> later(int value, int ms) {
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    co_await t;
    co_return value;
}
int futureCalls = 0;
// The result is the number of the run, so a 1 can come only from the first call and a 2 from the
// second.
const auto answerProvider = futureProvider<int>("answerProvider", [](Ref&) { return later(++futureCalls, 5); });
}  // namespace

TEST(ContainerTest, FutureProviderDropsTheResultOfAnInvalidatedRun) {
    ProviderContainer c;
    futureCalls = 0;
    QList<AsyncValue<int>> seen;
    auto sub = c.listen(answerProvider, [&](const AsyncValue<int>& v) { seen << v; }, true);
    EXPECT_TRUE(seen.last().isLoading());
    c.invalidate(answerProvider);
    drainEvents();
    ASSERT_TRUE(testing_support::waitUntil([&] { return seen.last().hasValue(); }));
    // The first run needs 5 ms, so after another 20 ms a late result of it would have shown up.
    QTest::qWait(20);
    EXPECT_EQ(seen.last().valueOrNull(), 2);
    for (const auto& v : seen) EXPECT_NE(v.valueOrNull(), 1) << "the first run's result is dropped";
}

// ---------------------------------------------------------------- notifiers

namespace {
class Saver : public AsyncNotifier<int> {
public:
    QCoro::Task<int> build() override { co_return 0; }
    QCoro::Task<bool> save(int value) {
        // Keeps the notifier alive while the coroutine is suspended; mounted() is called on it
        // after the wait, possibly when the provider has already been disposed.
        auto self = retain();
        // Carries the previous value into the loading state, so readers still have something to
        // show during the save.
        setState(AsyncValue<int>::loading().copyWithPrevious(state()));
        const int stored = co_await later(value, 5);
        // The provider may have been disposed during the wait, so the outcome is stored only if it
        // is still there; false tells the caller that it was dropped.
        if (!mounted()) co_return false;
        setState(AsyncValue<int>::data(stored));
        co_return true;
    }
};
const auto saverProvider = asyncNotifierProvider<Saver>("saverProvider");
}  // namespace

TEST(ContainerTest, AsyncNotifierStoresItsOutcomeOnlyWhileMounted) {
    {
        ProviderContainer c;
        auto sub = c.listen(saverProvider, [](const AsyncValue<int>&) {});
        EXPECT_EQ(c.read(saverProvider).valueOrNull(), 0) << "a build without suspension completes at once";
        EXPECT_TRUE(QCoro::waitFor(c.read(saverProvider.notifier()).save(7)));
        EXPECT_EQ(c.read(saverProvider).valueOrNull(), 7);
    }
    {
        ProviderContainer c;
        auto sub = c.listen(saverProvider, [](const AsyncValue<int>&) {});
        // The task starts running at once and suspends at its timer, so cancelling the
        // subscription next hits it in the middle of the save.
        auto task = c.read(saverProvider.notifier()).save(7);
        sub.cancel();
        drainEvents();  // disposed while the save runs
        EXPECT_FALSE(c.exists(saverProvider));
        EXPECT_FALSE(QCoro::waitFor(std::move(task)));
    }
}

TEST(ContainerTest, WatcherSubscriptionsEndWithTheirOwner) {
    ProviderContainer c;
    QList<int> seen;
    {
        Watcher w(c);
        w.watch(counterProvider, [&](const int& v) { seen << v; });
        c.read(counterProvider.notifier()).increment();
    }
    c.read(counterProvider.notifier()).increment();
    // Watching delivers the current 0 and then the 1, without draining, since the notifier tells
    // its own listeners directly. The second increment comes after the watcher's scope and is not
    // seen.
    EXPECT_EQ(seen, (QList<int>{0, 1}));
}

TEST(ContainerTest, ACircularDependencyFailsInsteadOfRecursing) {
    ProviderContainer c;
    // The build function needs the provider that is being defined from it, so it goes through a
    // static pointer, which is set before the first read runs the build.
    static Provider<int>* self = nullptr;
    static const auto loop = provider<int>("loop", [](Ref& ref) { return ref.watch(*self); });
    self = const_cast<Provider<int>*>(&loop);
    EXPECT_THROW(c.read(loop), std::logic_error);
}
