/*
 * Checks which HTTP requests the entries repository sends, in what order, and what it makes of the
 * answers, against a fake service that records the requests. The fixture registers answers that
 * let writes succeed, and a test then replaces the answer of the route it is about before calling
 * the repository. Saves and deletes are run to their end with run(), while the watch calls are
 * streams whose values and errors a recorder collects. Much of what is tested is order: new shifts
 * are written before stale ones go, and rows are deleted before their stored files, so a failure
 * halfway leaves the older data in place.
 */
#include "core/data/deletes.h"
#include "features/entries/data/supabase_entries_repository.h"

#include "platform/backend/client_fixture.h"
#include "support/log_capture.h"
#include "support/stream_recorder.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using testing_support::FakeReply;
using testing_support::RecordedRequest;

namespace {

// A shift as the service sends it. The employee and the note are JSON null, not left out, so
// reading must accept null for both.
QJsonObject shiftRow(const QString& id, int position, const QString& name = u"A"_s) {
    return {{u"id"_s, id},           {u"employee_id"_s, QJsonValue()}, {u"worker_name"_s, name},
            {u"start_minutes"_s, 420}, {u"end_minutes"_s, 990},        {u"break_minutes"_s, 45},
            {u"note"_s, QJsonValue()}, {u"position"_s, position}};
}

// A complete entry of site s1 with its shifts and photos nested inside. The custom value is a JSON
// number and the timestamp has a fraction and an offset, so reading any of these rows covers both
// forms.
QJsonObject entryRow(const QString& id, const QString& date, QJsonArray shifts = {}, QJsonArray photos = {}) {
    return {{u"id"_s, id},
            {u"site_id"_s, u"s1"_s},
            {u"work_date"_s, date},
            {u"description"_s, u"d"_s},
            {u"custom_values"_s, QJsonObject{{u"c1"_s, 12.5}}},
            {u"created_by_name"_s, u"Telo"_s},
            {u"updated_at"_s, u"2027-03-05T10:00:00.5+00:00"_s},
            {u"entry_shifts"_s, shifts},
            {u"entry_photos"_s, photos}};
}

// The capture time has no offset, unlike the entry's updated_at, so both spellings must parse.
QJsonObject photoRow(const QString& id, const QString& path) {
    return {{u"id"_s, id}, {u"storage_path"_s, path}, {u"captured_at"_s, u"2027-03-05T09:00:00"_s}};
}

// The model side of shiftRow(), with the same times but no position: a save has to derive that
// from the list.
WorkerShift shift(const QString& id, const QString& name) {
    return WorkerShift{.id = id, .workerName = name, .startMinutes = 420, .endMinutes = 990, .breakMinutes = 45};
}

class SupabaseEntriesTest : public ClientTest {
protected:
    // A pointer, because the repository takes the client and is built only after the base
    // fixture's SetUp() has run.
    std::unique_ptr<SupabaseEntriesRepository> store;
    void SetUp() override {
        ClientTest::SetUp();
        store = std::make_unique<SupabaseEntriesRepository>(client);
        // A backend that accepts every write.
        service.on("*", "/rest/v1/*", FakeReply::empty(201));
        // Reads need a JSON list, which the empty 201 of the catch-all is not. PATCH has no answer
        // of its own and falls to the catch-all, so by default an update reports no changed row.
        service.on("GET", "/rest/v1/*", FakeReply::json(QJsonArray{}));
        // Names the deleted row, because the repository takes an empty list as nothing deleted and
        // throws.
        service.on("DELETE", "/rest/v1/entries", FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"e1"_s}}}));
        service.on("POST", "/storage/v1/object/entry-photos/*", [](const RecordedRequest& r) {
            return FakeReply::json(QJsonObject{{u"Id"_s, u"1"_s}, {u"Key"_s, r.path.mid(18)}});
        });
        service.on("DELETE", "/storage/v1/object/entry-photos", FakeReply::json(QJsonArray{}));
        service.on("POST", "/functions/v1/notify-entry", FakeReply::json(QJsonObject{{u"ok"_s, true}}));
    }
    SupabaseEntriesRepository& repo() { return *store; }

    // Method and path of the requests to the given tables, in order.
    QStringList trail(const QStringList& paths) const {
        // Paths are compared whole and without their query, so filters don't matter here, but a
        // request to a longer path, such as a photo upload below the bucket, is not listed.
        QStringList out;
        for (const auto& r : service.requests())
            if (paths.contains(r.path)) out << QString::fromLatin1(r.method) + u' ' + r.path;
        return out;
    }
};

}  // namespace

TEST_F(SupabaseEntriesTest, FetchesRowsWithShiftsPhotosAndOneBatchOfSignedUrls) {
    // The shifts arrive in the wrong order on purpose, b at position 1 before a at position 0, to
    // show that the position decides and not the order of arrival.
    service.on("GET", "/rest/v1/entries",
               FakeReply::json(QJsonArray{
                   entryRow(u"e1"_s, u"2027-03-02"_s, {shiftRow(u"b"_s, 1), shiftRow(u"a"_s, 0)},
                            {photoRow(u"p1"_s, u"e1/p1.jpg"_s), photoRow(u"p2"_s, u"e1/p2.jpg"_s)}),
                   entryRow(u"e2"_s, u"2027-03-04"_s, {}, {photoRow(u"p3"_s, u"e2/p3.jpg"_s)}),
               }));
    // Signs path by path: the answer as a whole succeeds, while e1/p2.jpg alone gets a null URL
    // and an error. The repository must therefore look at each item, not only at the status.
    service.on("POST", "/storage/v1/object/sign/entry-photos", [](const RecordedRequest& r) {
        QJsonArray out;
        for (const QJsonValue& p : r.json()[u"paths"_s].toArray()) {
            const bool ok = p.toString() != u"e1/p2.jpg"_s;
            out.append(QJsonObject{{u"path"_s, p},
                                   {u"signedURL"_s, ok ? QJsonValue(u"/object/sign/entry-photos/"_s + p.toString() + u"?token=t"_s)
                                                       : QJsonValue()},
                                   {u"error"_s, ok ? QJsonValue() : QJsonValue(u"not found"_s)}});
        }
        return FakeReply::json(out);
    });

    testing_support::StreamRecorder<QList<WorkEntry>> rows(repo().watchEntriesForSite(u"s1"_s));
    ASSERT_TRUE(rows.waitFor(1));
    const QList<WorkEntry> got = rows.last();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].shifts[0].id, u"a"_s) << "shifts by position";
    // The number 12.5 in the row becomes text in the model.
    EXPECT_EQ(got[0].customValues.value(u"c1"_s), u"12.5"_s);
    ASSERT_EQ(got[0].photos.size(), 2);
    // The service returns the signed URL relative to its storage root, so the repository must put
    // the service address and /storage/v1 in front.
    EXPECT_EQ(got[0].photos[0].url, service.url() + u"/storage/v1/object/sign/entry-photos/e1/p1.jpg?token=t"_s);
    EXPECT_FALSE(got[0].photos[1].url.has_value()) << "a path the service could not sign";
    EXPECT_TRUE(got[1].photos[0].url.has_value());

    const auto fetch = service.requests("GET", "/rest/v1/entries").first();
    // Shifts and photos are embedded in the one select, so no further table requests per entry are
    // needed. A column added to the model has to be added here too.
    EXPECT_EQ(fetch.param(u"select"_s),
              u"id,site_id,work_date,description,custom_values,created_by_name,updated_at,"
              u"entry_shifts(id,employee_id,worker_name,start_minutes,end_minutes,break_minutes,note,position),"
              u"entry_photos(id,storage_path,captured_at)"_s);
    EXPECT_EQ(fetch.param(u"site_id"_s), u"eq.s1"_s);
    // The id settles the order of entries on the same day, which keeps the list stable between
    // fetches.
    EXPECT_EQ(fetch.param(u"order"_s), u"work_date.asc,id.asc"_s);
    const auto signing = service.requests("POST", "/storage/v1/object/sign/entry-photos");
    ASSERT_EQ(signing.size(), 1) << "one request for all photos";
    // The paths of both entries are gathered in row order before signing.
    EXPECT_EQ(signing[0].json()[u"paths"_s].toArray(),
              (QJsonArray{u"e1/p1.jpg"_s, u"e1/p2.jpg"_s, u"e2/p3.jpg"_s}));
}

TEST_F(SupabaseEntriesTest, FailedSigningLeavesPhotosWithoutUrls) {
    service.on("GET", "/rest/v1/entries",
               FakeReply::json(QJsonArray{entryRow(u"e1"_s, u"2027-03-02"_s, {}, {photoRow(u"p1"_s, u"e1/p1.jpg"_s)})}));
    // Here the signing request itself fails, unlike a single refused path. The entries must still
    // arrive, each photo merely lacking its URL.
    service.on("POST", "/storage/v1/object/sign/entry-photos", FakeReply::error(500, u"500"_s, u"down"_s));
    testing_support::StreamRecorder<QList<WorkEntry>> rows(repo().watchAll());
    ASSERT_TRUE(rows.waitFor(1));
    ASSERT_EQ(rows.last()[0].photos.size(), 1);
    EXPECT_FALSE(rows.last()[0].photos[0].url.has_value());
    // watchAll() sends no site filter, so entries of all sites come back.
    EXPECT_TRUE(service.requests("GET", "/rest/v1/entries").first().param(u"site_id"_s).isEmpty());
}

TEST_F(SupabaseEntriesTest, OneUnusablePhotoPathLeavesOnlyItsOwnPhotoWithoutPicture) {
    service.on("GET", "/rest/v1/entries",
               FakeReply::json(QJsonArray{entryRow(u"e1"_s, u"2027-03-02"_s, {},
                                                   {photoRow(u"p1"_s, u"e1/p1.jpg"_s),
                                                    photoRow(u"p2"_s, u"e1/../p2.jpg"_s),
                                                    photoRow(u"p3"_s, u"e1/p3.jpg"_s)})}));
    // This fake signs whatever it is asked for, so a missing URL can only come from the
    // repository's own check.
    service.on("POST", "/storage/v1/object/sign/entry-photos", [](const RecordedRequest& r) {
        QJsonArray out;
        for (const QJsonValue& p : r.json()[u"paths"_s].toArray())
            out.append(QJsonObject{{u"path"_s, p},
                                   {u"signedURL"_s, u"/object/sign/entry-photos/"_s + p.toString() + u"?token=t"_s}});
        return FakeReply::json(out);
    });
    testing_support::LogCapture log;
    testing_support::StreamRecorder<QList<WorkEntry>> rows(repo().watchEntriesForSite(u"s1"_s));
    ASSERT_TRUE(rows.waitFor(1));
    const QList<Attachment> photos = rows.last()[0].photos;
    ASSERT_EQ(photos.size(), 3);
    EXPECT_TRUE(photos[0].url.has_value());
    EXPECT_FALSE(photos[1].url.has_value()) << "the photo view shows its placeholder";
    EXPECT_TRUE(photos[2].url.has_value());
    const auto signing = service.requests("POST", "/storage/v1/object/sign/entry-photos");
    ASSERT_EQ(signing.size(), 1);
    // The path with ".." is dropped before the request, so it can't spoil the signing of the
    // others. With only two answers for three photos, URLs have to be matched to the right photo:
    // the third gets one and the second does not.
    EXPECT_EQ(signing[0].json()[u"paths"_s].toArray(), (QJsonArray{u"e1/p1.jpg"_s, u"e1/p3.jpg"_s}));
}

TEST_F(SupabaseEntriesTest, AnUnreadableRowFailsTheFetch) {
    // The date is not in ISO form. The stream reports an error for it instead of quietly leaving
    // the row out, which would look like a missing entry.
    service.on("GET", "/rest/v1/entries", FakeReply::json(QJsonArray{entryRow(u"e1"_s, u"2. März"_s)}));
    testing_support::StreamRecorder<QList<WorkEntry>> rows(repo().watchAll());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !rows.errors.isEmpty(); }));
}

TEST_F(SupabaseEntriesTest, SaveWritesNewShiftsBeforeRemovingStaleOnes) {
    // The signed-in account supplies created_by, "user-1" below.
    signIn();
    WorkEntry row{.id = u"e1"_s, .siteId = u"s1"_s, .date = QDate(2027, 3, 5), .description = u"d"_s,
                  .createdByName = u"Telo"_s};
    // The spaces around the first name show what is trimmed and where: in the request, but not in
    // the returned row.
    row.shifts = {shift(u"x"_s, u"  Orvena Kelmadi "_s), shift(u"y"_s, u"Telo"_s)};
    const QDateTime before = QDateTime::currentDateTime();
    const WorkEntry saved = run(repo().save(row));

    // save() tries an update first. The fixture's PATCH answer names no changed row, so the entry
    // counts as new and is inserted. The shifts follow, since they refer to the entry by its id,
    // and the stale ones are deleted last.
    EXPECT_EQ(trail({u"/rest/v1/entries"_s, u"/rest/v1/entry_shifts"_s}),
              (QStringList{u"PATCH /rest/v1/entries"_s, u"POST /rest/v1/entries"_s, u"POST /rest/v1/entry_shifts"_s,
                           u"DELETE /rest/v1/entry_shifts"_s}))
        << "an update that changed no row, so an insert";
    const auto upsert = service.requests("POST", "/rest/v1/entries").first();
    // Without a resolution preference the service rejects a duplicate id instead of overwriting
    // the row that holds it.
    EXPECT_FALSE(upsert.header("prefer").contains("resolution")) << "a plain insert";
    EXPECT_EQ(upsert.json()[u"created_by"_s].toString(), u"user-1"_s);
    EXPECT_EQ(upsert.json()[u"created_by_name"_s].toString(), u"Telo"_s);
    EXPECT_EQ(upsert.json()[u"work_date"_s].toString(), u"2027-03-05"_s);
    // The timestamp is not sent, although the row that save() returns carries one.
    EXPECT_FALSE(upsert.json().toObject().contains(u"updated_at"_s));

    const auto shifts = service.requests("POST", "/rest/v1/entry_shifts").first();
    // Shifts are upserted, unlike the entry: one that is already stored under its id is updated in
    // place, so saving the same list again causes no conflict.
    EXPECT_EQ(shifts.header("prefer"), "resolution=merge-duplicates");
    const QJsonArray shiftRows = shifts.json().toArray();
    ASSERT_EQ(shiftRows.size(), 2) << "all shifts in one request";
    EXPECT_EQ(shiftRows[0][u"worker_name"_s].toString(), u"Orvena Kelmadi"_s);
    // Positions are the indexes in the list, 0 and 1, so reordering the shifts and saving is
    // enough to change them.
    EXPECT_EQ(shiftRows[0][u"position"_s].toInt(), 0);
    EXPECT_EQ(shiftRows[1][u"position"_s].toInt(), 1);
    EXPECT_EQ(shiftRows[1][u"entry_id"_s].toString(), u"e1"_s);

    const auto stale = service.requests("DELETE", "/rest/v1/entry_shifts").first();
    EXPECT_EQ(stale.param(u"entry_id"_s), u"eq.e1"_s);
    // The filter names the shifts to keep. Any other shift of this entry is deleted, including one
    // added elsewhere in the meantime; saveEdited() is narrower.
    EXPECT_EQ(stale.param(u"id"_s), u"not.in.(x,y)"_s) << "only the shifts no longer listed";

    EXPECT_EQ(saved.shifts[0].workerName, u"  Orvena Kelmadi "_s) << "the yielded row keeps the shifts as given";
    ASSERT_TRUE(saved.updatedAt.has_value());
    // The fake sends no timestamp back, so the time is set on this side during the save.
    EXPECT_GE(*saved.updatedAt, before);
    // The mail is requested only when save() is told to, and by default it is not.
    EXPECT_EQ(service.count("POST", "/functions/v1/notify-entry"), 0);
}

TEST_F(SupabaseEntriesTest, SavingAStoredRowKeepsItsAuthor) {
    // A foreman corrects a worker's row: the row changes, its author stays.
    signIn();
    // Naming the changed row tells the repository that the entry is already stored, which ends the
    // search for it and skips the insert.
    service.on("PATCH", "/rest/v1/entries", FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"e1"_s}}}));
    WorkEntry row{.id = u"e1"_s, .siteId = u"s1"_s, .date = QDate(2027, 3, 5), .description = u"neu"_s,
                  .createdByName = u"Foreman"_s};
    row.shifts = {shift(u"x"_s, u"Telo"_s)};
    run(repo().save(row));

    ASSERT_EQ(service.count("PATCH", "/rest/v1/entries"), 1);
    const auto update = service.requests("PATCH", "/rest/v1/entries").first();
    EXPECT_EQ(update.param(u"id"_s), u"eq.e1"_s);
    // An update that matches no row is no error for the service, so the returned ids are the only
    // sign of whether an insert is needed.
    EXPECT_EQ(update.param(u"select"_s), u"id"_s) << "the changed row comes back";
    const QJsonObject values = update.json().toObject();
    // Author fields belong to the insert alone. Sending them here would replace the worker with
    // whoever corrects the row.
    EXPECT_FALSE(values.contains(u"created_by"_s));
    EXPECT_FALSE(values.contains(u"created_by_name"_s));
    EXPECT_EQ(values[u"description"_s].toString(), u"neu"_s);
    EXPECT_EQ(values[u"work_date"_s].toString(), u"2027-03-05"_s);
    EXPECT_EQ(service.count("POST", "/rest/v1/entries"), 0) << "no insert of a stored row";
    EXPECT_EQ(service.count("POST", "/rest/v1/entry_shifts"), 1);
}

TEST_F(SupabaseEntriesTest, AnEditorsSaveDeletesOnlyTheShiftsAndPhotosRemovedInIt) {
    // The delete answers with the removed row and its storage path.
    service.on("DELETE", "/rest/v1/entry_photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"storage_path"_s, u"e1/p1.jpg"_s}}}));
    WorkEntry loaded{.id = u"e1"_s, .siteId = u"s1"_s, .date = QDate(2027, 3, 5)};
    loaded.shifts = {shift(u"x"_s, u"A"_s), shift(u"y"_s, u"B"_s)};
    loaded.photos = {Attachment{.id = u"p1"_s, .storagePath = u"e1/p1.jpg"_s},
                     Attachment{.id = u"p2"_s, .storagePath = u"e1/p2.jpg"_s}};
    // Compared with the loaded entry, x and p1 are gone while y and p2 remain, so exactly one
    // shift and one photo are to be deleted.
    WorkEntry edited = loaded;
    edited.shifts = {loaded.shifts[1]};
    edited.photos = {loaded.photos[1]};
    // The second argument is the entry as the editor loaded it; the difference between the two
    // decides what is deleted.
    run(repo().saveEdited(edited, loaded));

    const auto shifts = service.requests("DELETE", "/rest/v1/entry_shifts");
    ASSERT_EQ(shifts.size(), 1);
    EXPECT_EQ(shifts[0].param(u"entry_id"_s), u"eq.e1"_s);
    // The filter names what to delete, the reverse of save()'s not.in. A row that neither version
    // knows is therefore not touched.
    EXPECT_EQ(shifts[0].param(u"id"_s), u"in.(x)"_s) << "a shift added elsewhere meanwhile is left alone";
    // The comparison already names the removed photos, so the stored ones are not read first.
    EXPECT_EQ(service.count("GET", "/rest/v1/entry_photos"), 0);
    const auto photos = service.requests("DELETE", "/rest/v1/entry_photos");
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos[0].param(u"entry_id"_s), u"eq.e1"_s);
    EXPECT_EQ(photos[0].param(u"id"_s), u"in.(p1)"_s);
    EXPECT_EQ(service.requests("DELETE", "/storage/v1/object/entry-photos")[0].json()[u"prefixes"_s],
              QJsonArray{u"e1/p1.jpg"_s});
    EXPECT_EQ(service.count("POST", "/functions/v1/notify-entry"), 0);

    // Nothing removed here: nothing deleted.
    service.clearRequests();
    // With the same entry on both sides the difference is empty, and the delete is skipped
    // altogether instead of being sent with an empty list.
    run(repo().saveEdited(edited, edited));
    EXPECT_EQ(service.count("DELETE", "/rest/v1/entry_shifts"), 0);
    EXPECT_EQ(service.count("DELETE", "/rest/v1/entry_photos"), 0);
}

TEST_F(SupabaseEntriesTest, SavingWithoutShiftsRemovesAllStoredShifts) {
    // No shift rows means no POST. The delete still has to run, as this is how an entry loses its
    // last shifts.
    run(repo().save(WorkEntry{.id = u"e1"_s, .siteId = u"s1"_s, .date = QDate(2027, 3, 5)}));
    EXPECT_EQ(service.count("POST", "/rest/v1/entry_shifts"), 0);
    const auto stale = service.requests("DELETE", "/rest/v1/entry_shifts").first();
    EXPECT_EQ(stale.param(u"entry_id"_s), u"eq.e1"_s);
    // There are no ids to keep, so the id filter is left out and the entry filter alone matches
    // all stored shifts.
    EXPECT_TRUE(stale.param(u"id"_s).isEmpty());
    // Nobody is signed in here, so the author is sent as an explicit null; isNull() would be false
    // for a key that is missing.
    EXPECT_TRUE(service.requests("POST", "/rest/v1/entries").first().json()[u"created_by"_s].isNull());
}

TEST_F(SupabaseEntriesTest, AFailedShiftWriteKeepsTheOldShifts) {
    // The write fails after the entry is stored but before the cleanup. The error must end save()
    // there: deleting stale shifts without the new ones in place would leave the entry with none.
    service.on("POST", "/rest/v1/entry_shifts", FakeReply::error(500, u"XX000"_s, u"boom"_s));
    WorkEntry row{.id = u"e1"_s, .siteId = u"s1"_s, .date = QDate(2027, 3, 5), .shifts = {shift(u"x"_s, u"A"_s)}};
    EXPECT_THROW(run(repo().save(row)), backend::ServiceError);
    EXPECT_EQ(service.count("DELETE", "/rest/v1/entry_shifts"), 0);
}

TEST_F(SupabaseEntriesTest, SavedPhotosComeBackWithTheirStoragePaths) {
    WorkEntry row{.id = u"e1"_s, .siteId = u"s1"_s, .date = QDate(2027, 3, 5)};
    row.photos = {Attachment{.id = u"p1"_s, .capturedAt = QDateTime::currentDateTime(), .bytes = QByteArray("jpeg1")},
                  Attachment{.id = u"p2"_s, .capturedAt = QDateTime::currentDateTime(), .bytes = QByteArray("jpeg2")}};
    // The bytes need not be a real JPEG, because the repository uploads them as they are.
    const WorkEntry saved = run(repo().save(row));
    ASSERT_EQ(saved.photos.size(), 2);
    // Each path is built from the entry id and the photo id, which keeps photos of different
    // entries apart in the bucket.
    EXPECT_EQ(saved.photos[0].storagePath, u"e1/p1.jpg"_s);
    EXPECT_EQ(saved.photos[1].storagePath, u"e1/p2.jpg"_s);
    // The bytes stay in the returned row beside the new path, so a view can go on showing the
    // photo without a download.
    EXPECT_EQ(saved.photos[1].bytes, QByteArray("jpeg2"));
}

TEST_F(SupabaseEntriesTest, NotifyAsksForTheProtocolMailAndNeverFailsTheSave) {
    testing_support::LogCapture log;
    const WorkEntry row{.id = u"e1"_s, .siteId = u"s1"_s, .date = QDate(2027, 3, 5)};
    run(repo().save(row, true));
    // save() may return before the mail request has reached the service, so the test waits for it
    // instead of counting at once.
    ASSERT_TRUE(testing_support::waitUntil([&] { return service.count("POST", "/functions/v1/notify-entry") == 1; }));
    EXPECT_EQ(service.requests("POST", "/functions/v1/notify-entry").first().json(),
              QJsonValue(QJsonObject{{u"entryId"_s, u"e1"_s}}));

    // Replaces the answer for the second save only. The entry is stored by the time the mail is
    // asked for, so a failed mail must not make the save look failed.
    service.on("POST", "/functions/v1/notify-entry", FakeReply::error(502, u"relay"_s, u"unreachable"_s));
    EXPECT_NO_THROW(run(repo().save(row, true)));
    // The failure, too, may surface only after save() has returned. The first save logged nothing,
    // which makes the first captured entry the one from this failure.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !log.entries.isEmpty(); }));
    EXPECT_EQ(log.entries.first().message, u"protocol mail failed"_s);
    EXPECT_EQ(log.entries.first().name, u"entries"_s);
}

TEST_F(SupabaseEntriesTest, DeleteReadsPathsThenRemovesTheRowThenTheFiles) {
    service.on("GET", "/rest/v1/entry_photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"storage_path"_s, u"e1/p1.jpg"_s}},
                                          QJsonObject{{u"storage_path"_s, u"e1/p2.jpg"_s}},
                                          QJsonObject{{u"storage_path"_s, u"e1/p3.jpg"_s}}}));
    run(repo().remove(u"e1"_s));
    // The paths are read while the entry still exists, since the photo rows are the source for
    // which files to remove. The files go last, so that an entry which survives a failed delete
    // still has its pictures.
    EXPECT_EQ(trail({u"/rest/v1/entry_photos"_s, u"/rest/v1/entries"_s, u"/storage/v1/object/entry-photos"_s}),
              (QStringList{u"GET /rest/v1/entry_photos"_s, u"DELETE /rest/v1/entries"_s,
                           u"DELETE /storage/v1/object/entry-photos"_s}));
    EXPECT_EQ(service.requests("GET", "/rest/v1/entry_photos").first().param(u"entry_id"_s), u"eq.e1"_s);
    EXPECT_EQ(service.requests("DELETE", "/rest/v1/entries").first().param(u"id"_s), u"eq.e1"_s);
    EXPECT_EQ(service.requests("DELETE", "/storage/v1/object/entry-photos").first().json()[u"prefixes"_s].toArray(),
              (QJsonArray{u"e1/p1.jpg"_s, u"e1/p2.jpg"_s, u"e1/p3.jpg"_s}))
        << "all files in one request";
}

TEST_F(SupabaseEntriesTest, AFailedRowDeleteKeepsTheFilesAndAFailedFileRemovalIsOnlyLogged) {
    service.on("GET", "/rest/v1/entry_photos", FakeReply::json(QJsonArray{QJsonObject{{u"storage_path"_s, u"e1/p1.jpg"_s}}}));
    service.on("DELETE", "/rest/v1/entries", FakeReply::error(403, u"42501"_s, u"permission denied"_s));
    // A refused row delete ends remove() with the service's error, so the entry keeps the file its
    // photo row points to.
    EXPECT_THROW(run(repo().remove(u"e1"_s)), backend::ServiceError);
    EXPECT_EQ(service.count("DELETE", "/storage/v1/object/entry-photos"), 0);

    // Capturing starts only now, so the single log entry expected below must come from the second
    // removal.
    testing_support::LogCapture log;
    service.on("DELETE", "/rest/v1/entries", FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"e1"_s}}}));
    service.on("DELETE", "/storage/v1/object/entry-photos", FakeReply::error(500, u"500"_s, u"storage down"_s));
    // The row is already deleted when the storage fails, so the removal counts as done and the
    // leftover file is only logged.
    EXPECT_NO_THROW(run(repo().remove(u"e1"_s)));
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries.first().name, u"entries"_s);
}

TEST_F(SupabaseEntriesTest, ADeleteThatRemovedNoRowFailsAndKeepsTheFiles) {
    // Gone already, or not this account's to delete: the service deletes
    // nothing and says so only through the rows it answers.
    service.on("GET", "/rest/v1/entry_photos", FakeReply::json(QJsonArray{QJsonObject{{u"storage_path"_s, u"e1/p1.jpg"_s}}}));
    // A successful answer with an empty list, in contrast to the 403 above: no error status tells
    // the repository that the entry is still there.
    service.on("DELETE", "/rest/v1/entries", FakeReply::json(QJsonArray{}));
    EXPECT_THROW(run(repo().remove(u"e1"_s)), NotDeletedError);
    const auto del = service.requests("DELETE", "/rest/v1/entries").last();
    // Both the select and the preference are needed to get the deleted rows back. Without them the
    // answer would look the same whether a row was deleted or not.
    EXPECT_EQ(del.param(u"select"_s), u"id"_s);
    EXPECT_TRUE(del.header("prefer").contains("return=representation"));
    EXPECT_EQ(service.count("DELETE", "/storage/v1/object/entry-photos"), 0);
}

TEST_F(SupabaseEntriesTest, DeleteForSiteRemovesRowsThenTheirFiles) {
    // Four entries: e1, e3 and e4 have one photo each and e2 has none. Ids and paths come from
    // this read, so the delete's answer can be compared with it afterwards.
    service.on("GET", "/rest/v1/entries",
               FakeReply::json(QJsonArray{
                   QJsonObject{{u"id"_s, u"e1"_s}, {u"entry_photos"_s, QJsonArray{QJsonObject{{u"storage_path"_s, u"e1/p1.jpg"_s}}}}},
                   QJsonObject{{u"id"_s, u"e2"_s}, {u"entry_photos"_s, QJsonArray{}}},
                   QJsonObject{{u"id"_s, u"e3"_s}, {u"entry_photos"_s, QJsonArray{QJsonObject{{u"storage_path"_s, u"e3/p9.jpg"_s}}}}},
                   QJsonObject{{u"id"_s, u"e4"_s}, {u"entry_photos"_s, QJsonArray{QJsonObject{{u"storage_path"_s, u"e4/p1.jpg"_s}}}}},
               }));
    // e4 is not this account's to delete: the service keeps it, and the
    // site (deleted next) must not go while it has a row.
    service.on("DELETE", "/rest/v1/entries",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"e1"_s}}, QJsonObject{{u"id"_s, u"e2"_s}},
                                          QJsonObject{{u"id"_s, u"e3"_s}}}));
    // The service confirms e1, e2 and e3 but not e4, and the missing id raises the error. It is
    // thrown only after the files of the confirmed rows are removed, as the trail below shows.
    EXPECT_THROW(run(repo().deleteForSite(u"s1"_s)), NotDeletedError);
    EXPECT_EQ(trail({u"/rest/v1/entries"_s, u"/storage/v1/object/entry-photos"_s}),
              (QStringList{u"GET /rest/v1/entries"_s, u"DELETE /rest/v1/entries"_s,
                           u"DELETE /storage/v1/object/entry-photos"_s}));
    EXPECT_EQ(service.requests("GET", "/rest/v1/entries").first().param(u"site_id"_s), u"eq.s1"_s);
    // One request filtered by site deletes the rows, instead of one for each entry.
    EXPECT_EQ(service.requests("DELETE", "/rest/v1/entries").first().param(u"site_id"_s), u"eq.s1"_s);
    // Only files of confirmed rows are listed: e2 adds none, and e4/p1.jpg stays because its row
    // does.
    EXPECT_EQ(service.requests("DELETE", "/storage/v1/object/entry-photos").first().json()[u"prefixes"_s].toArray(),
              (QJsonArray{u"e1/p1.jpg"_s, u"e3/p9.jpg"_s}));

    // Forgets the earlier requests, so the count at the end covers the empty site alone.
    service.clearRequests();
    service.on("GET", "/rest/v1/entries", FakeReply::json(QJsonArray{}));
    service.on("DELETE", "/rest/v1/entries", FakeReply::json(QJsonArray{}));
    // Here an empty delete answer is no failure, unlike in remove(): nothing was found beforehand,
    // so no row is missing from the answer.
    run(repo().deleteForSite(u"empty"_s));
    EXPECT_EQ(service.count("DELETE", "/storage/v1/object/entry-photos"), 0) << "a site without rows removes no files";
}
