/*
 * Checks how a report schedule is read from a table row, when it sends, which recipient addresses
 * pass, and how the two repositories load and save it. The plain tests hand rows straight to the
 * domain type, while the fixture tests run the hosted repository against a fake HTTP service and
 * inspect the requests it recorded. A hosted load asks for the firm's id, probes for the weekly
 * columns, then reads the firm's row. The probe decides whether the weekly fields are taken from
 * that row, and saving and sending take the same kind of flag as an argument.
 */
#include "features/reports/data/report_schedule_repository.h"
#include "features/reports/domain/report_schedule.h"
#include "backend/errors.h"
#include "backend/supabase_client.h"
#include "support/await.h"
#include "support/fake_hosted_service.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

using namespace Qt::StringLiterals;
using testing_support::await;
using testing_support::FakeHostedService;
using testing_support::FakeReply;

namespace {

// The weekly values differ from what an ignored column yields (day 3 against 1, to_foremen true
// against false), so a test can tell a column that was read from one that was skipped.
QJsonObject storedRow() {
    return {{"company_id", "c1"},   {"enabled", true},       {"send_day", 5},   {"send_hour", 7},
            {"recipient", "a@b.at"}, {"language", "de"},      {"weekly_enabled", true},
            {"weekly_day", 3},       {"to_foremen", true}};
}

// Takes the row by value, so calls can be nested to change several columns. An undefined value
// drops the key, whereas a null one is stored as JSON null.
QJsonObject with(QJsonObject row, const QString& key, const QJsonValue& value) {
    if (value.isUndefined())
        row.remove(key);
    else
        row.insert(key, value);
    return row;
}

}  // namespace

TEST(ReportScheduleTest, RowsReadWithTheirDefaultsAndTheNearestChoice) {
    struct Case {
        const char* name;
        QJsonObject row;
        bool weekly;
        ReportSchedule expected;
    };
    const ReportSchedule full{.enabled = true, .sendDay = 5, .sendHour = 7, .recipient = u"a@b.at"_s,
                              .weeklyEnabled = true, .weeklyDay = 3, .toForemen = true};
    // What the same row gives once its weekly columns are ignored: the monthly fields stay, and
    // the weekday falls back to 1 (Monday), not to 0.
    ReportSchedule monthlyOnly = full;
    monthlyOnly.weeklyEnabled = false;
    monthlyOnly.weeklyDay = 1;
    monthlyOnly.toForemen = false;
    // Copies the full schedule and changes one field, so a case states just its difference from
    // the stored row.
    auto patched = [&](auto patch) {
        ReportSchedule s = full;
        patch(s);
        return s;
    };
    // Whole numbers out of range move to the nearest allowed value instead of failing: day 31
    // becomes 28 and 0 becomes 1, hour 24 becomes 23 and -1 becomes 0, weekday 9 becomes 7. A null
    // switch reads as off.
    const Case cases[] = {
        {"all columns", storedRow(), true, full},
        {"weekly columns left alone without support", storedRow(), false, monthlyOnly},
        {"null weekday is Monday", with(storedRow(), u"weekly_day"_s, QJsonValue::Null), true,
         patched([](ReportSchedule& s) { s.weeklyDay = 1; })},
        {"missing weekly columns", with(with(with(storedRow(), u"weekly_day"_s, {}), u"weekly_enabled"_s, {}),
                                        u"to_foremen"_s, {}),
         true, monthlyOnly},
        {"day above 28", with(storedRow(), u"send_day"_s, 31), true, patched([](ReportSchedule& s) { s.sendDay = 28; })},
        {"day 0", with(storedRow(), u"send_day"_s, 0), true, patched([](ReportSchedule& s) { s.sendDay = 1; })},
        {"hour 24", with(storedRow(), u"send_hour"_s, 24), true, patched([](ReportSchedule& s) { s.sendHour = 23; })},
        {"hour -1", with(storedRow(), u"send_hour"_s, -1), true, patched([](ReportSchedule& s) { s.sendHour = 0; })},
        {"weekday 9", with(storedRow(), u"weekly_day"_s, 9), true, patched([](ReportSchedule& s) { s.weeklyDay = 7; })},
        {"enabled null", with(storedRow(), u"enabled"_s, QJsonValue::Null), true,
         patched([](ReportSchedule& s) { s.enabled = false; })},
    };
    for (const auto& tc : cases) EXPECT_EQ(ReportSchedule::fromRow(tc.row, tc.weekly), tc.expected) << tc.name;
}

// Clamping applies to whole numbers alone: the text "5" and the fraction 5.5 throw instead of
// being converted or rounded. A null hour throws too, although a null weekday means Monday; a
// weekday given as text is still refused.
TEST(ReportScheduleTest, MissingOrMistypedRequiredColumnsAreRefused) {
    const std::pair<const char*, QJsonObject> cases[] = {
        {"no send_day", with(storedRow(), u"send_day"_s, {})},
        {"send_day as text", with(storedRow(), u"send_day"_s, u"5"_s)},
        {"send_day 5.5", with(storedRow(), u"send_day"_s, 5.5)},
        {"send_hour null", with(storedRow(), u"send_hour"_s, QJsonValue::Null)},
        {"no recipient", with(storedRow(), u"recipient"_s, {})},
        {"recipient a number", with(storedRow(), u"recipient"_s, 3)},
        {"weekly_day as text", with(storedRow(), u"weekly_day"_s, u"Mo"_s)},
    };
    for (const auto& [name, row] : cases) EXPECT_THROW(ReportSchedule::fromRow(row, true), std::invalid_argument) << name;
}

// Blanks around the address are accepted, in line with save(), which trims them. Blanks inside are
// not, the no-break space U+00A0 included. There must be one @ with text before it, and a domain
// with a dot that has something after it.
TEST(ReportScheduleTest, RecipientAddresses) {
    const std::pair<QString, bool> cases[] = {
        {u"buero@bau.at"_s, true},     {u"  buero@bau.at "_s, true}, {u"a@b.c.d"_s, true},
        {u"buero@bau"_s, false},       {u""_s, false},               {u"bu ero@bau.at"_s, false},
        {u"a@@b.at"_s, false},         {u"@bau.at"_s, false},        {u"a@b."_s, false},
        {u"a@b.at\u00a0x"_s, false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(isRecipientAddress(text), ok) << text.toStdString();
}

// The argument says whether the server keeps the weekly columns. The monthly switch counts either
// way, the weekly one just when that argument is true. The recipient keeps its default throughout.
TEST(ReportScheduleTest, SendingNeedsARecipientForEitherMail) {
    ReportSchedule s;
    EXPECT_FALSE(s.sends(true));
    s.weeklyEnabled = true;
    EXPECT_TRUE(s.sends(true));
    EXPECT_FALSE(s.sends(false)) << "a weekly flag the server does not keep sends nothing";
    s.weeklyEnabled = false;
    s.enabled = true;
    EXPECT_TRUE(s.sends(false));
}

// Starts from a server that knows the firm, has the weekly columns and holds one row. A test
// changes a reply by registering the same route again.
class HostedReportScheduleTest : public ::testing::Test {
protected:
    void SetUp() override {
        service.on("GET", "/rest/v1/companies", FakeReply::json(QJsonArray{QJsonObject{{"id", "c1"}}}));
        service.on("GET", "/rest/v1/report_schedules", [](const testing_support::RecordedRequest& r) {
            // An empty list is still a successful reply, and success is what tells the probe that
            // the column exists.
            if (r.param(u"select"_s) == u"weekly_enabled"_s) return FakeReply::json(QJsonArray{});
            return FakeReply::json(QJsonArray{storedRow()});
        });
        service.on("POST", "/rest/v1/report_schedules", FakeReply::empty(201));
    }

    FakeHostedService service;
    // Must stay below the service: members are initialised in declaration order, and this one
    // needs the service's address and key.
    SupabaseReportScheduleRepository repo{backend::SupabaseClient::create(service.url(), service.key(), {})};
};

TEST_F(HostedReportScheduleTest, LoadReadsTheFirmProbesAndReadsItsRow) {
    const LoadedReportSchedule loaded = await(repo.load());
    EXPECT_EQ(loaded.companyId, u"c1"_s);
    EXPECT_TRUE(loaded.weeklySupported);
    ASSERT_TRUE(loaded.schedule.has_value());
    EXPECT_EQ(loaded.schedule->weeklyDay, 3);

    const auto companies = service.requests("GET", "/rest/v1/companies");
    ASSERT_EQ(companies.size(), 1);
    EXPECT_EQ(companies[0].param(u"select"_s), u"id"_s);
    // This media type asks PostgREST for a single object instead of a list.
    EXPECT_EQ(companies[0].header("accept"), "application/vnd.pgrst.object+json");
    const auto reads = service.requests("GET", "/rest/v1/report_schedules");
    ASSERT_EQ(reads.size(), 2);
    // The probe has to come before the row is read, since its result decides how the row is
    // interpreted. Selecting * works with or without the weekly columns, and the filter uses the
    // id from the first reply.
    EXPECT_EQ(reads[0].param(u"select"_s), u"weekly_enabled"_s);
    EXPECT_EQ(reads[0].param(u"limit"_s), u"1"_s);
    EXPECT_EQ(reads[1].param(u"select"_s), u"*"_s);
    EXPECT_EQ(reads[1].param(u"company_id"_s), u"eq.c1"_s);
}

TEST_F(HostedReportScheduleTest, AServerWithoutWeeklyColumnsReadsTheMonthlyPart) {
    service.on("GET", "/rest/v1/report_schedules", [](const testing_support::RecordedRequest& r) {
        // 42703 is PostgreSQL's code for an undefined column. The row below still says
        // weekly_enabled true, so a false result shows that the probe decides and not the row.
        if (r.param(u"select"_s) == u"weekly_enabled"_s)
            return FakeReply::error(400, u"42703"_s, u"column report_schedules.weekly_enabled does not exist"_s);
        return FakeReply::json(QJsonArray{storedRow()});
    });
    const LoadedReportSchedule loaded = await(repo.load());
    EXPECT_FALSE(loaded.weeklySupported);
    ASSERT_TRUE(loaded.schedule.has_value());
    EXPECT_FALSE(loaded.schedule->weeklyEnabled);
    EXPECT_TRUE(loaded.schedule->enabled);

    // A probe that fails otherwise says nothing about the columns: the load fails.
    service.on("GET", "/rest/v1/report_schedules", [](const testing_support::RecordedRequest& r) {
        if (r.param(u"select"_s) == u"weekly_enabled"_s) return FakeReply::error(503, u""_s, u"busy"_s);
        return FakeReply::json(QJsonArray{storedRow()});
    });
    EXPECT_THROW(await(repo.load()), backend::ServiceError);
}

// Routes set in one block stay in force in the next, so the order of the blocks matters.
TEST_F(HostedReportScheduleTest, LoadFailures) {
    {
        SCOPED_TRACE("no row yet");
        service.on("GET", "/rest/v1/report_schedules", FakeReply::json(QJsonArray{}));
        // A firm without a row is no error: the load succeeds with an empty schedule.
        EXPECT_FALSE(await(repo.load()).schedule.has_value());
    }
    {
        SCOPED_TRACE("a firm row is required");
        service.on("GET", "/rest/v1/companies", FakeReply::json(QJsonArray{}));
        EXPECT_THROW(await(repo.load()), backend::ServiceError);
    }
    {
        SCOPED_TRACE("a failed read");
        // Brings back the firm that the block above removed; otherwise the load would fail there
        // and not at the schedule table.
        service.on("GET", "/rest/v1/companies", FakeReply::json(QJsonArray{QJsonObject{{"id", "c1"}}}));
        service.on("GET", "/rest/v1/report_schedules", FakeReply::error(500, u"XX000"_s, u"boom"_s));
        EXPECT_THROW(await(repo.load()), backend::ServiceError);
    }
    {
        SCOPED_TRACE("a mistyped row");
        // The requests succeed here, so the error comes from parsing the row and is an
        // invalid_argument, not a ServiceError.
        service.on("GET", "/rest/v1/report_schedules",
                   FakeReply::json(QJsonArray{with(storedRow(), u"send_hour"_s, u"acht"_s)}));
        EXPECT_THROW(await(repo.load()), std::invalid_argument);
    }
}

// The language is passed separately because the schedule does not carry it. The recipient is given
// with blanks around it and must arrive trimmed.
TEST_F(HostedReportScheduleTest, SaveUpsertsTheFirmRow) {
    const ReportSchedule s{.enabled = true, .sendDay = 12, .sendHour = 6, .recipient = u"  chef@bau.at "_s,
                           .weeklyEnabled = true, .weeklyDay = 5, .toForemen = true};
    await(repo.save(u"c1"_s, s, true, u"sq"_s));
    await(repo.save(u"c1"_s, s, false, u"de"_s));
    const auto writes = service.requests("POST", "/rest/v1/report_schedules");
    ASSERT_EQ(writes.size(), 2);
    // This preference turns the POST into an upsert, so saving twice for one firm updates its row
    // instead of hitting a duplicate key.
    EXPECT_TRUE(writes[0].header("prefer").contains("resolution=merge-duplicates"));
    EXPECT_EQ(writes[0].json().toObject(),
              (QJsonObject{{"company_id", "c1"}, {"enabled", true}, {"send_day", 12}, {"send_hour", 6},
                           {"recipient", "chef@bau.at"}, {"language", "sq"}, {"weekly_enabled", true},
                           {"weekly_day", 5}, {"to_foremen", true}}));
    // The weekly keys are left out altogether, not sent as false or null: a server without those
    // columns would reject a body that names them.
    EXPECT_EQ(writes[1].json().toObject(),
              (QJsonObject{{"company_id", "c1"}, {"enabled", true}, {"send_day", 12}, {"send_hour", 6},
                           {"recipient", "chef@bau.at"}, {"language", "de"}}))
        << "only the monthly columns without weekly support";

    service.on("POST", "/rest/v1/report_schedules", FakeReply::error(403, u"42501"_s, u"denied"_s));
    EXPECT_THROW(await(repo.save(u"c1"_s, s, true, u"de"_s)), backend::ServiceError);
}

// Saving completes without an error, yet a later load finds no schedule and reports the weekly
// part as unsupported.
TEST(LocalReportScheduleTest, NothingIsReadOrKept) {
    LocalReportScheduleRepository repo;
    await(repo.save(u"c1"_s, ReportSchedule{.enabled = true, .recipient = u"a@b.at"_s}, true, u"de"_s));
    const LoadedReportSchedule loaded = await(repo.load());
    EXPECT_FALSE(loaded.schedule.has_value());
    EXPECT_FALSE(loaded.weeklySupported);
}
