/*
 * Tests the receipts controller against an in-memory store that can be told to fail. Each test
 * opens a provider container in which the store and the device's identity are replaced, then saves
 * or removes receipts through the controller. Results are checked in the controller's answer, in
 * what reached the store and in the status the provider shows. A test must call open before it
 * uses the controller, because the container exists only from then on.
 */
#include "features/receipts/presentation/receipts_controller.h"

#include "features/auth/data/my_identity.h"
#include "features/receipts/data/providers.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "features/receipts/data/local_receipts_repository.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using testing_support::await;

namespace receipts_controller_test {
namespace {

// The in-memory store whose writes can be made to fail.
class TestReceipts final : public ReceiptsRepository {
public:
    LocalReceiptsRepository inner{QDate(2026, 12, 17)};
    bool fail = false;
    QList<Receipt> saved;
    QStringList removed;

    async::Stream<QList<Receipt>> watchAll() override { return inner.watchAll(); }
    QCoro::Task<Receipt> save(Receipt receipt) override {
        if (fail) throw std::runtime_error("offline");
        saved.append(receipt);
        auto task = inner.save(receipt);
        Receipt stored = co_await std::move(task);
        co_return stored;
    }
    QCoro::Task<Receipt> saveEdited(Receipt receipt, Receipt loaded) override {
        if (fail) throw std::runtime_error("offline");
        saved.append(receipt);
        auto task = inner.saveEdited(receipt, loaded);
        Receipt stored = co_await std::move(task);
        co_return stored;
    }
    QCoro::Task<void> remove(QString id) override {
        // Without co_await this is a plain function, so the throw leaves at the call itself. In
        // save it is kept in the task and comes out when the task is awaited. The controller has
        // to turn both into an answer.
        if (fail) throw std::runtime_error("offline");
        removed.append(id);
        return inner.remove(id);
    }
    void dispose() override { inner.dispose(); }
};

class ReceiptsControllerTest : public ::testing::Test {
protected:
    std::shared_ptr<TestReceipts> repo = std::make_shared<TestReceipts>();
    std::unique_ptr<state::ProviderContainer> c;
    async::Subscription keep;

    // Builds a new container around the same store, so a second call acts as another person
    // working on the receipts saved before.
    void open(const QString& identity) {
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {receiptsRepositoryProvider.overrideWithValue(std::shared_ptr<ReceiptsRepository>(repo)),
                          myIdentityProvider.overrideWithValue(DeviceIdentity{identity})}});
        keep = c->listen(receiptsControllerProvider, [](const GuardedController::Status&) {});
    }
    ReceiptsController& controller() { return c->read(receiptsControllerProvider.notifier()); }
};

}  // namespace

TEST_F(ReceiptsControllerTest, StampsTheAuthorOnceAndKeepsTheFirstOne) {
    open(u"  Ana Berg "_s);
    const Receipt fresh{.id = u"r1"_s, .date = QDate(2026, 12, 1)};
    const auto saved = await(controller().save(fresh));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->authorName, u"Ana Berg"_s);
    EXPECT_EQ(repo->saved.last().authorName, u"Ana Berg"_s);
    EXPECT_TRUE(c->read(receiptsControllerProvider).hasValue());

    // Somebody else edits it: the first author stays.
    open(u"Telo"_s);
    // The receipt already carries "Ana Berg", so the identity "Telo" must not replace it.
    const auto edited = await(controller().save(saved->copyWith({.gross = 5})));
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(edited->authorName, u"Ana Berg"_s);

    // Nobody known: the receipt stays without an author.
    open(u"   "_s);
    const auto anonymous = await(controller().save(Receipt{.id = u"r2"_s, .date = QDate(2026, 12, 1)}));
    ASSERT_TRUE(anonymous.has_value());
    // A null and an empty QString compare equal, so this accepts either; what it rules out is an
    // author made of the three spaces.
    EXPECT_EQ(anonymous->authorName, QString());
}

TEST_F(ReceiptsControllerTest, FailuresAnswerNoneOrFalseAndShowInTheState) {
    open(u"Ana"_s);
    repo->fail = true;
    EXPECT_FALSE(await(controller().save(Receipt{.id = u"r1"_s, .date = QDate(2026, 12, 1)})).has_value());
    EXPECT_TRUE(c->read(receiptsControllerProvider).hasError());
    EXPECT_FALSE(await(controller().remove(u"receipt-1"_s)));
    EXPECT_TRUE(c->read(receiptsControllerProvider).hasError());

    repo->fail = false;
    EXPECT_TRUE(await(controller().remove(u"receipt-1"_s)));
    // The refused remove threw before it was recorded, so exactly one id is expected. The success
    // also has to clear the error that the earlier failures left in the state.
    EXPECT_EQ(repo->removed, QStringList{u"receipt-1"_s});
    EXPECT_FALSE(c->read(receiptsControllerProvider).hasError());
}

}  // namespace receipts_controller_test
