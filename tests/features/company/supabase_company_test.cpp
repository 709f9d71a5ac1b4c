/*
 * Checks how the company repository turns its calls into requests, against a scripted service that
 * records them and a clock moved by hand. A write first needs the firm's id, taken from an earlier
 * read or looked up with retries, then patches that one row and counts the returned rows to know
 * whether it worked. Watching reads the row, downloads the logo it names and reads again after a
 * write or a pushed change. Tests replace a route to change the next answers, then inspect the
 * recorded requests.
 */
#include "features/company/data/supabase_company_repository.h"
#include "features/hosted_fixture.h"
#include "support/log_capture.h"

namespace {

// The street is null on purpose, so reading a firm also meets a column without a value.
const QJsonObject kFirm{{"id", "firm-1"},          {"name", "Malerei Berg"}, {"logo_path", "firm-1/logo.jpg"},
                        {"setup_done", true},      {"street", QJsonValue::Null}};

class SupabaseCompanyTest : public HostedTest {
protected:
    // Created while the fixture is constructed, before SetUp runs, so the base class must have its
    // client ready by then.
    std::shared_ptr<SupabaseCompanyRepository> repo = std::make_shared<SupabaseCompanyRepository>(client);

    void SetUp() override {
        signInAs("user-1");
        // One route serves three kinds of read, told apart by the selected columns: the id lookup,
        // the logo path needed for a removal, and otherwise the full row.
        service.on("GET", "/rest/v1/companies", [](const testing_support::RecordedRequest& r) {
            if (r.param("select") == "id") return FakeReply::json(QJsonArray{QJsonObject{{"id", "firm-1"}}});
            if (r.param("select") == "logo_path")
                return FakeReply::json(QJsonArray{QJsonObject{{"logo_path", "firm-1/logo.jpg"}}});
            return FakeReply::json(QJsonArray{kFirm});
        });
        // One returned row stands for a successful write; an empty list would make the write fail.
        service.on("PATCH", "/rest/v1/companies", FakeReply::json(QJsonArray{QJsonObject{{"id", "firm-1"}}}));
    }
    void TearDown() override { repo->dispose(); }

    // Gives the body of the newest PATCH and checks on the way that it was limited to firm-1. At
    // least one PATCH must have been recorded, since last() needs a list that is not empty.
    QJsonObject lastPatch() {
        const auto r = service.requests("PATCH", "/rest/v1/companies").last();
        EXPECT_EQ(r.param("id"), "eq.firm-1");
        return r.json().toObject();
    }
};

}  // namespace

TEST_F(SupabaseCompanyTest, WatchReadsTheVisibleFirmWithItsLogo) {
    service.on("GET", "/storage/v1/object/authenticated/company/*", FakeReply::text("JPEG", 200, "image/jpeg"));
    std::vector<Company> seen;
    auto sub = repo->watchCompany().listen([&](const Company& c) { seen.push_back(c); });
    ASSERT_TRUE(settle([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "Malerei Berg");
    EXPECT_EQ(seen[0].logo, QByteArray("JPEG"));
    EXPECT_EQ(service.requests("GET", "/storage/v1/object/authenticated/company/*").last().path,
              "/storage/v1/object/authenticated/company/firm-1/logo.jpg");

    // A failed download leaves the logo out, a write reads again.
    service.on("GET", "/storage/v1/object/authenticated/company/*", FakeReply::error(404, "not_found", "Object not found"));
    // The name is trimmed before it is sent, and the write makes the watcher read again, now with
    // the download failing.
    run(repo->saveName("  New Name "));
    ASSERT_TRUE(settle([&] { return seen.size() >= 2; }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].logo.has_value());
    // The path stays known although the picture is missing, so a failed download does not look
    // like a firm without a logo.
    EXPECT_EQ(seen[1].logoPath, "firm-1/logo.jpg");
    EXPECT_EQ(lastPatch(), (QJsonObject{{"name", "New Name"}}));
    EXPECT_EQ(service.count("GET", "/rest/v1/companies"), 2) << "the firm id came from the watched read";

    service.on("GET", "/rest/v1/companies", FakeReply::json(QJsonArray{}));
    service.pushChange("companies");
    // Waits for the content and not for a count, as the test does not fix how many values the
    // pushed change brings.
    ASSERT_TRUE(settle([&] { return seen.back().name.isEmpty(); }));
    EXPECT_EQ(seen.back().name, "") << "no visible firm: the blank company";
    EXPECT_FALSE(seen.back().setupDone);
}

TEST_F(SupabaseCompanyTest, WritesSendTheirColumns) {
    // A blank address is sent as null, which clears the column; other addresses are trimmed.
    run(repo->saveNotifications("   ", true));
    EXPECT_EQ(lastPatch(), (QJsonObject{{"notification_email", QJsonValue::Null}, {"notifications_enabled", true}}));
    run(repo->saveNotifications(" info@firm.ch ", false));
    EXPECT_EQ(lastPatch(), (QJsonObject{{"notification_email", "info@firm.ch"}, {"notifications_enabled", false}}));

    // A blank name is left out of the request, so the stored one stays. The team size goes out as
    // given, with the spaces of " 2-5 ".
    run(repo->saveOnboarding("painting", "   ", " 2-5 "));
    EXPECT_EQ(lastPatch(), (QJsonObject{{"industry", "painting"}, {"team_size", " 2-5 "}, {"setup_done", true}}));
    run(repo->saveOnboarding("x", " Firm ", "1"));
    EXPECT_EQ(lastPatch()["name"], "Firm");

    run(repo->saveProfile(Company{.name = " Firm ", .iban = " CH00 ", .sendDocumentCopy = false,
                                  .accentColor = " #aabbcc ", .logoPath = QString("keep"), .notificationEmail = "n@x"}));
    const QJsonObject profile = lastPatch();
    EXPECT_EQ(profile["name"], "Firm");
    EXPECT_EQ(profile["iban"], "CH00");
    EXPECT_EQ(profile["send_document_copy"], false);
    EXPECT_EQ(profile["accent_color"], "#aabbcc");
    // Both values are set in the Company above, yet they are left out: each has its own call, and
    // a profile save must not overwrite what that call stored.
    EXPECT_FALSE(profile.contains("logo_path"));
    EXPECT_FALSE(profile.contains("notification_email"));
    // Fixes the number of columns, so one added or dropped by accident shows up here and not just
    // the ones named above.
    EXPECT_EQ(profile.size(), 22);
    // Five writes were made, but a single read looked up the id.
    EXPECT_EQ(service.count("GET", "/rest/v1/companies"), 1) << "the firm id is cached for the signed-in user";
}

TEST_F(SupabaseCompanyTest, LogoIsUploadedAndRemoved) {
    service.on("POST", "/storage/v1/object/company/*", FakeReply::json(QJsonObject{{"Key", "company/firm-1/logo.jpg"}}));
    service.on("DELETE", "/storage/v1/object/company", FakeReply::json(QJsonArray{}));
    run(repo->saveLogo(QByteArray("jpeg-bytes")));
    const auto upload = service.requests("POST", "/storage/v1/object/company/*").last();
    EXPECT_EQ(upload.path, "/storage/v1/object/company/firm-1/logo.jpg");
    EXPECT_EQ(upload.header("content-type"), "image/jpeg");
    // The path is the same for each logo of a firm, so an upload has to be allowed to replace the
    // file already there.
    EXPECT_EQ(upload.header("x-upsert"), "true");
    EXPECT_EQ(upload.body, "jpeg-bytes");
    EXPECT_EQ(lastPatch(), (QJsonObject{{"logo_path", "firm-1/logo.jpg"}}));

    // Removal reads the stored path first, because the file to delete is named by the record and
    // not by the caller.
    run(repo->saveLogo(std::nullopt));
    ASSERT_EQ(service.count("DELETE", "/storage/v1/object/company"), 1);
    EXPECT_EQ(service.requests("DELETE", "/storage/v1/object/company").last().json()["prefixes"],
              (QJsonArray{"firm-1/logo.jpg"}));
    EXPECT_EQ(lastPatch(), (QJsonObject{{"logo_path", QJsonValue::Null}}));

    service.on("GET", "/rest/v1/companies", [](const testing_support::RecordedRequest& r) {
        if (r.param("select") == "logo_path") return FakeReply::json(QJsonArray{QJsonObject{{"logo_path", QJsonValue::Null}}});
        return FakeReply::json(QJsonArray{QJsonObject{{"id", "firm-1"}}});
    });
    run(repo->saveLogo(std::nullopt));
    // The count is still the 1 from the removal before, so no second DELETE was sent.
    EXPECT_EQ(service.count("DELETE", "/storage/v1/object/company"), 1) << "nothing to remove: only the column is written";
    EXPECT_EQ(lastPatch(), (QJsonObject{{"logo_path", QJsonValue::Null}}));
}

TEST_F(SupabaseCompanyTest, RemovingTheLogoClearsTheRecordBeforeTheFile) {
    service.on("DELETE", "/storage/v1/object/company", FakeReply::json(QJsonArray{}));
    run(repo->saveLogo(std::nullopt));
    QStringList trail;
    // Lookups of the id and the path are left out, so the trail shows the order of the writes
    // alone. Clearing the record first means that it never points at a file already deleted.
    for (const auto& r : service.requests())
        if (r.method != "GET") trail << QString::fromLatin1(r.method) + ' ' + r.path;
    EXPECT_EQ(trail, (QStringList{"PATCH /rest/v1/companies", "DELETE /storage/v1/object/company"}));

    // A refused write keeps the file the record still points at.
    service.clearRequests();
    service.on("PATCH", "/rest/v1/companies", FakeReply::error(403, "42501", "permission denied"));
    EXPECT_THROW(run(repo->saveLogo(std::nullopt)), backend::ServiceError);
    // The refused PATCH throws before the DELETE is reached.
    EXPECT_EQ(service.count("DELETE", "/storage/v1/object/company"), 0);

    // A file that cannot be removed leaves only itself behind: the logo is gone.
    service.clearRequests();
    service.on("PATCH", "/rest/v1/companies", FakeReply::json(QJsonArray{QJsonObject{{"id", "firm-1"}}}));
    service.on("DELETE", "/storage/v1/object/company", FakeReply::error(500, "500", "storage down"));
    // Started just before the call, so the single entry expected below comes from this removal.
    testing_support::LogCapture log;
    // Returns without throwing: once the record is cleared, a failed file removal is logged and
    // not passed on.
    run(repo->saveLogo(std::nullopt));
    EXPECT_EQ(lastPatch(), (QJsonObject{{"logo_path", QJsonValue::Null}}));
    EXPECT_EQ(service.count("DELETE", "/storage/v1/object/company"), 1);
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].message, "removing the logo file failed");
}

TEST_F(SupabaseCompanyTest, TheFirmIdIsTriedTenTimes400msApart) {
    int reads = 0;
    service.on("GET", "/rest/v1/companies", [&](const testing_support::RecordedRequest&) {
        ++reads;
        // Reads 1 to 3 find no firm and read 4 finds it, which makes three waits between four
        // attempts.
        return reads < 4 ? FakeReply::json(QJsonArray{}) : FakeReply::json(QJsonArray{QJsonObject{{"id", "firm-1"}}});
    });
    // Taken before the write as a baseline: more timers than this mean that the repository is
    // waiting for its next attempt.
    const int idle = clock->pendingTimers();  // the session's own refresh check
    auto write = repo->saveName("X");
    for (int i = 0; i < 3; ++i) {
        // The clock may move only after the retry timer is set. Advancing earlier would pass over
        // nothing, and the timer set afterwards would still be waiting for its 400 ms.
        ASSERT_TRUE(testing_support::waitUntil([&] { return clock->pendingTimers() > idle; }));
        EXPECT_EQ(clock->nextDue(), std::chrono::milliseconds(400));
        clock->advance(std::chrono::milliseconds(400));
    }
    run(std::move(write));
    EXPECT_EQ(reads, 4);
    EXPECT_EQ(lastPatch(), (QJsonObject{{"name", "X"}}));

    // Another signed-in user looks the id up again; a firm that never shows
    // fails with the last error after the tenth attempt.
    signInAs("user-2");
    reads = 0;
    service.on("GET", "/rest/v1/companies", [&](const testing_support::RecordedRequest&) {
        ++reads;
        return FakeReply::json(QJsonArray{});
    });
    auto failing = repo->saveName("Y");
    // Ten attempts have nine waits between them, 3600 ms on the test clock. The failure must
    // follow the tenth read directly, with no further wait.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(testing_support::waitUntil([&] { return clock->pendingTimers() > idle; }));
        clock->advance(std::chrono::milliseconds(400));
    }
    EXPECT_THROW(run(std::move(failing)), backend::ServiceError);
    EXPECT_EQ(reads, 10);
}

TEST_F(SupabaseCompanyTest, AWriteThatChangedNoRowFails) {
    // The service changes nothing where the account may not write, and
    // says so only through the rows it answers.
    service.on("PATCH", "/rest/v1/companies", FakeReply::json(QJsonArray{}));
    EXPECT_THROW(run(repo->saveProfile(Company{.name = "Firm"})), backend::ServiceError);
    EXPECT_THROW(run(repo->saveName("Firm")), backend::ServiceError);
    EXPECT_THROW(run(repo->saveOnboarding("painting", "Firm", "1")), backend::ServiceError);
    // The DELETE route would answer with success, so the error expected next can come from the
    // PATCH alone.
    service.on("DELETE", "/storage/v1/object/company", FakeReply::json(QJsonArray{}));
    EXPECT_THROW(run(repo->saveLogo(std::nullopt)), backend::ServiceError);
    // Asking for the changed rows is what makes this failure visible: with "return=representation"
    // and the id selected, a write that touched nothing answers with an empty list.
    const auto patch = service.requests("PATCH", "/rest/v1/companies").last();
    EXPECT_EQ(patch.param("select"), "id");
    EXPECT_TRUE(patch.header("prefer").contains("return=representation"));

    service.on("PATCH", "/rest/v1/companies", FakeReply::json(QJsonArray{QJsonObject{{"id", "firm-1"}}}));
    // The same call goes through once a row comes back, so the earlier failures leave nothing
    // behind that blocks later writes.
    run(repo->saveName("Firm"));
}
