/*
 * Drives the Supabase calendar repository against a scripted HTTP service, without a real backend.
 * Each test registers replies for the appointments table, runs a repository call, then checks both
 * the decoded result and the recorded request. Replies must be registered before the call that
 * needs them, and a later registration for the same method and path takes over from the earlier
 * one.
 */
#include "core/data/deletes.h"
#include "features/calendar/data/supabase_calendar_repository.h"

#include "platform/backend/client_fixture.h"
#include "support/stream_recorder.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using testing_support::FakeReply;

namespace {

class SupabaseCalendarTest : public ClientTest {
protected:
    std::unique_ptr<SupabaseCalendarRepository> store;
    void SetUp() override {
        // The base set-up has to run first, since the repository is built on the client it
        // inherits from there.
        ClientTest::SetUp();
        store = std::make_unique<SupabaseCalendarRepository>(client);
    }
    SupabaseCalendarRepository& repo() { return *store; }
};

}  // namespace

// The second row leaves out most keys and has a null site join although its site_id is set. Both
// must still decode, with an absent name read as an empty string.
TEST_F(SupabaseCalendarTest, ReadsAppointmentsWithJoinedNames) {
    service.on("GET", "/rest/v1/appointments",
               FakeReply::json(QJsonArray{
                   QJsonObject{{u"id"_s, u"a1"_s}, {u"day"_s, u"2026-02-03"_s}, {u"time_of_day"_s, u"08:00"_s},
                               {u"title"_s, u"Liefern"_s}, {u"note"_s, QJsonValue()}, {u"site_id"_s, u"s1"_s},
                               {u"customer_id"_s, QJsonValue()}, {u"sites"_s, QJsonObject{{u"name"_s, u"Hof"_s}}},
                               {u"customers"_s, QJsonValue()}},
                   QJsonObject{{u"id"_s, u"a2"_s}, {u"day"_s, u"2026-02-01"_s}, {u"site_id"_s, u"gone"_s},
                               {u"sites"_s, QJsonValue()}},
               }));
    testing_support::StreamRecorder<QList<Appointment>> all(repo().watchAll());
    ASSERT_TRUE(all.waitFor(1));
    ASSERT_EQ(all.last().size(), 2);
    EXPECT_EQ(all.last()[0].siteName, u"Hof"_s);
    EXPECT_EQ(all.last()[0].customerName, QString());
    EXPECT_EQ(all.last()[1].siteName, QString()) << "a removed site reads as no name";
    const auto r = service.requests("GET", "/rest/v1/appointments").first();
    EXPECT_EQ(r.param(u"select"_s),
              u"id,day,time_of_day,title,note,site_id,customer_id,sites(name),customers(display_name)"_s);
    // The canned rows come back in a fixed order, so the sort is checked on the request: newest
    // day first, undated rows last, and id to settle equal days.
    EXPECT_EQ(r.param(u"order"_s), u"day.desc.nullslast,id.asc"_s);
}

// February 2026 has 28 days, so the 30th is no valid date. The whole list ends in a stream error
// instead of quietly losing the row.
TEST_F(SupabaseCalendarTest, AnInvalidDayFailsTheList) {
    service.on("GET", "/rest/v1/appointments",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"a1"_s}, {u"day"_s, u"2026-02-30"_s}}}));
    testing_support::StreamRecorder<QList<Appointment>> all(repo().watchAll());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !all.errors.isEmpty(); }));
}

TEST_F(SupabaseCalendarTest, SaveSendsTrimmedTextsAndYieldsWhatItWasGiven) {
    service.on("*", "/rest/v1/appointments", FakeReply::empty(201));
    // The reply carries the deleted row because remove takes an empty array as nothing deleted and
    // throws.
    service.on("DELETE", "/rest/v1/appointments", FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"a1"_s}}}));
    const Appointment given{.id = u"a1"_s, .day = QDate(2026, 2, 3), .timeOfDay = u" 08:00"_s,
                            .title = u"  Abnahme "_s, .siteName = u"Hof"_s, .customerId = u"c1"_s};
    const Appointment saved = run(repo().save(given));
    // Trimming applies to the request body alone: the caller gets "  Abnahme " back while
    // "Abnahme" is sent.
    EXPECT_EQ(saved.title, u"  Abnahme "_s);
    run(repo().remove(u"a1"_s));

    const auto r = service.requests();
    ASSERT_EQ(r.size(), 2);
    // The appointment has a siteName but no site id, so site_id goes out as an explicit null.
    EXPECT_EQ(r[0].json(), (QJsonObject{{u"id"_s, u"a1"_s}, {u"day"_s, u"2026-02-03"_s}, {u"time_of_day"_s, u"08:00"_s},
                                        {u"title"_s, u"Abnahme"_s}, {u"note"_s, u""_s}, {u"site_id"_s, QJsonValue()},
                                        {u"customer_id"_s, u"c1"_s}}))
        << "no site clears a stored one; joined names are not sent";
    // This PostgREST preference turns the insert into an upsert, so saving an existing id updates
    // its row.
    EXPECT_EQ(r[0].header("prefer"), "resolution=merge-duplicates");
    EXPECT_EQ(r[1].method, "DELETE");
    EXPECT_EQ(r[1].param(u"id"_s), u"eq.a1"_s);

    // No row back: deleted elsewhere meanwhile, or not this account's to delete.
    service.on("DELETE", "/rest/v1/appointments", FakeReply::json(QJsonArray{}));
    EXPECT_THROW(run(repo().remove(u"a1"_s)), NotDeletedError);
}
