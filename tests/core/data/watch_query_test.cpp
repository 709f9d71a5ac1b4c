/*
 * Checks when watchQuery runs its fetch and which results reach the listener. A query fetches on
 * listen and again 150 ms after the last signal, where a signal is a realtime change, a rejoined
 * channel, a call of refreshOpenLists() or an event on its own refresh stream. HTTP and socket
 * traffic with the fake service really runs, while delays depend on a manual clock. Tests
 * therefore first wait until a message has arrived or a timer is set, and only then advance the
 * clock.
 */
#include "core/data/watch_query.h"

#include "backend/completion.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "support/fake_hosted_service.h"
#include "support/manual_clock.h"
#include "support/stream_recorder.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using testing_support::FakeReply;
using testing_support::StreamRecorder;
using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

class WatchQueryTest : public ::testing::Test {
protected:
    testing_support::FakeHostedService service;
    // Shared with the client, so the 150 ms delay and the reconnect delay fall due only when a
    // test advances it.
    std::shared_ptr<testing_support::ManualClock> clock = std::make_shared<testing_support::ManualClock>();
    std::shared_ptr<backend::SupabaseClient> client = backend::SupabaseClient::create(
        service.url(), service.key(),
        {.http = std::make_shared<backend::NetworkHttpClient>(), .clock = clock});

    void SetUp() override {
        // With the random part at zero the first reconnect is due after exactly 1000 ms, which the
        // dropped-socket test waits for.
        client->realtime().setJitter([] { return 0.0; });  // reconnect delays as planned
        // Each reply carries the next number, so a delivered value tells which fetch it came from:
        // 1 for the first, 2 for the second.
        service.on("GET", "/rest/v1/sites", [this](const auto&) {
            return FakeReply::json(QJsonArray{QJsonObject{{"n", ++served}}});
        });
    }

    // A query over `tables` whose value is the number the service served.
    async::Stream<int> sitesQuery(QStringList tables = {"sites"}, WatchQueryOptions options = {}) {
        // The fetch captures this shared pointer rather than the fixture, so it keeps the client
        // alive by itself.
        auto c = client;
        return watchQuery<int>(
            client,
            [c]() -> QCoro::Task<int> {
                const QJsonArray rows = co_await c->from("sites").select().rows();
                co_return rows.first().toObject().value("n").toInt();
            },
            std::move(tables), std::move(options));
    }

    int fetches() const { return service.count("GET", "/rest/v1/sites"); }
    // Waits until the service sees exactly n joined channels. Joining goes over the socket, so it
    // is not finished when listen returns.
    bool joined(int n = 1) {
        return waitUntil([&] { return service.joinedChannels().size() == n; });
    }
    // Advances the clock in steps so that sockets and replies keep flowing.
    void advance(std::chrono::milliseconds by) {
        clock->advance(by);
        testing_support::drainEvents();
    }

    int served = 0;
};

TEST_F(WatchQueryTest, FetchesOnceOnListenAndAgainOnlyWhenSignalled) {
    StreamRecorder<int> rec(sitesQuery());
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.values, QList<int>{1});
    ASSERT_TRUE(joined());
    // Far more than 150 ms, so a fetch triggered by the first join itself would have shown up.
    advance(10s);
    EXPECT_EQ(fetches(), 1);
}

TEST_F(WatchQueryTest, ABurstOfLocalWritesFetchesOnce150msAfterTheLast) {
    StreamRecorder<int> rec(sitesQuery());
    ASSERT_TRUE(rec.waitFor(1));
    // Signals come at 0, 50 and 100 ms and each restarts the 150 ms wait, so the fetch is due at
    // 250 ms. The steps below check 249 ms and then 250 ms.
    refreshOpenLists();
    advance(50ms);
    refreshOpenLists();
    advance(50ms);
    refreshOpenLists();
    advance(149ms);
    EXPECT_EQ(fetches(), 1);
    advance(1ms);
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(fetches(), 2);
    // Would reveal a fetch left over from one of the two earlier signals.
    advance(1s);
    EXPECT_EQ(fetches(), 2);
}

TEST_F(WatchQueryTest, ARealtimeChangeFetches150msLaterAndADroppedSocketRejoinsAndFetches) {
    StreamRecorder<int> rec(sitesQuery({"sites", "entries"}));
    ASSERT_TRUE(rec.waitFor(1));
    ASSERT_TRUE(joined());
    const QString topic = service.joinedChannels().firstKey();
    EXPECT_TRUE(topic.startsWith("realtime:watch:sites,entries:"));
    EXPECT_EQ(service.joinedChannels().value(topic), QStringList({"sites", "entries"}));
    // joined() shows only the service's side. The client must also have handled the reply before
    // changes are pushed.
    ASSERT_TRUE(waitUntil([&] { return client->realtime().channels().value(0)->state() == backend::RealtimeChannel::State::joined; }));

    // Only the second push names a table this query watches.
    service.pushChange("customers");
    service.pushChange("entries", "UPDATE");
    // The push arrives over the socket, so the test waits until it has set the timer. Advancing
    // earlier would move the clock before there was anything to fall due.
    ASSERT_TRUE(waitUntil([&] { return clock->nextDue() == 150ms; }));
    advance(149ms);
    EXPECT_EQ(fetches(), 1);
    advance(1ms);
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(fetches(), 2);

    service.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return clock->nextDue() == 1000ms; }));
    advance(1s);
    ASSERT_TRUE(waitUntil([&] { return service.frames("phx_join").size() == 2; }));
    // The rejoin must ask for the same tables as the first join, or changes would stop arriving
    // after a reconnect.
    EXPECT_EQ(service.frames("phx_join")[1].value("payload").toObject().value("config"),
              service.frames("phx_join")[0].value("payload").toObject().value("config"));
    // Rejoining counts as a signal, because changes made while the socket was down were not
    // delivered.
    ASSERT_TRUE(waitUntil([&] { return clock->nextDue() == 150ms; }));
    advance(150ms);
    ASSERT_TRUE(rec.waitFor(3));
    EXPECT_EQ(fetches(), 3);
}

TEST_F(WatchQueryTest, AFailedFetchIsAnErrorEventAndTheNextSignalFetchesAgain) {
    bool fail = true;
    service.on("GET", "/rest/v1/sites", [&](const auto&) {
        if (fail) return FakeReply::error(500, "XX000", "database down");
        return FakeReply::json(QJsonArray{QJsonObject{{"n", 7}}});
    });
    StreamRecorder<int> rec(sitesQuery());
    ASSERT_TRUE(waitUntil([&] { return rec.errors.size() == 1; }));
    // Only a ServiceError is caught, so an error of another type escapes and fails the test.
    try {
        std::rethrow_exception(rec.errors[0]);
    } catch (const backend::ServiceError& e) {
        EXPECT_EQ(e.status(), 500);
    }
    fail = false;
    refreshOpenLists();
    advance(150ms);
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.values, QList<int>{7});
    // The error was an event on a stream that stays open, not its end.
    EXPECT_FALSE(rec.done);
}

TEST_F(WatchQueryTest, CancellingWhileAFetchRunsDeliversNothingMoreAndRemovesTheChannel) {
    // Holds the fetch open so that the cancel falls between its start and its result.
    auto gate = std::make_shared<backend::Completion>();
    int started = 0;
    auto stream = watchQuery<int>(
        client,
        [gate, &started]() -> QCoro::Task<int> {
            ++started;
            co_await gate->wait();
            co_return 1;
        },
        {"sites"});
    StreamRecorder<int> rec(stream);
    ASSERT_TRUE(joined());
    ASSERT_EQ(started, 1);
    // The stream takes one listener, and the recorder already is it.
    EXPECT_THROW(stream.listen([](const int&) {}), std::logic_error);

    rec.cancel();
    // The fetch now completes with no listener left, and its result must be dropped.
    gate->complete();
    testing_support::drainEvents();
    refreshOpenLists();
    advance(1s);
    EXPECT_TRUE(rec.values.isEmpty());
    EXPECT_TRUE(rec.errors.isEmpty());
    EXPECT_EQ(started, 1);
    // The client forgets the channel at once, while the leave message still has to travel to the
    // service, hence the wait below.
    EXPECT_TRUE(client->realtime().channels().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return service.frames("phx_leave").size() == 1; }));
}

TEST_F(WatchQueryTest, AQueryWithoutTablesStillFetchesOnLocalWritesAndRefresh) {
    async::StreamController<async::Signal> refresh(async::StreamOptions{.broadcast = true});
    StreamRecorder<int> rec(sitesQuery({}, {.refresh = refresh.stream()}));
    ASSERT_TRUE(rec.waitFor(1));
    ASSERT_TRUE(joined());
    // The channel is joined even without tables; its name then has an empty middle part,
    // "watch::".
    EXPECT_TRUE(service.joinedChannels().first().isEmpty());
    EXPECT_TRUE(service.joinedChannels().firstKey().startsWith("realtime:watch::"));

    refreshOpenLists();
    advance(150ms);
    ASSERT_TRUE(rec.waitFor(2));
    refresh.add({});
    advance(150ms);
    ASSERT_TRUE(rec.waitFor(3));
    EXPECT_EQ(fetches(), 3);
}

TEST_F(WatchQueryTest, RefreshOpenListsMakesEveryOpenListFetchOnce) {
    StreamRecorder<int> a(sitesQuery());
    StreamRecorder<int> b(sitesQuery({"entries"}));
    StreamRecorder<int> c(sitesQuery({"sites", "entries"}));
    ASSERT_TRUE(waitUntil([&] { return fetches() == 3; }));
    ASSERT_TRUE(a.waitFor(1) && b.waitFor(1) && c.waitFor(1));
    refreshOpenLists();
    advance(149ms);
    EXPECT_EQ(fetches(), 3);
    advance(1ms);
    ASSERT_TRUE(a.waitFor(2) && b.waitFor(2) && c.waitFor(2));
    advance(1s);
    // Three first fetches plus one for each open list: 3 + 3 = 6.
    EXPECT_EQ(fetches(), 6);
}

TEST_F(WatchQueryTest, AnOlderFetchNeverReplacesANewerDeliveredOne) {
    QList<std::shared_ptr<backend::Completion>> gates;
    QList<std::optional<int>> outcomes;  // nullopt: fail
    auto stream = watchQuery<int>(
        client,
        [&]() -> QCoro::Task<int> {
            // The index is taken before the coroutine suspends, so each fetch keeps its own gate
            // and outcome however many start later.
            const int i = static_cast<int>(gates.size());
            auto gate = std::make_shared<backend::Completion>();
            gates.append(gate);
            co_await gate->wait();
            if (!outcomes[i]) throw std::runtime_error("fetch failed");
            co_return *outcomes[i];
        },
        {"sites"});
    outcomes = {1, std::nullopt, 3, 4};
    StreamRecorder<int> rec(stream);
    // Listening starts fetch 0 and the three signals start 1 to 3. A fetch still running does not
    // hold back the next, so four are open at once.
    for (int i = 1; i < 4; ++i) {
        refreshOpenLists();
        advance(150ms);
    }
    ASSERT_EQ(gates.size(), 4);
    gates[2]->complete();  // the third fetch finishes first and is delivered
    ASSERT_TRUE(rec.waitFor(1));
    gates[0]->complete();  // older: dropped
    gates[1]->complete();  // older error: dropped
    testing_support::drainEvents();
    gates[3]->complete();  // newer: delivered
    ASSERT_TRUE(rec.waitFor(2));
    testing_support::drainEvents();
    // Value 1 and the failure of the second fetch came after the third was delivered, so neither
    // appears.
    EXPECT_EQ(rec.values, QList<int>({3, 4}));
    EXPECT_TRUE(rec.errors.isEmpty());
}

TEST_F(WatchQueryTest, QueriesStartedInTheSameMicrosecondGetDistinctChannels) {
    // The manual clock does not move between the two, so the time alone would give both channels
    // the same name.
    StreamRecorder<int> a(sitesQuery({"sites"}));
    StreamRecorder<int> b(sitesQuery({"sites"}));
    const auto channels = client->realtime().channels();
    ASSERT_EQ(channels.size(), 2);
    EXPECT_NE(channels[0]->name(), channels[1]->name());
    const QStringList first = channels[0]->name().split(':');
    const QStringList second = channels[1]->name().split(':');
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0], "watch");
    EXPECT_EQ(first[1], "sites");
    // The last part starts from the clock's microseconds but may be ahead of it, since a name
    // already used pushes the next one up by one.
    EXPECT_GE(first[2].toLongLong(), clock->nowMicros());
    EXPECT_EQ(second[2].toLongLong(), first[2].toLongLong() + 1);
}

}  // namespace
