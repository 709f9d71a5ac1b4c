/*
 * Tests the realtime client over websockets to the fake service: joining channels, delivering
 * changes, heartbeats, reconnecting and token changes. Two sides have to be watched, since the
 * service sees a join before the client has its answer; tests therefore wait on service frames or
 * on the channel's state, depending on which side they need. Delays run on the manual clock while
 * socket traffic runs in real time. So a test waits until the next timer is armed, checks
 * nextDue() and only then advances.
 */
#include "client_fixture.h"

#include <QJsonArray>
#include <QTcpServer>

using testing_support::FakeReply;
using testing_support::waitUntil;
using namespace std::chrono_literals;

class RealtimeTest : public ClientTest {
protected:
    QStringList changes;  // "table:type" in arrival order

    void SetUp() override {
        ClientTest::SetUp();
        client->realtime().setJitter([] { return 0.0; });  // the delays as planned
    }

    // The bindings are added before subscribe(), because the join message carries them to the
    // service.
    std::shared_ptr<backend::RealtimeChannel> watch(const QString& name, const QStringList& tables) {
        auto channel = client->channel(name);
        for (const auto& t : tables)
            channel->onPostgresChanges("*", "public", t, [this](const QJsonObject& data) {
                changes.append(data.value("table").toString() + ":" + data.value("type").toString());
            });
        channel->subscribe();
        return channel;
    }
    // True once the service has taken the join. The client may not have read the answer yet, so
    // tests that need its side wait for State::joined as well.
    bool joined(const QString& name) {
        return waitUntil([&] { return service.joinedChannels().contains("realtime:" + name); });
    }
    // Counts join frames over the whole test and all sockets, so a rejoin shows up as the next
    // number.
    bool joinedTimes(int n) {
        return waitUntil([&] { return service.frames("phx_join").size() >= n; });
    }
};

TEST_F(RealtimeTest, JoinsWithItsBindingsAndDeliversChangesOfItsTables) {
    signIn("access-RT");
    auto channel = watch("watch:entries,entry_photos:1", {"entries", "entry_photos"});
    ASSERT_TRUE(joined("watch:entries,entry_photos:1"));

    const QString socketUrl = service.socketUrls().value(0);
    EXPECT_TRUE(socketUrl.startsWith("/realtime/v1/websocket?"));
    EXPECT_TRUE(socketUrl.contains("apikey=" + service.key()));
    EXPECT_TRUE(socketUrl.contains("vsn=1.0.0"));

    const QJsonObject join = service.frames("phx_join").value(0);
    EXPECT_EQ(join.value("topic"), "realtime:watch:entries,entry_photos:1");
    const QJsonObject payload = join.value("payload").toObject();
    EXPECT_EQ(payload.value("access_token"), "access-RT");
    // Compared as a whole, so an extra or missing field in the join fails too. The bindings keep
    // the order in which they were added.
    const QJsonObject expectedConfig{
        {"broadcast", QJsonObject{{"ack", false}, {"self", false}}},
        {"presence", QJsonObject{{"key", ""}, {"enabled", false}}},
        {"postgres_changes", QJsonArray{QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "entries"}},
                                        QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "entry_photos"}}}},
        {"private", false}};
    EXPECT_EQ(payload.value("config").toObject(), expectedConfig);
    ASSERT_TRUE(waitUntil([&] { return channel->state() == backend::RealtimeChannel::State::joined; }));

    // No binding covers this table. It is pushed first, so if it were delivered it would stand
    // ahead of the two expected changes.
    service.pushChange("sites");
    service.pushChange("entry_photos", "DELETE");
    service.pushChange("entries", "UPDATE");
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes, QStringList({"entry_photos:DELETE", "entries:UPDATE"}));
}

TEST_F(RealtimeTest, HeartbeatsEvery25SecondsAndReconnectsWhenOneGoesUnanswered) {
    watch("w", {"sites"});
    ASSERT_TRUE(joined("w"));
    clock->advance(25s);
    ASSERT_TRUE(waitUntil([&] { return service.frames("heartbeat").size() == 1; }));
    EXPECT_EQ(service.frames("heartbeat")[0].value("topic"), "phoenix");
    // Lets the answer to the first heartbeat arrive before answers are switched off, so that only
    // the second one stays open.
    testing_support::drainEvents();

    service.setAnswerHeartbeats(false);
    clock->advance(25s);
    ASSERT_TRUE(waitUntil([&] { return service.frames("heartbeat").size() == 2; }));
    clock->advance(25s);  // the second one is still unanswered: the socket is dead
    ASSERT_TRUE(waitUntil([&] { return service.openSockets() == 0; }));
    EXPECT_EQ(service.socketsOpened(), 1);
    testing_support::drainEvents();
    // The reconnect is planned but not yet made: the count of opened sockets is still 1 until this
    // second has passed.
    EXPECT_EQ(clock->nextDue(), 1000ms);
    clock->advance(1s);
    ASSERT_TRUE(joinedTimes(2));
    EXPECT_EQ(service.socketsOpened(), 2);
    const auto joins = service.frames("phx_join");
    // The channel keeps its bindings across sockets, so the second join asks for the same tables
    // as the first.
    EXPECT_EQ(joins[1].value("payload").toObject().value("config"), joins[0].value("payload").toObject().value("config"));
}

TEST_F(RealtimeTest, ADroppedSocketReconnectsWithGrowingDelaysAndRejoins) {
    int rejoined = 0;
    auto channel = watch("w", {"sites"});
    channel->onRejoined([&] { ++rejoined; });
    ASSERT_TRUE(waitUntil([&] { return channel->state() == backend::RealtimeChannel::State::joined; }));
    // The first join does not count as a rejoin; the callback is for joins after a loss.
    EXPECT_EQ(rejoined, 0);

    // Refusal is switched on before the drop, so that no reconnect can slip through in between.
    service.setRefuseSockets(true);
    service.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return clock->nextDue() == 1000ms; }));
    // The delays grow up to 10 seconds and stay there, which the repeated last value shows.
    for (auto delay : {1000ms, 2000ms, 5000ms, 10000ms, 10000ms}) {
        ASSERT_EQ(clock->nextDue(), delay);
        const int attempts = service.socketUrls().size();
        clock->advance(delay);
        // Waits for the new attempt to reach the service and for the next delay to be armed.
        // Without the second condition the next round could read nextDue() too early.
        ASSERT_TRUE(waitUntil([&] { return service.socketUrls().size() == attempts + 1 && clock->nextDue() > 0ms; }));
    }
    service.setRefuseSockets(false);
    clock->advance(clock->nextDue());
    ASSERT_TRUE(joinedTimes(2));
    // Five refused attempts and one success make a single rejoin.
    ASSERT_TRUE(waitUntil([&] { return rejoined == 1; }));
    service.pushChange("sites");
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
}

TEST_F(RealtimeTest, ANewTokenReachesJoinedChannelsAndRemovalLeaves) {
    auto a = watch("a", {"sites"});
    auto b = watch("b", {"entries"});
    ASSERT_TRUE(joined("a") && joined("b"));
    ASSERT_TRUE(waitUntil([&] { return b->state() == backend::RealtimeChannel::State::joined; }));

    signIn("access-NEW");
    // One frame for each of the two joined channels: the new token goes over the open socket
    // without a new join.
    ASSERT_TRUE(waitUntil([&] { return service.frames("access_token").size() == 2; }));
    for (const auto& f : service.frames("access_token"))
        EXPECT_EQ(f.value("payload").toObject().value("access_token"), "access-NEW");

    // After sign-out (which leaves and joins again) a rejoin carries no token.
    run(client->auth().signOut());
    // The two first joins plus the two after sign-out make 4. The dropped socket below adds two
    // more, which gives the 6.
    ASSERT_TRUE(waitUntil([&] { return service.frames("phx_join").size() == 4; }));
    testing_support::drainEvents();
    service.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return clock->nextDue() == 1000ms; }));
    clock->advance(1s);
    ASSERT_TRUE(waitUntil([&] { return service.frames("phx_join").size() == 6; }));
    EXPECT_FALSE(service.frames("phx_join").last().value("payload").toObject().contains("access_token"));
    ASSERT_TRUE(waitUntil([&] { return a->state() == backend::RealtimeChannel::State::joined; }));

    // Sign-out has already sent leave frames, so the removal is measured against the count so far.
    const int leaves = service.frames("phx_leave").size();
    run(client->removeChannel(a));
    ASSERT_TRUE(waitUntil([&] { return service.frames("phx_leave").size() == leaves + 1; }));
    EXPECT_EQ(service.frames("phx_leave").last().value("topic"), "realtime:a");
    // The socket is shared and stays open while b still uses it. Removing the last channel closes
    // it.
    EXPECT_EQ(service.openSockets(), 1);
    run(client->removeChannel(b));
    ASSERT_TRUE(waitUntil([&] { return service.openSockets() == 0; }));
    // Every timer on the shared clock has to be gone, including heartbeats and reconnects, or they
    // would go on running without a channel.
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(RealtimeTest, AChannelTheServerDropsOrRefusesJoinsAgainOnTheOpenSocket) {
    int rejoined = 0;
    auto channel = watch("w", {"sites"});
    channel->onRejoined([&] { ++rejoined; });
    ASSERT_TRUE(waitUntil([&] { return channel->state() == backend::RealtimeChannel::State::joined; }));

    // Set before the channel fails, so that the first attempt to join again is refused.
    service.setRefuseJoins(true);
    service.failChannel("realtime:w");
    ASSERT_TRUE(waitUntil([&] { return clock->nextDue() == 1000ms; }));
    clock->advance(1s);  // refused again: the next try waits longer
    // The two joins are the original and the refused one. The delay doubles from 1 to 2 seconds,
    // as it does for lost sockets, though the socket stays open here.
    ASSERT_TRUE(waitUntil([&] { return service.frames("phx_join").size() == 2 && clock->nextDue() == 2000ms; }));
    service.setRefuseJoins(false);
    clock->advance(2s);
    ASSERT_TRUE(waitUntil([&] { return rejoined == 1; }));
    EXPECT_EQ(service.socketsOpened(), 1);
    service.pushChange("sites");
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
}

TEST_F(RealtimeTest, SignOutLeavesTheChannelsAndJoinsThemAgainWithoutTheToken) {
    signIn("access-A");
    int rejoined = 0;
    auto channel = watch("w", {"sites"});
    channel->onRejoined([&] { ++rejoined; });
    ASSERT_TRUE(waitUntil([&] { return channel->state() == backend::RealtimeChannel::State::joined; }));
    EXPECT_EQ(service.frames("phx_join").last().value("payload").toObject().value("access_token"), "access-A");

    service.on("POST", "/auth/v1/logout", FakeReply::empty(204));
    run(client->auth().signOut());
    ASSERT_TRUE(waitUntil([&] { return service.frames("phx_join").size() == 2; }));
    // The channel is left once and joined again on the same socket, so the service stops serving
    // it under the old token.
    ASSERT_EQ(service.frames("phx_leave").size(), 1);
    EXPECT_EQ(service.frames("phx_leave")[0].value("topic"), "realtime:w");
    EXPECT_FALSE(service.frames("phx_join").last().value("payload").toObject().contains("access_token"));
    // Joined again: what changed in between is read again.
    ASSERT_TRUE(waitUntil([&] { return rejoined == 1; }));
    service.pushChange("sites");
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
    EXPECT_EQ(service.socketsOpened(), 1);
}

TEST_F(RealtimeTest, ASocketThatNeverOpensIsGivenUpAndTriedAgain) {
    // A server that takes connections and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (silent.nextPendingConnection()) ++connections;
    });
    // A client of its own is aimed at the silent server, but it shares the fixture's clock, so
    // nextDue() shows its timers.
    backend::RealtimeClient realtime(
        QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket").arg(silent.serverPort())), *clock);
    realtime.setJitter([] { return 0.0; });
    auto channel = realtime.channel("w");
    channel->subscribe();
    ASSERT_TRUE(waitUntil([&] { return connections == 1; }));
    EXPECT_EQ(clock->nextDue(), backend::RealtimeClient::connectTimeout);

    clock->advance(backend::RealtimeClient::connectTimeout);
    // The attempt is dropped at the timeout, and the next one follows after the usual first delay
    // of 1 second.
    ASSERT_TRUE(waitUntil([&] { return clock->nextDue() == 1000ms; }));
    clock->advance(1s);
    ASSERT_TRUE(waitUntil([&] { return connections == 2; }));
    EXPECT_FALSE(realtime.isConnected());
}

TEST_F(RealtimeTest, ReconnectDelaysAreStretchedAtRandom) {
    // Takes the place of the zero set in SetUp, and must come before the drop, when the first
    // delay is worked out.
    client->realtime().setJitter([] { return 0.5; });
    auto channel = watch("w", {"sites"});
    ASSERT_TRUE(joined("w"));
    service.setRefuseSockets(true);
    service.dropSockets();
    // Waits for the lost connection rather than for a given delay, so that a wrong delay fails the
    // next check with its value.
    ASSERT_TRUE(waitUntil([&] { return !client->realtime().isConnected(); }));
    EXPECT_EQ(clock->nextDue(), 1125ms);  // 1 s and an eighth of it
    clock->advance(clock->nextDue());
    // The second delay is stretched in the same proportion: 2000 ms and an eighth of it, 250 ms.
    ASSERT_TRUE(waitUntil([&] { return clock->nextDue() == 2250ms; }));
}
