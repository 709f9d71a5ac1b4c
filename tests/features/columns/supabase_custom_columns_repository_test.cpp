/*
 * Checks which requests the Supabase column repository sends and how it reads the replies, using a
 * scripted service in place of the backend. Reads go through both a one-time fetch and a live
 * stream; writes are upserts that carry trimmed labels. A rejected write or a deletion that
 * removes no row must reach the caller as an exception.
 */
#include "core/data/deletes.h"
#include "features/columns/data/supabase_custom_columns_repository.h"

#include "platform/backend/client_fixture.h"
#include "support/stream_recorder.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using testing_support::FakeReply;

namespace {

class SupabaseColumnsTest : public ClientTest {
protected:
    std::unique_ptr<SupabaseCustomColumnsRepository> store;
    void SetUp() override {
        // Runs before the repository is created, because that takes the client from the base
        // class.
        ClientTest::SetUp();
        store = std::make_unique<SupabaseCustomColumnsRepository>(client);
    }
    SupabaseCustomColumnsRepository& repo() { return *store; }
};

}  // namespace

// The unknown type "colour" reads as text and a null sort_index as 0, so one odd row does not
// spoil the list.
TEST_F(SupabaseColumnsTest, ReadsColumnsBySortIndex) {
    service.on("GET", "/rest/v1/custom_columns",
               FakeReply::json(QJsonArray{
                   QJsonObject{{u"id"_s, u"a"_s}, {u"label"_s, u"Fläche"_s}, {u"type"_s, u"number"_s}, {u"sort_index"_s, 0}},
                   QJsonObject{{u"id"_s, u"b"_s}, {u"label"_s, u"Farbe"_s}, {u"type"_s, u"colour"_s}, {u"sort_index"_s, QJsonValue()}},
               }));
    const QList<CustomColumn> columns = run(repo().fetchColumns());
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].type, CustomColumnType::number);
    EXPECT_EQ(columns[1].type, CustomColumnType::text);
    EXPECT_EQ(columns[1].sortIndex, 0);
    const auto r = service.requests("GET", "/rest/v1/custom_columns").first();
    // Ordering is left to the server, with id as the tie-break because sort indexes can repeat.
    // The scripted reply has a fixed order, so the parameter is what proves it.
    EXPECT_EQ(r.param(u"order"_s), u"sort_index.asc,id.asc"_s);

    // The live stream delivers its first list from the same registered reply.
    testing_support::StreamRecorder<QList<CustomColumn>> live(repo().watchColumns());
    ASSERT_TRUE(live.waitFor(1));
    EXPECT_EQ(live.last().size(), 2);
}

TEST_F(SupabaseColumnsTest, WritesUpsertTrimmedRows) {
    service.on("*", "/rest/v1/custom_columns", FakeReply::empty(201));
    // Deleting needs a reply of its own: the empty 201 for the other methods carries no row to
    // confirm the deletion.
    service.on("DELETE", "/rest/v1/custom_columns", FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"a"_s}}}));
    run(repo().save(CustomColumn{.id = u"a"_s, .label = u"  Fläche "_s, .type = CustomColumnType::number, .sortIndex = 3}));
    // The list is sent in the order given, so b stays ahead of a in the request body.
    run(repo().saveAll({CustomColumn{.id = u"b"_s, .label = u"B"_s, .sortIndex = 0},
                        CustomColumn{.id = u"a"_s, .label = u"A"_s, .sortIndex = 1}}));
    run(repo().remove(u"a"_s));

    const auto r = service.requests();
    // Three calls make three requests, so saveAll sends one for both of its columns.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].method, "POST");
    EXPECT_EQ(r[0].json(), (QJsonObject{{u"id"_s, u"a"_s}, {u"label"_s, u"Fläche"_s}, {u"type"_s, u"number"_s},
                                        {u"sort_index"_s, 3}}));
    // Without this preference PostgREST would treat the row as a plain insert, which fails on an
    // id that exists.
    EXPECT_EQ(r[0].header("prefer"), "resolution=merge-duplicates");
    const QJsonArray all = r[1].json().toArray();
    ASSERT_EQ(all.size(), 2) << "all columns in one request";
    EXPECT_EQ(all[0][u"id"_s].toString(), u"b"_s);
    EXPECT_EQ(all[1][u"sort_index"_s].toInt(), 1);
    EXPECT_EQ(r[1].header("prefer"), "resolution=merge-duplicates");
    EXPECT_EQ(r[2].method, "DELETE");
    // PostgREST filters name the operator in the value: eq.a matches the row whose id equals a.
    EXPECT_EQ(r[2].param(u"id"_s), u"eq.a"_s);

    // No row back: nothing was deleted.
    service.on("DELETE", "/rest/v1/custom_columns", FakeReply::json(QJsonArray{}));
    EXPECT_THROW(run(repo().remove(u"a"_s)), NotDeletedError);
}

// The service's error comes out of the awaited task as a ServiceError and is not swallowed by the
// repository.
TEST_F(SupabaseColumnsTest, AFailedWriteReachesTheCaller) {
    service.on("POST", "/rest/v1/custom_columns", FakeReply::error(403, u"42501"_s, u"permission denied"_s));
    EXPECT_THROW(run(repo().saveAll({CustomColumn{.id = u"a"_s, .label = u"A"_s}})), backend::ServiceError);
}
