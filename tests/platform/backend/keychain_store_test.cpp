/*
 * Tests the session store that sits on the system keychain, using a keychain that can fail or hang
 * on demand. The client is built on KeychainSessionStore, so sign-in, sign-out and restore reach
 * the fake as write, remove and read. The calls list shows what was attempted, stored shows what
 * actually took effect, and the manual clock drives the store's timeout. Throughout, a keychain
 * problem must cost no more than the saved copy: the session in memory goes on working.
 */
#include "client_fixture.h"

#include "backend/completion.h"
#include "support/log_capture.h"

using backend::KeychainAccess;
using backend::KeychainSessionStore;
using testing_support::FakeReply;
using namespace std::chrono_literals;

namespace {

// A keychain that records its calls and fails or never answers on demand.
class FakeKeychain final : public KeychainAccess {
public:
    QStringList calls;
    std::optional<QByteArray> stored;
    int failNext = 0;    // the next n calls fail
    bool hang = false;   // calls never answer
    // Awaited by hanging calls; nothing in the fake ever completes it.
    std::shared_ptr<backend::Completion> never = std::make_shared<backend::Completion>();

    // Like the other two calls, it is noted before the wait, so a test can see a call that never
    // returns. A working keychain with nothing stored answers notFound, which is not a failure.
    QCoro::Task<Result> read(QString, QString) override {
        calls.append("read");
        auto r = co_await answer();
        if (r.status == Result::Status::ok) {
            if (!stored) r.status = Result::Status::notFound;
            else r.data = *stored;
        }
        co_return r;
    }
    QCoro::Task<Result> write(QString, QString, QByteArray data) override {
        calls.append("write");
        auto r = co_await answer();
        // Stored data changes only after a successful answer, so a failed write leaves the earlier
        // value in place.
        if (r.status == Result::Status::ok) stored = data;
        co_return r;
    }
    QCoro::Task<Result> remove(QString, QString) override {
        calls.append("remove");
        auto r = co_await answer();
        if (r.status == Result::Status::ok) stored.reset();
        co_return r;
    }

private:
    QCoro::Task<Result> answer() {
        if (hang) {
            // The local copy keeps the completion alive in the suspended coroutine, independent of
            // the fake's own member.
            auto waitForever = never;
            co_await waitForever->wait();
        }
        Result r;
        if (failNext > 0) {
            --failNext;
            r.error = "The name org.freedesktop.secrets was not provided";
        } else {
            r.status = Result::Status::ok;
        }
        co_return r;
    }
};

}  // namespace

class KeychainStoreTest : public ClientTest {
protected:
    std::shared_ptr<FakeKeychain> keychain = std::make_shared<FakeKeychain>();
    std::shared_ptr<KeychainSessionStore> keychainStore =
        std::make_shared<KeychainSessionStore>("Veltrano", "session", keychain, clock);

    void SetUp() override {
        // Builds the client here instead of calling the base SetUp, which would use the in-memory
        // store.
        client = backend::SupabaseClient::create(
            service.url(), service.key(),
            {.http = std::make_shared<backend::NetworkHttpClient>(), .sessionStore = keychainStore, .clock = clock});
        service.on("POST", "/auth/v1/token", FakeReply::json(sessionJson()));
        service.on("POST", "/auth/v1/logout", FakeReply::empty(204));
        run(client->auth().ready());  // the restore at start has read the keychain
    }
};

TEST_F(KeychainStoreTest, AfterAKeychainErrorSignOutStillRemovesAndALaterSaveTriesAgain) {
    testing_support::LogCapture log;
    keychain->failNext = 1;  // the first save fails
    run(client->auth().signInWithPassword("ana@example.test", "pw"));
    // The "read" comes from the restore in SetUp. The failed write does not fail the sign-in,
    // which run() would otherwise throw out of.
    EXPECT_EQ(keychain->calls, (QStringList{"read", "write"}));
    EXPECT_FALSE(keychain->stored.has_value());
    EXPECT_EQ(log.entries.size(), 1) << "one entry for the failing keychain";

    run(client->auth().signOut());
    // Nothing is stored at this point, yet the removal is still attempted: the failed write must
    // not make the store skip the keychain from then on.
    EXPECT_EQ(keychain->calls.last(), "remove");

    // The keychain answers again: the next sign-in is stored there, and a
    // sign-out removes it.
    run(client->auth().signInWithPassword("ana@example.test", "pw"));
    EXPECT_EQ(keychain->calls.last(), "write");
    ASSERT_TRUE(keychain->stored.has_value());
    run(client->auth().signOut());
    EXPECT_FALSE(keychain->stored.has_value());

    // A removal the keychain refuses is written to the log, and tried again
    // at the next sign-out.
    run(client->auth().signInWithPassword("ana@example.test", "pw"));
    keychain->failNext = 1;
    log.entries.clear();
    run(client->auth().signOut());
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_TRUE(log.entries[0].message.startsWith("removing the stored session from the keychain failed"));
    // The refused removal affects only the keychain's copy; the client itself is signed out.
    EXPECT_FALSE(client->auth().currentSession().has_value());
}

TEST_F(KeychainStoreTest, AStuckKeychainHoldsNothingPastItsTimeout) {
    // Set only after SetUp, whose restore needed an answer from the keychain.
    keychain->hang = true;
    auto signIn = client->auth().signInWithPassword("ana@example.test", "pw");
    // The clock moves only once the write is under way, because an advance made earlier would not
    // count towards its timeout.
    ASSERT_TRUE(testing_support::waitUntil([&] { return keychain->calls.contains("write"); }));
    clock->advance(KeychainSessionStore::defaultTimeout);
    const auto session = run(std::move(signIn));
    EXPECT_EQ(session.accessToken, "access-1");

    // Requests go out with the session held for this run.
    service.on("GET", "/rest/v1/sites", FakeReply::json(QJsonArray{}));
    auto read = client->from("sites").select().rows();
    run(std::move(read));
    EXPECT_EQ(service.requests("GET", "/rest/v1/sites").value(0).header("authorization"), "Bearer access-1");

    // Loading at start gives up as well: nobody is signed in.
    auto load = keychainStore->load();
    // Lets the load get as far as the hanging keychain before the clock moves on.
    testing_support::drainEvents();
    clock->advance(KeychainSessionStore::defaultTimeout);
    const auto loaded = run(std::move(load));
    // Neither the write nor this read was ever answered, so the value can only come from the
    // store's own copy of the session.
    ASSERT_TRUE(loaded.has_value()) << "this run's session, kept in memory";
    EXPECT_EQ(QJsonDocument::fromJson(*loaded).object().value("access_token"), "access-1");
}
