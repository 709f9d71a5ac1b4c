/*
 * Checks the requests the Supabase sites store sends and how it reads the replies, with a fake
 * service in place of the network. Each test sets replies with service.on, runs a call of the
 * store and then inspects the recorded requests. Setting a reply again for the same method and
 * path replaces the earlier one, which several tests use to play a second situation. The name
 * search and the two-step save hold most of the rules: the service's answer is narrowed again on
 * the client, and an insert follows only an update that met no row.
 */
#include "core/data/deletes.h"
#include "features/sites/data/supabase_sites_repository.h"

#include "platform/backend/client_fixture.h"
#include "support/stream_recorder.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using testing_support::FakeReply;

namespace {

// created_by is an explicit null, not a missing key. The comparison of whole objects in the insert
// test depends on that.
QJsonObject siteRow(const QString& id, const QString& name, int year, int month) {
    return {{u"id"_s, id}, {u"name"_s, name}, {u"year"_s, year}, {u"month"_s, month}, {u"created_by"_s, QJsonValue()}};
}

class SupabaseSitesTest : public ClientTest {
protected:
    std::unique_ptr<SupabaseSitesRepository> store;
    void SetUp() override {
        // The store is built from the base fixture's client, so the base has to be set up first.
        ClientTest::SetUp();
        store = std::make_unique<SupabaseSitesRepository>(client);
    }
    SupabaseSitesRepository& repo() { return *store; }
};

}  // namespace

TEST_F(SupabaseSitesTest, ListsAllSitesByName) {
    service.on("GET", "/rest/v1/sites",
               FakeReply::json(QJsonArray{siteRow(u"b"_s, u"Alpha"_s, 2027, 3), siteRow(u"a"_s, u"Beta"_s, 2027, 4)}));
    testing_support::StreamRecorder<QList<Site>> all(repo().watchAll());
    ASSERT_TRUE(all.waitFor(1));
    ASSERT_EQ(all.last().size(), 2);
    EXPECT_EQ(all.last()[0].name, u"Alpha"_s);
    EXPECT_EQ(all.last()[1].month, 4);
    const auto r = service.requests("GET", "/rest/v1/sites").first();
    EXPECT_EQ(r.param(u"select"_s), u"*"_s);
    EXPECT_EQ(r.param(u"order"_s), u"name.asc,id.asc"_s);
}

TEST_F(SupabaseSitesTest, AMalformedRowFailsTheWholeList) {
    // The first row is fine and the second has only an id. The list must end in an error and not
    // arrive with one site, which would look like a complete result.
    service.on("GET", "/rest/v1/sites",
               FakeReply::json(QJsonArray{siteRow(u"a"_s, u"A"_s, 2027, 3), QJsonObject{{u"id"_s, u"b"_s}}}));
    testing_support::StreamRecorder<QList<Site>> all(repo().watchAll());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !all.errors.isEmpty(); }));
    EXPECT_TRUE(all.values.isEmpty());
}

TEST_F(SupabaseSitesTest, WatchSiteAsksForOneSite) {
    service.on("GET", "/rest/v1/sites", FakeReply::json(QJsonArray{}));
    testing_support::StreamRecorder<std::optional<Site>> one(repo().watchSite(u"s1"_s));
    ASSERT_TRUE(one.waitFor(1));
    // An empty reply is a value without a site, not an error: that is how a watcher learns that
    // the site does not exist.
    EXPECT_FALSE(one.last().has_value());
    EXPECT_EQ(service.requests("GET", "/rest/v1/sites").first().param(u"id"_s), u"eq.s1"_s);
}

TEST_F(SupabaseSitesTest, FindByNameMatchesTheTrimmedNameLiterally) {
    service.on("GET", "/rest/v1/sites", FakeReply::json(QJsonArray{siteRow(u"m"_s, u"50% _Bau*"_s, 2027, 3)}));
    const auto found = run(repo().findByName(u"  50% _bau* "_s, 3, 2027));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, u"m"_s);
    const auto r = service.requests("GET", "/rest/v1/sites").first();
    EXPECT_EQ(r.param(u"year"_s), u"eq.2027"_s);
    EXPECT_EQ(r.param(u"month"_s), u"eq.3"_s);
    // The outer spaces are gone, and % and _ are escaped so that they stand for themselves. The *
    // cannot be escaped for this service, so it is sent as a bare _, which matches any one
    // character. The pattern can therefore match too much, and the store has to compare the
    // returned names itself.
    EXPECT_EQ(r.param(u"name"_s), u"ilike.50\\% \\_bau_"_s);

    service.on("GET", "/rest/v1/sites", FakeReply::json(QJsonArray{}));
    EXPECT_FALSE(run(repo().findByName(u"x"_s, 3, 2027)).has_value());
}

TEST_F(SupabaseSitesTest, FindByNameTakesTheOldestOfTwoSitesOfOneName) {
    // Takes the row by value, so the stamp goes into a copy.
    auto made = [](QJsonObject row, const QString& at) {
        row.insert(u"created_at"_s, at);
        return row;
    };
    // In the offset case 09:30+02:00 is 07:30 UTC and so earlier than 08:00Z, although its text
    // sorts later. Comparing the stamps as strings would pick id 2.
    const struct {
        const char* what;
        QJsonArray rows;
        QString found;
    } cases[] = {
        {"the older stamp wins whatever the order",
         {made(siteRow(u"1"_s, u"X"_s, 2027, 3), u"2027-03-02T08:00:00+00:00"_s),
          made(siteRow(u"2"_s, u"x"_s, 2027, 3), u"2027-03-01T08:00:00+00:00"_s)},
         u"2"_s},
        {"an offset is compared as the instant it is",
         {made(siteRow(u"1"_s, u"X"_s, 2027, 3), u"2027-03-01T09:30:00+02:00"_s),
          made(siteRow(u"2"_s, u"x"_s, 2027, 3), u"2027-03-01T08:00:00Z"_s)},
         u"1"_s},
        {"without stamps the lower id", {siteRow(u"b"_s, u"X"_s, 2027, 3), siteRow(u"a"_s, u"x"_s, 2027, 3)}, u"a"_s},
        {"a stamped row before one without",
         {siteRow(u"a"_s, u"X"_s, 2027, 3), made(siteRow(u"b"_s, u"x"_s, 2027, 3), u"2027-03-01T08:00:00Z"_s)},
         u"b"_s},
    };
    for (const auto& c : cases) {
        service.on("GET", "/rest/v1/sites", FakeReply::json(c.rows));
        const auto found = run(repo().findByName(u"x"_s, 3, 2027));
        ASSERT_TRUE(found.has_value()) << c.what;
        EXPECT_EQ(found->id, c.found) << c.what;
    }
}

TEST_F(SupabaseSitesTest, FindByNameFindsEveryNameAndOnlyItselfWhateverItsSigns) {
    // The service reads `*` as `%` in like patterns, escaped or not.
    const QStringList names = {u"A*B"_s, u"AxB"_s, u"A%B"_s, u"A_B"_s, u"50%"_s, u"500"_s, u"*"_s,
                               u"Bau\\1"_s, u"Bau 1"_s, u"Straße*"_s};
    QJsonArray table;
    for (const QString& name : names) table.append(siteRow(u"id-"_s + name, name, 2027, 3));
    // Filters the table by the pattern that was sent, as the real service would, so a pattern that
    // is too narrow loses the row and one that is too wide brings extra ones.
    service.on("GET", "/rest/v1/sites", [table](const testing_support::RecordedRequest& r) {
        QJsonArray found;
        // Cuts off the operator and leaves the bare pattern, for example a_b.
        const QString pattern = r.param(u"name"_s).mid(QStringLiteral("ilike.").size());
        for (const QJsonValue& row : table)
            if (testing_support::FakeHostedService::matchesLike(pattern, row[u"name"_s].toString(), true))
                found.append(row);
        return FakeReply::json(found);
    });
    for (const QString& name : names) {
        // For a*b the pattern a_b matches A*B, AxB, A%B and A_B, and only the first may come back.
        // The small letters also show that case does not matter.
        const auto found = run(repo().findByName(name.toLower(), 3, 2027));
        ASSERT_TRUE(found.has_value()) << name.toStdString();
        EXPECT_EQ(found->name, name);
    }
    // A question mark is an ordinary character, so A?B finds nothing.
    EXPECT_FALSE(run(repo().findByName(u"A?B"_s, 3, 2027)).has_value());
    // Two stars become two one-character wildcards, and even a service match of that length would
    // have to be named ** to count.
    EXPECT_FALSE(run(repo().findByName(u"**"_s, 3, 2027)).has_value());
}

TEST_F(SupabaseSitesTest, SaveInsertsANewSiteWithItsAuthorAndReadsItBack) {
    // No stored site of that id: the update changes no row.
    service.on("PATCH", "/rest/v1/sites", FakeReply::json(QJsonArray{}));
    // Sends the posted row back as the stored one, so the site returned by save shows what was
    // written.
    service.on("POST", "/rest/v1/sites", [](const testing_support::RecordedRequest& r) {
        return FakeReply::json(QJsonArray{r.json().toObject()}, 201);
    });
    const Site stored = run(repo().save(Site{.id = u"s1"_s, .name = u"  Hauptstraße 4 "_s, .year = 2027, .month = 3}));
    EXPECT_EQ(stored.name, u"Hauptstraße 4"_s);
    auto r = service.requests("POST", "/rest/v1/sites").first();
    // Whole objects are compared, so an extra or missing field fails as well.
    EXPECT_EQ(r.json().toObject(), siteRow(u"s1"_s, u"Hauptstraße 4"_s, 2027, 3)) << "created_by is null signed out";
    EXPECT_TRUE(r.header("prefer").contains("return=representation"));
    // This media type asks PostgREST for a single object in place of an array.
    EXPECT_EQ(r.header("accept"), "application/vnd.pgrst.object+json");

    signIn();
    run(repo().save(Site{.id = u"s1"_s, .name = u"A"_s, .year = 2027, .month = 3}));
    // The request from before the sign-in is still recorded, so the new one is the last.
    r = service.requests("POST", "/rest/v1/sites").last();
    EXPECT_EQ(r.json()[u"created_by"_s].toString(), u"user-1"_s);
}

TEST_F(SupabaseSitesTest, SavingAStoredSiteKeepsItsAuthor) {
    signIn();
    // The reply names another author than the signed-in user, as for a site a colleague created.
    service.on("PATCH", "/rest/v1/sites", [](const testing_support::RecordedRequest& r) {
        QJsonObject row = r.json().toObject();
        row.insert(u"id"_s, u"s1"_s);
        row.insert(u"created_by"_s, u"worker-7"_s);
        return FakeReply::json(QJsonArray{row});
    });
    const Site stored = run(repo().save(Site{.id = u"s1"_s, .name = u" Neu "_s, .year = 2027, .month = 3}));
    EXPECT_EQ(stored.id, u"s1"_s);
    EXPECT_EQ(stored.name, u"Neu"_s);
    ASSERT_EQ(service.count("PATCH", "/rest/v1/sites"), 1);
    const auto r = service.requests("PATCH", "/rest/v1/sites").first();
    EXPECT_EQ(r.param(u"id"_s), u"eq.s1"_s);
    // The body has neither id nor author: the id is in the filter, and sending created_by would
    // hand the site to whoever edits it.
    EXPECT_EQ(r.json().toObject(),
              (QJsonObject{{u"name"_s, u"Neu"_s}, {u"year"_s, 2027}, {u"month"_s, 3}}))
        << "no author on an update";
    // The update returned a row, so the insert must not follow.
    EXPECT_EQ(service.count("POST", "/rest/v1/sites"), 0);
}

TEST_F(SupabaseSitesTest, RemoveDeletesById) {
    // The service returns the deleted rows, and the store takes them as proof that something was
    // deleted.
    service.on("DELETE", "/rest/v1/sites", FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"s1"_s}}}));
    run(repo().remove(u"s1"_s));
    EXPECT_EQ(service.requests("DELETE", "/rest/v1/sites").first().param(u"id"_s), u"eq.s1"_s);

    // No row back: nothing was deleted.
    service.on("DELETE", "/rest/v1/sites", FakeReply::json(QJsonArray{}));
    EXPECT_THROW(run(repo().remove(u"s1"_s)), NotDeletedError);

    // A refusal by the service stays a ServiceError, distinct from a delete that met no row.
    service.on("DELETE", "/rest/v1/sites", FakeReply::error(403, u"42501"_s, u"permission denied"_s));
    EXPECT_THROW(run(repo().remove(u"s1"_s)), backend::ServiceError);
}
