/*
 * Tests the in-memory table that holds rows in order and streams snapshots of them, and the
 * generator of new ids. Changes go through insert, upsert and remove, with predicates choosing the
 * rows; watch() delivers the current rows first and then one full list per change. Snapshots
 * arrive through the event loop, so the tests drain it before looking at what a listener has seen.
 */
#include "core/data/in_memory_table.h"
#include "core/utils/new_id.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using testing_support::drainEvents;

namespace {

// The table is given nothing that tells it which field is the key. Identity comes from the
// predicate passed to each call, which is why duplicate ids are possible.
struct Row {
    QString id;
    QString name;
    bool operator==(const Row&) const = default;
};

using Snapshots = QList<QList<Row>>;

QStringList names(const QList<Row>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.id + ":" + r.name;
    return out;
}

// Captures the id by value, so the predicate stays valid after the argument, often a temporary, is
// gone.
auto byId(const QString& id) {
    return [id](const Row& r) { return r.id == id; };
}

}  // namespace

TEST(InMemoryTableTest, MutationsFollowTheirRules) {
    struct Case {
        const char* name;
        std::function<void(InMemoryTable<Row>&)> act;
        QStringList expected;
    };
    // Id "1" appears twice on purpose: upsert must change only the first of the two, while remove
    // must take both.
    const QList<Row> seed{{"1", "a"}, {"2", "b"}, {"1", "c"}};
    const Case cases[] = {
        {"upsert replaces only the first match", [](auto& t) { t.upsert(byId("1"), {"1", "z"}); },
         {"1:z", "2:b", "1:c"}},
        {"upsert without a match appends", [](auto& t) { t.upsert(byId("9"), {"9", "n"}); },
         {"1:a", "2:b", "1:c", "9:n"}},
        {"insert appends even a duplicate id", [](auto& t) { t.insert({"2", "d"}); }, {"1:a", "2:b", "1:c", "2:d"}},
        {"remove takes every match and keeps the order", [](auto& t) { EXPECT_EQ(t.remove(byId("1")), 2); },
         {"2:b"}},
        {"remove without a match changes nothing", [](auto& t) { EXPECT_EQ(t.remove(byId("9")), 0); },
         {"1:a", "2:b", "1:c"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        InMemoryTable<Row> table(seed);
        Snapshots seen;
        // The subscription precedes the mutation and the drain follows it, yet the first snapshot
        // must still show the seed. The starting rows are therefore fixed when listening begins,
        // not when they are delivered.
        auto sub = table.watch().listen([&](const QList<Row>& rows) { seen << rows; });
        tc.act(table);
        EXPECT_EQ(names(table.rows()), tc.expected);
        drainEvents();
        // This also holds for a remove that matches nothing: it returns 0 but still sends a
        // snapshot equal to the seed.
        ASSERT_EQ(seen.size(), 2) << "the first snapshot, then exactly one per mutation";
        EXPECT_EQ(names(seen[0]), names(seed));
        EXPECT_EQ(names(seen[1]), tc.expected);
    }
}

TEST(InMemoryTableTest, SnapshotsNeverChangeAfterwards) {
    InMemoryTable<Row> table(QList<Row>{{"1", "a"}});
    QList<Row> snapshot = table.rows();
    table.insert({"2", "b"});
    EXPECT_EQ(snapshot.size(), 1);
    // Checks the other direction: appending to the caller's copy must leave the table at its two
    // rows.
    snapshot.append(Row{"x", "x"});
    EXPECT_EQ(table.rows().size(), 2);
}

TEST(InMemoryTableTest, WatchStartsWithTheCurrentRowsThenEveryLaterSnapshotInOrder) {
    InMemoryTable<Row> table;
    table.insert({"1", "a"});
    table.insert({"2", "b"});
    table.insert({"3", "c"});
    Snapshots seen;
    // Listening starts after three inserts, so they arrive as one snapshot of three rows and not
    // as three. The remove and the upsert then add one each, which makes three in all.
    auto sub = table.watch().listen([&](const QList<Row>& rows) { seen << rows; });
    table.remove(byId("2"));
    table.upsert(byId("1"), {"1", "A"});
    drainEvents();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(names(seen[0]), (QStringList{"1:a", "2:b", "3:c"}));
    EXPECT_EQ(names(seen[1]), (QStringList{"1:a", "3:c"}));
    EXPECT_EQ(names(seen[2]), (QStringList{"1:A", "3:c"}));
}

TEST(InMemoryTableTest, AnEmptyTableFirstDeliversAnEmptyList) {
    InMemoryTable<Row> table;
    Snapshots seen;
    auto sub = table.watch().listen([&](const QList<Row>& rows) { seen << rows; });
    drainEvents();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].isEmpty());
}

TEST(InMemoryTableTest, FindReturnsTheFirstMatchOrNothing) {
    InMemoryTable<Row> table(QList<Row>{{"1", "a"}, {"1", "b"}});
    EXPECT_EQ(table.find(byId("1"))->name, "a");
    EXPECT_FALSE(table.find(byId("2")).has_value());
}

TEST(InMemoryTableTest, DisposeEndsWatchersAndRefusesLaterMutations) {
    InMemoryTable<Row> table(QList<Row>{{"1", "a"}});
    bool done = false;
    int snapshots = 0;
    auto sub = table.watch().listen([&](const QList<Row>&) { ++snapshots; }, {}, [&] { done = true; });
    // The first snapshot is still pending here, and it must arrive before the stream ends. After
    // dispose, a mutation throws and adds nothing, but the rows stay readable.
    table.dispose();
    EXPECT_THROW(table.insert({"2", "b"}), std::logic_error);
    drainEvents();
    EXPECT_TRUE(done);
    EXPECT_EQ(snapshots, 1);
    EXPECT_EQ(table.rows().size(), 1);
}

TEST(InMemoryTableTest, ATestThatMutatesTheTableDuringAScanFails) {
    InMemoryTable<Row> table(QList<Row>{{"1", "a"}});
    // The predicate runs while the table is scanning its rows, so an insert from inside it must
    // throw std::logic_error instead of changing the list under the scan.
    EXPECT_THROW(table.remove([&](const Row&) {
        table.insert({"2", "b"});
        return false;
    }),
                 std::logic_error);
}

TEST(NewIdTest, IsAFreshVersion4UuidInStandardForm) {
    // The third group must start with 4, the version digit, and the fourth with 8, 9, a or b, the
    // variant digit. Upper-case hex is rejected.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString id = newId();
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // A set drops repeats, so a size of 2000 means that no id came up twice.
    EXPECT_EQ(seen.size(), 2000);
}
