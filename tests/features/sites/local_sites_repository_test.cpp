/*
 * Runs the local site store through its awaitable calls and its streams, without a window. Each
 * test builds its own store, blocks on every save, remove or lookup with QCoro::waitFor, and lets
 * StreamRecorder collect what the watch streams send. The number of recorded values sets the pace:
 * one value comes on listening and one more after each save or remove, so a test waits for the
 * count it expects before it reads last().
 */
#include "features/sites/data/local_sites_repository.h"

#include "support/event_loop.h"
#include "support/stream_recorder.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using testing_support::StreamRecorder;

namespace {

Site site(QString id, QString name, int year, int month) {
    return Site{.id = std::move(id), .name = std::move(name), .year = year, .month = month};
}

}  // namespace

TEST(LocalSitesRepositoryTest, StartsWithTwoDemoSitesOfTheCurrentMonth) {
    // A fixed date pins the year and month of the demo sites, so the figures below hold on
    // whatever day the tests run.
    LocalSitesRepository repo(QDate(2027, 3, 1));
    StreamRecorder<QList<Site>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    ASSERT_EQ(all.last().size(), 2);
    EXPECT_EQ(all.last()[0].id, LocalSitesRepository::firstDemoSiteId);
    EXPECT_EQ(all.last()[1].id, LocalSitesRepository::secondDemoSiteId);
    for (const Site& s : all.last()) {
        EXPECT_EQ(s.year, 2027);
        EXPECT_EQ(s.month, 3);
        EXPECT_FALSE(s.name.isEmpty());
    }

    LocalSitesRepository today;
    const QDate now = QDate::currentDate();
    const auto found = QCoro::waitFor(today.findByName(LocalSitesRepository::demoSites(now)[1].name, now.month(), now.year()));
    EXPECT_TRUE(found.has_value())
        << "the default store's sites are of the current month";
}

TEST(LocalSitesRepositoryTest, FindByNameMatchesMonthYearAndNameIgnoringCaseAndSpaces) {
    LocalSitesRepository repo(QDate(2027, 1, 10));
    // The order counts: dup1 goes in before dup2, and the lookup of their shared name returns the
    // one saved first. The store's own demo sites lie in January 2027, a month that no case asks
    // for.
    for (const Site& s : {site(u"mar"_s, u"Hauptstraße 4"_s, 2027, 3), site(u"apr"_s, u"Hauptstraße 4"_s, 2027, 4),
                          site(u"mar28"_s, u"Hauptstraße 4"_s, 2028, 3), site(u"dup1"_s, u"Doppelt"_s, 2027, 5),
                          site(u"dup2"_s, u"doppelt"_s, 2027, 5), site(u"pct"_s, u"50% _Bau*"_s, 2027, 5)})
        QCoro::waitFor(repo.save(s));

    struct Case {
        QString name;
        int month, year;
        std::optional<QString> expected;
    };
    // Names must match whole: "50" does not find "50% _Bau*", although that name begins with it.
    const Case cases[] = {
        {u"  HAUPTSTRASSE 4 "_s, 3, 2027, std::nullopt},  // ß is not ss
        {u"  hauptstraße 4 "_s, 3, 2027, u"mar"_s},
        {u"Hauptstraße 4"_s, 4, 2027, u"apr"_s},
        {u"Hauptstraße 4"_s, 3, 2028, u"mar28"_s},
        {u"Hauptstraße 4"_s, 6, 2027, std::nullopt},
        {u"DOPPELT"_s, 5, 2027, u"dup1"_s},
        {u"50% _bau*"_s, 5, 2027, u"pct"_s},
        {u"50"_s, 5, 2027, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = QCoro::waitFor(repo.findByName(c.name, c.month, c.year));
        // Reduces the found site to its id, so that a hit and a miss compare with the same
        // optional type.
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.expected) << c.name.toStdString();
    }
}

TEST(LocalSitesRepositoryTest, SaveReplacesInPlaceOrAppends) {
    LocalSitesRepository repo(QDate(2027, 3, 1));
    StreamRecorder<QList<Site>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    const Site first = all.last()[0];
    const Site renamed = QCoro::waitFor(repo.save(first.copyWith({.name = u"Neu"_s})));
    EXPECT_EQ(renamed.name, u"Neu"_s);
    QCoro::waitFor(repo.save(site(u"x"_s, u"Dritte"_s, 2027, 3)));
    // The three values are the list on listening, the list after the rename and the list after the
    // append.
    ASSERT_TRUE(all.waitFor(3));
    const QList<Site> now = all.last();
    ASSERT_EQ(now.size(), 3);
    EXPECT_EQ(now[0].id, first.id);
    EXPECT_EQ(now[0].name, u"Neu"_s);
    EXPECT_EQ(now[0].year, first.year);
    EXPECT_EQ(now[0].month, first.month);
    EXPECT_EQ(now[2].id, u"x"_s);

    QCoro::waitFor(repo.remove(first.id));
    ASSERT_TRUE(all.waitFor(4));
    EXPECT_EQ(all.last().size(), 2);
}

TEST(LocalSitesRepositoryTest, WatchSiteFollowsOneSite) {
    LocalSitesRepository repo(QDate(2027, 3, 1));
    StreamRecorder<std::optional<Site>> missing(repo.watchSite(u"nope"_s));
    StreamRecorder<std::optional<Site>> first(repo.watchSite(LocalSitesRepository::firstDemoSiteId));
    ASSERT_TRUE(missing.waitFor(1));
    // A save of another site still sends a value to both recorders, which is why each of them is
    // awaited for three.
    QCoro::waitFor(repo.save(site(u"x"_s, u"Andere"_s, 2027, 3)));
    QCoro::waitFor(repo.save(site(LocalSitesRepository::firstDemoSiteId, u"Umbenannt"_s, 2027, 3)));
    ASSERT_TRUE(missing.waitFor(3));
    for (const auto& v : missing.values) EXPECT_FALSE(v.has_value());
    ASSERT_TRUE(first.waitFor(3));
    EXPECT_EQ(first.last()->name, u"Umbenannt"_s);
    // Removing the watched site sends an empty value as the fourth.
    QCoro::waitFor(repo.remove(LocalSitesRepository::firstDemoSiteId));
    ASSERT_TRUE(first.waitFor(4));
    EXPECT_FALSE(first.last().has_value());
}

TEST(LocalSitesRepositoryTest, DisposeEndsTheLists) {
    LocalSitesRepository repo;
    StreamRecorder<QList<Site>> all(repo.watchAll());
    repo.dispose();
    EXPECT_TRUE(testing_support::waitUntil([&] { return all.done; }));
}
