/*
 * Runs the columns controller on an in-memory repository and checks the numbering, moving and
 * error state of custom columns. Calls go from the controller through a provider override into a
 * counting wrapper, which passes them on to the local store. The tests then read that store
 * directly, so they see what was really written and not just what the controller reports.
 */
#include "features/columns/data/providers.h"
#include "features/columns/presentation/columns_controller.h"

#include "support/event_loop.h"
#include "features/columns/data/local_custom_columns_repository.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList labels(const QList<CustomColumn>& columns) {
    QStringList out;
    for (const auto& c : columns) out << c.label;
    return out;
}

// Counts saveAll calls and can be told to fail.
class CountingColumns final : public CustomColumnsRepository {
public:
    async::Stream<QList<CustomColumn>> watchColumns() override { return inner.watchColumns(); }
    QCoro::Task<QList<CustomColumn>> fetchColumns() override { return inner.fetchColumns(); }
    // Not a coroutine itself, so the exception leaves at the call, before any task exists. The
    // controller therefore has to make the call inside its guard, not just await the result there.
    QCoro::Task<void> save(CustomColumn column) override {
        if (fail) throw std::runtime_error("offline");
        return inner.save(std::move(column));
    }
    // Counts the batch writes and ignores the fail flag, which affects save alone.
    QCoro::Task<void> saveAll(QList<CustomColumn> columns) override {
        ++saveAllCalls;
        return inner.saveAll(std::move(columns));
    }
    QCoro::Task<void> remove(QString id) override { return inner.remove(std::move(id)); }
    void dispose() override { inner.dispose(); }

    LocalCustomColumnsRepository inner;
    int saveAllCalls = 0;
    bool fail = false;
};

// Member order matters: the container is built from repo, and keep from the container, so they are
// destroyed in the opposite order.
struct ColumnsFixture : ::testing::Test {
    std::shared_ptr<CountingColumns> repo = std::make_shared<CountingColumns>();
    state::ProviderContainer c{state::ContainerOptions{.overrides = {customColumnsRepositoryProvider.overrideWithValue(repo)}}};
    // A standing listener keeps the controller alive between calls, so an error state can still be
    // read after the call that caused it.
    async::Subscription keep = c.listen(columnsControllerProvider, [](const GuardedController::Status&) {});
    ColumnsController& controller() { return c.read(columnsControllerProvider.notifier()); }
    QList<CustomColumn> stored() { return QCoro::waitFor(repo->fetchColumns()); }
    void addThree() {
        // ASSERT_TRUE returns from this helper only; the calling test goes on after a failure
        // here.
        for (const char* l : {"A", "B", "C"})
            ASSERT_TRUE(QCoro::waitFor(controller().add(QString::fromLatin1(l), CustomColumnType::text)));
    }
};

}  // namespace

// A new column takes the current count as its sort index: with three stored it gets 3. The label
// is trimmed on the way.
TEST_F(ColumnsFixture, AddNumbersNewColumnsAfterTheCurrentCount) {
    addThree();
    EXPECT_TRUE(QCoro::waitFor(controller().add(u"  Fläche "_s, CustomColumnType::number)));
    QList<CustomColumn> now = stored();
    ASSERT_EQ(now.size(), 4);
    EXPECT_EQ(now[3].label, u"Fläche"_s);
    EXPECT_EQ(now[3].sortIndex, 3);
    EXPECT_EQ(now[3].type, CustomColumnType::number);
    // 36 characters is the length of a UUID written with hyphens and without braces.
    EXPECT_EQ(now[3].id.size(), 36);

    // Deleting the first leaves the numbers; the next one shares the last number.
    EXPECT_TRUE(QCoro::waitFor(controller().remove(now[0].id)));
    // Three columns remain with the numbers 1, 2 and 3, so the count gives 3 once more. Duplicate
    // sort indexes are thus a normal state that readers must cope with.
    EXPECT_TRUE(QCoro::waitFor(controller().add(u"E"_s, CustomColumnType::text)));
    now = stored();
    ASSERT_EQ(now.size(), 4);
    EXPECT_EQ(now.last().sortIndex, 3);
    EXPECT_EQ(now[now.size() - 2].sortIndex, 3);
}

// A move that leads nowhere still succeeds but must not write.
TEST_F(ColumnsFixture, MoveRenumbersInOneWriteOrSavesNothing) {
    addThree();
    const QList<CustomColumn> before = stored();
    struct Case {
        int index, delta;
        bool writes;
    };
    // Index 0 moved by -1 would land before the start, and index 2 moved by +1 past the end of
    // three columns.
    const Case noops[] = {{0, -1, false}, {2, +1, false}};
    for (const auto& c : noops) {
        EXPECT_TRUE(QCoro::waitFor(controller().move(before[c.index], c.delta)));
        EXPECT_EQ(repo->saveAllCalls, 0);
    }
    EXPECT_TRUE(QCoro::waitFor(controller().move(CustomColumn{.id = u"gone"_s}, 1))) << "a deleted column";
    EXPECT_EQ(repo->saveAllCalls, 0);

    // B goes from position 1 to 0, giving B, A, C with the numbers 0, 1, 2. One saveAll carries
    // the new order, instead of a save per column.
    EXPECT_TRUE(QCoro::waitFor(controller().move(before[1], -1)));
    EXPECT_EQ(repo->saveAllCalls, 1);
    const QList<CustomColumn> after = stored();
    EXPECT_EQ(labels(after), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i].sortIndex, i);
}

// An exception from the repository does not reach the caller: it becomes false plus an error
// state, and the next successful run clears that state.
TEST_F(ColumnsFixture, AFailureBecomesTheErrorStateAndFalse) {
    repo->fail = true;
    EXPECT_FALSE(QCoro::waitFor(controller().save(CustomColumn{.id = u"x"_s, .label = u"X"_s})));
    EXPECT_TRUE(c.read(columnsControllerProvider).hasError());
    repo->fail = false;
    EXPECT_TRUE(QCoro::waitFor(controller().save(CustomColumn{.id = u"x"_s, .label = u"X"_s})));
    EXPECT_FALSE(c.read(columnsControllerProvider).hasError());
}
