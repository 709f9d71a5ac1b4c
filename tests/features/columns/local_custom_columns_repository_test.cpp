/*
 * Checks that the in-memory column store upserts by id, lists by sort index and announces its
 * changes to a live listener.
 */
#include "features/columns/data/local_custom_columns_repository.h"

#include "support/stream_recorder.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using testing_support::StreamRecorder;

namespace {

// The label is derived from the id, so "b" gets "L b".
CustomColumn column(QString id, int sortIndex) {
    return CustomColumn{.id = id, .label = u"L "_s + id, .sortIndex = sortIndex};
}

QStringList ids(const QList<CustomColumn>& columns) {
    QStringList out;
    for (const auto& c : columns) out << c.id;
    return out;
}

}  // namespace

TEST(LocalCustomColumnsRepositoryTest, StartsEmptyAndListsBySortIndex) {
    LocalCustomColumnsRepository repo;
    // Subscribed before the first write, so the recorder sees the starting list and each later
    // change.
    StreamRecorder<QList<CustomColumn>> live(repo.watchColumns());
    ASSERT_TRUE(live.waitFor(1));
    EXPECT_TRUE(live.last().isEmpty());

    QCoro::waitFor(repo.save(column(u"b"_s, 2)));
    QCoro::waitFor(repo.saveAll({column(u"a"_s, 0), column(u"c"_s, 2), column(u"d"_s, 1)}));
    // Five lists are due: the empty one at the start, one for the single save and three for the
    // saveAll.
    ASSERT_TRUE(live.waitFor(5)) << "every upsert of saveAll announces a list";
    // The sort indexes are a 0, d 1, b 2 and c 2; of the two equal ones, b comes first.
    EXPECT_EQ(ids(live.last()), (QStringList{u"a"_s, u"d"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(ids(QCoro::waitFor(repo.fetchColumns())), (QStringList{u"a"_s, u"d"_s, u"b"_s, u"c"_s}));

    // The id already exists, so this replaces the column and moves it from the front to the end
    // with index 9.
    QCoro::waitFor(repo.save(column(u"a"_s, 9).copyWith({.label = u"  x "_s})));
    QCoro::waitFor(repo.remove(u"d"_s));
    const QList<CustomColumn> now = QCoro::waitFor(repo.fetchColumns());
    EXPECT_EQ(ids(now), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    EXPECT_EQ(now.last().label, u"  x "_s) << "stored as given";
}
