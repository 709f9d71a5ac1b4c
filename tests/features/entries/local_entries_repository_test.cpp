/*
 * Checks the in-memory entries store: its demo rows, saving, photos, deleting and the author of a
 * row. The store is given the day it takes as today, so the demo dates are fixed. Stream recorders
 * count the lists it sends: one on listening and one more after each save or delete. The tests
 * wait for an exact number of them before reading the last, so an added or dropped notification
 * upsets them.
 */
#include "features/entries/data/local_entries_repository.h"
#include "features/sites/data/local_sites_repository.h"

#include "support/stream_recorder.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using testing_support::StreamRecorder;

namespace {

// A row with just an id, a site and a date; the tests add what else they need, such as photos or
// an author.
WorkEntry row(QString id, QString siteId, QDate date) {
    return WorkEntry{.id = std::move(id), .siteId = std::move(siteId), .date = date};
}

QStringList ids(const QList<WorkEntry>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.id;
    return out;
}

}  // namespace

TEST(LocalEntriesRepositoryTest, DemoRowsAreDatedRelativeToToday) {
    struct Case {
        QDate today, first, second;
    };
    // The demo rows lie one and three days back. From 1 March 2027 that is 28 and 26 February, and
    // from 2 January 2028 the second falls into the old year, so month and year ends are covered.
    const Case cases[] = {
        {QDate(2027, 3, 15), QDate(2027, 3, 14), QDate(2027, 3, 12)},
        {QDate(2027, 3, 1), QDate(2027, 2, 28), QDate(2027, 2, 26)},
        {QDate(2028, 1, 2), QDate(2028, 1, 1), QDate(2027, 12, 30)},
    };
    for (const auto& c : cases) {
        const QList<WorkEntry> demo = LocalEntriesRepository::demoEntries(c.today);
        ASSERT_EQ(demo.size(), 2);
        EXPECT_EQ(demo[0].date, c.first) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(demo[1].date, c.second) << c.today.toString(Qt::ISODate).toStdString();
    }

    const QList<WorkEntry> demo = LocalEntriesRepository::demoEntries(QDate(2027, 3, 15));
    EXPECT_EQ(ids(demo), (QStringList{u"entry-1"_s, u"entry-2"_s}));
    EXPECT_EQ(demo[0].siteId, LocalSitesRepository::firstDemoSiteId);
    EXPECT_EQ(demo[1].siteId, LocalSitesRepository::secondDemoSiteId);
    EXPECT_EQ(demo[0].createdByName, u"Telo Quarnet"_s);
    EXPECT_EQ(demo[1].createdByName, u"Admin"_s);
    ASSERT_EQ(demo[0].shifts.size(), 2);
    ASSERT_EQ(demo[1].shifts.size(), 1);
    EXPECT_EQ(demo[0].shifts[1].employeeId, u"emp-orvena"_s);
    EXPECT_EQ(demo[0].shifts[1].note, u"Bewehrung gebunden, aufgeräumt"_s);
    // The sum over both shifts of the row, 1035 minutes.
    EXPECT_EQ(demo[0].totalMinutes(), 525 + 510);
    EXPECT_EQ(demo[1].totalMinutes(), 330);
    for (const auto& r : demo) {
        EXPECT_TRUE(r.photos.isEmpty());
        EXPECT_TRUE(r.customValues.isEmpty());
        EXPECT_FALSE(r.updatedAt.has_value());
    }
}

TEST(LocalEntriesRepositoryTest, ListsAndSaves) {
    LocalEntriesRepository repo(QDate(2027, 3, 15));
    StreamRecorder<QList<WorkEntry>> all(repo.watchAll());
    StreamRecorder<QList<WorkEntry>> site1(repo.watchEntriesForSite(LocalSitesRepository::firstDemoSiteId));
    ASSERT_TRUE(all.waitFor(1));
    ASSERT_TRUE(site1.waitFor(1));
    EXPECT_EQ(ids(site1.last()), (QStringList{u"entry-1"_s}));

    const QDateTime before = QDateTime::currentDateTime();
    const WorkEntry stored = QCoro::waitFor(repo.save(row(u"early"_s, u"site-1"_s, QDate(2027, 3, 2)), true));
    ASSERT_TRUE(stored.updatedAt.has_value());
    // Not strictly later, because both times can fall into the same millisecond.
    EXPECT_GE(*stored.updatedAt, before);
    // Saving under an id that exists replaces the row; the other two saves have new ids and
    // append.
    QCoro::waitFor(repo.save(all.last()[0].copyWith({.description = u"geändert"_s})));
    QCoro::waitFor(repo.save(row(u"other"_s, u"site-9"_s, QDate(2027, 3, 1))));

    // The list on listening and three saves make four.
    ASSERT_TRUE(all.waitFor(4));
    EXPECT_EQ(ids(all.last()), (QStringList{u"entry-1"_s, u"entry-2"_s, u"early"_s, u"other"_s}))
        << "all rows keep insertion order, a saved row its place";
    EXPECT_EQ(all.last()[0].description, u"geändert"_s);
    // The stream of one site also sends a list for each change, even for the row of another site
    // saved last.
    ASSERT_TRUE(site1.waitFor(4));
    // The early row is dated 2 March and entry-1 14 March, so it comes first here although it was
    // stored later.
    EXPECT_EQ(ids(site1.last()), (QStringList{u"early"_s, u"entry-1"_s})) << "one site's rows by date";
}

TEST(LocalEntriesRepositoryTest, KeepsPhotoBytesAsGiven) {
    LocalEntriesRepository repo(QDate(2027, 3, 15));
    WorkEntry r = row(u"p"_s, u"site-1"_s, QDate(2027, 3, 2));
    r.photos = {Attachment{.id = u"a"_s, .bytes = QByteArray("jpeg")}};
    // With no upload in this store, the bytes stay in the row and no storage path is set.
    const WorkEntry stored = QCoro::waitFor(repo.save(r));
    ASSERT_EQ(stored.photos.size(), 1);
    EXPECT_EQ(stored.photos[0].bytes, QByteArray("jpeg"));
    EXPECT_FALSE(stored.photos[0].storagePath.has_value());
}

TEST(LocalEntriesRepositoryTest, DeletesOneRowOrAllRowsOfASite) {
    LocalEntriesRepository repo(QDate(2027, 3, 15));
    // Saved before the recorder listens, so its first list already has three rows, two of them on
    // site-2.
    QCoro::waitFor(repo.save(row(u"b"_s, u"site-2"_s, QDate(2027, 3, 2))));
    StreamRecorder<QList<WorkEntry>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    QCoro::waitFor(repo.deleteForSite(u"site-none"_s));
    // A delete that finds nothing still sends a list, and the count has to allow for it.
    ASSERT_TRUE(all.waitFor(2));
    EXPECT_EQ(all.last().size(), 3) << "a site without rows: nothing changes";
    // Takes both rows of the site at once, the demo row and the one added above, and sends a
    // single list.
    QCoro::waitFor(repo.deleteForSite(u"site-2"_s));
    ASSERT_TRUE(all.waitFor(3));
    EXPECT_EQ(ids(all.last()), (QStringList{u"entry-1"_s}));
    QCoro::waitFor(repo.remove(u"entry-1"_s));
    ASSERT_TRUE(all.waitFor(4));
    EXPECT_TRUE(all.last().isEmpty());
}

TEST(LocalEntriesRepositoryTest, AStoredRowKeepsItsAuthorWhoeverSavesIt) {
    LocalEntriesRepository repo(QDate(2027, 3, 15));
    StreamRecorder<QList<WorkEntry>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    const WorkEntry workers = all.last()[0];
    ASSERT_EQ(workers.createdByName, u"Telo Quarnet"_s);
    WorkEntry edited = workers.copyWith({.description = u"vom Vorarbeiter"_s});
    // Set by hand to act as a second person saving the row under their own name.
    edited.createdByName = u"Vorarbeiter"_s;
    // The store keeps the author from the row it already holds under this id and takes the rest,
    // here the description, from the new one.
    const WorkEntry stored = QCoro::waitFor(repo.save(edited));
    EXPECT_EQ(stored.createdByName, u"Telo Quarnet"_s) << "the yielded row as stored";
    ASSERT_TRUE(all.waitFor(2));
    EXPECT_EQ(all.last()[0].createdByName, u"Telo Quarnet"_s);
    EXPECT_EQ(all.last()[0].description, u"vom Vorarbeiter"_s);

    // No row has this id yet, so there is no earlier author to keep.
    WorkEntry fresh = row(u"new"_s, u"site-1"_s, QDate(2027, 3, 2));
    fresh.createdByName = u"Vorarbeiter"_s;
    EXPECT_EQ(QCoro::waitFor(repo.save(fresh)).createdByName, u"Vorarbeiter"_s) << "a new row takes its author";
}
