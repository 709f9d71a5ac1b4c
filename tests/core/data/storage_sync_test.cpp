/*
 * Drives syncAttachments and signedUrls through the network HTTP client against a fake hosted
 * service, so the checks look at the requests that went out as well as the returned values. The
 * fixture programs the service's routes; a test then sets the stored rows, runs one sync for the
 * parent e1 and compares the recorded requests with the expected order. That order is the core
 * contract: read the stored rows, upload and upsert what is wanted, delete the dropped rows, then
 * remove their files. The signing tests register their own route on the same service and also
 * check what is logged.
 */
#include "core/data/storage_sync.h"

#include "support/await.h"
#include "support/fake_hosted_service.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using testing_support::FakeReply;
using testing_support::RecordedRequest;

namespace {

class StorageSyncTest : public ::testing::Test {
protected:
    // Declared before the client because the client's initializer calls service.url() and
    // service.key(), and members are initialized in declaration order.
    testing_support::FakeHostedService service;
    std::shared_ptr<backend::SupabaseClient> client = backend::SupabaseClient::create(
        service.url(), service.key(),
        {.http = std::make_shared<backend::NetworkHttpClient>(),
         .clock = std::make_shared<testing_support::ManualClock>()});
    // The GET and DELETE handlers look at this when a request arrives, so a test can change it
    // after SetUp() without registering the routes again.
    QJsonArray storedRows;  // what the photo table holds for the parent

    void SetUp() override {
        service.on("GET", "/rest/v1/entry_photos", [this](const auto&) { return FakeReply::json(storedRows); });
        service.on("POST", "/rest/v1/entry_photos", FakeReply::empty(201));
        // Deletes answer the rows they removed ("in.(p1,p2)" of the stored ones).
        service.on("DELETE", "/rest/v1/entry_photos", [this](const RecordedRequest& r) {
            // The filter value for two ids is "in.(p1,p2)", 10 characters long. Skipping 4 and
            // taking 10 - 5 = 5 characters leaves "p1,p2", which splits into the two ids.
            const QString in = r.param("id");
            const QStringList ids = in.mid(4, in.size() - 5).split(',');
            QJsonArray removed;
            // The answer lists only rows that exist and were asked for. storedRows itself keeps
            // them, so a second sync in the same test would read the same rows again.
            for (const QJsonValue& row : storedRows)
                if (ids.contains(row["id"].toString())) removed.append(row);
            return FakeReply::json(removed);
        });
        // The upload route ends in a wildcard because the file's path is part of the URL. The
        // removal route has none, since the paths to remove travel in the request body.
        service.on("POST", "/storage/v1/object/entry-photos/*", FakeReply::json(QJsonObject{{"Key", "k"}}));
        service.on("DELETE", "/storage/v1/object/entry-photos", FakeReply::json(QJsonArray{}));
    }

    // A photo that is already saved: it has a storage path and no bytes. The 250 milliseconds are
    // there so that a loss of precision in captured_at shows up in the row comparison.
    static Attachment stored(const QString& id, const QString& path) {
        return Attachment{id, QDateTime(QDate(2026, 3, 2), QTime(7, 30, 15, 250)), std::nullopt, path, std::nullopt, ""};
    }
    // A photo that was just chosen: it has bytes and no storage path, which is the combination
    // that makes the sync upload it.
    static Attachment picked(const QString& id, const QByteArray& bytes) {
        return Attachment{id, QDateTime(QDate(2026, 3, 3), QTime(9, 0)), bytes, std::nullopt, std::nullopt, ""};
    }
    // Replaces the stored rows. Each photo must have a storage path, because the optional is
    // dereferenced unchecked; a photo from picked() cannot be passed here.
    void storeRows(const QList<Attachment>& photos) {
        storedRows = {};
        for (const auto& p : photos) storedRows.append(QJsonObject{{"id", p.id}, {"storage_path", *p.storagePath}});
    }
    // Runs a complete sync for parent e1 and hands back its result. A failure inside the task
    // comes out of this call as an exception, which the failure test relies on.
    QList<Attachment> sync(const QList<Attachment>& photos, std::function<QJsonObject(const Attachment&)> extra = {}) {
        return testing_support::await(
            syncAttachments("entry-photos", client, "entry_id", "e1", photos, "entry_photos", std::move(extra)));
    }
    // Requests in the order the service recorded them, as "METHOD path". Query parameters are not
    // part of an entry, so filters such as the ids of a delete need their own check.
    QStringList trace() const {
        QStringList out;
        for (const auto& r : service.requests()) out.append(QString::fromLatin1(r.method) + " " + r.path);
        return out;
    }
    QList<RecordedRequest> upserts() const { return service.requests("POST", "/rest/v1/entry_photos"); }
};

TEST_F(StorageSyncTest, AnUnchangedListUploadsAndDeletesNothingAndUpsertsEveryRow) {
    const QList<Attachment> photos = {stored("p1", "e1/p1.jpg"), stored("p2", "e1/p2.jpg")};
    storeRows(photos);
    const auto result = sync(photos);
    EXPECT_EQ(result, photos);
    // Kept rows are written again even when nothing about them changed: two photos give one read
    // and two upserts, with no upload and no delete.
    EXPECT_EQ(trace(), QStringList({"GET /rest/v1/entry_photos", "POST /rest/v1/entry_photos", "POST /rest/v1/entry_photos"}));
    const auto read = service.requests().first();
    EXPECT_EQ(read.param("select"), "id,storage_path");
    EXPECT_EQ(read.param("entry_id"), "eq.e1");
    const auto rows = upserts();
    // This preference turns the insert into an upsert: a row whose key exists is merged instead of
    // being rejected as a duplicate. Without it, writing a kept photo again would conflict.
    EXPECT_EQ(rows[0].header("prefer"), "resolution=merge-duplicates");
    // The whole object is compared, so an additional column would fail here too. The time is
    // written without a zone suffix and with its milliseconds.
    EXPECT_EQ(rows[0].json(), QJsonObject({{"id", "p1"}, {"entry_id", "e1"}, {"storage_path", "e1/p1.jpg"},
                                           {"captured_at", "2026-03-02T07:30:15.250"}}));
}

TEST_F(StorageSyncTest, RemovingOneOfThreeRemovesExactlyItsFileAndRow) {
    const QList<Attachment> photos = {stored("p1", "e1/p1.jpg"), stored("p2", "e1/p2.jpg"), stored("p3", "e1/p3.jpg")};
    storeRows(photos);
    // p2 is stored but not in the wanted list, and that difference alone marks it for deletion.
    const auto result = sync({photos[0], photos[2]});
    EXPECT_EQ(result, QList<Attachment>({photos[0], photos[2]}));
    // The kept rows are written first, then the dropped row goes, then its file.
    EXPECT_EQ(trace(), QStringList({"GET /rest/v1/entry_photos", "POST /rest/v1/entry_photos",
                                    "POST /rest/v1/entry_photos", "DELETE /rest/v1/entry_photos",
                                    "DELETE /storage/v1/object/entry-photos"}));
    // Request 0 is the read, 1 and 2 are the upserts of p1 and p3, 3 is the row delete and 4 the
    // file removal.
    EXPECT_EQ(service.requests()[3].param("id"), "in.(p2)");
    EXPECT_EQ(service.requests()[3].param("select"), "id,storage_path") << "the rows really deleted come back";
    // The file is named by its storage path, not by the photo's id.
    EXPECT_EQ(service.requests()[4].json(), QJsonObject({{"prefixes", QJsonArray{"e1/p2.jpg"}}}));
    EXPECT_EQ(upserts()[0].json().toObject().value("id"), "p1");
    EXPECT_EQ(upserts()[1].json().toObject().value("id"), "p3");
}

TEST_F(StorageSyncTest, ANewPhotoIsUploadedUnderItsParentAndKeepsItsBytesAndPlace) {
    // The new photo sits between two stored ones so that the test notices if uploads are appended
    // to the end of the result instead of keeping their place.
    const QList<Attachment> photos = {stored("p0", "e1/p0.jpg"), picked("p1", "JPEG-1"), stored("p2", "e1/p2.jpg")};
    storeRows({photos[0], photos[2]});
    const auto result = sync(photos);

    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[1].id, "p1");
    EXPECT_EQ(result[1].storagePath, "e1/p1.jpg");
    // The returned photo carries both its new path and the bytes it was uploaded from; the upload
    // does not clear them.
    EXPECT_EQ(result[1].bytes, QByteArray("JPEG-1"));
    EXPECT_EQ(result[0], photos[0]);
    EXPECT_EQ(result[2], photos[2]);

    const auto uploads = service.requests("POST", "/storage/v1/object/entry-photos/*");
    ASSERT_EQ(uploads.size(), 1);
    // The object path is built from the parent and the photo: parent e1 and id p1 give e1/p1.jpg
    // inside the bucket.
    EXPECT_EQ(uploads[0].path, "/storage/v1/object/entry-photos/e1/p1.jpg");
    EXPECT_EQ(uploads[0].header("content-type"), "image/jpeg");
    // Lets an upload replace a file already at that path, so repeating a sync that failed after
    // its upload is not refused because the file exists.
    EXPECT_EQ(uploads[0].header("x-upsert"), "true");
    EXPECT_EQ(uploads[0].header("cache-control"), "max-age=3600");
    EXPECT_EQ(uploads[0].body, "JPEG-1");
    // Upload first, then the row that points at it.
    EXPECT_EQ(trace().mid(1), QStringList({"POST /rest/v1/entry_photos", "POST /storage/v1/object/entry-photos/e1/p1.jpg",
                                           "POST /rest/v1/entry_photos", "POST /rest/v1/entry_photos"}));
    // Rows go out in list order, p0, p1, p2, so index 1 is the new photo. Its row already holds
    // the path the upload produced.
    EXPECT_EQ(upserts()[1].json().toObject().value("storage_path"), "e1/p1.jpg");
}

TEST_F(StorageSyncTest, AnOwnerWithNoPhotosLeftLosesAllFilesAndRows) {
    storeRows({stored("p1", "e1/p1.jpg"), stored("p2", "e1/p2.jpg")});
    // An empty list is a real request to drop everything the parent has, not a reason to return
    // early.
    EXPECT_TRUE(sync({}).isEmpty());
    // With nothing to upsert, the row delete directly follows the read, which puts it at index 1
    // and the file removal at index 2.
    EXPECT_EQ(service.requests()[1].param("id"), "in.(p1,p2)");
    EXPECT_EQ(service.requests()[2].json(), QJsonObject({{"prefixes", QJsonArray{"e1/p1.jpg", "e1/p2.jpg"}}}));
    EXPECT_TRUE(upserts().isEmpty());
}

TEST_F(StorageSyncTest, ExtraColumnsAreWrittenLastAndWin) {
    auto photo = stored("p1", "e1/p1.jpg").copyWith({.caption = QStringLiteral("Ost")});
    storeRows({photo});
    // The callback adds a column the sync does not write by itself and also names storage_path,
    // which it does write, to show which value wins.
    sync({photo}, [](const Attachment& a) {
        return QJsonObject{{"caption", a.caption}, {"storage_path", "override/p1.jpg"}};
    });
    const QJsonObject row = upserts()[0].json().toObject();
    EXPECT_EQ(row.value("caption"), "Ost");
    // The computed value would be e1/p1.jpg; the callback's value replaces it. Columns the
    // callback does not name, such as entry_id, stay as computed.
    EXPECT_EQ(row.value("storage_path"), "override/p1.jpg");
    EXPECT_EQ(row.value("entry_id"), "e1");
}

TEST_F(StorageSyncTest, APhotoWithoutPathOrBytesGetsNoRowPointingAtNoFile) {
    // With neither bytes to upload nor a path to keep, there is no file a row could point at.
    Attachment empty{"p9", QDateTime(QDate(2026, 3, 3), QTime(9, 0)), std::nullopt, std::nullopt, std::nullopt, ""};
    const auto result = sync({empty, picked("p1", "J")});
    // The photo is left out of the result as well as out of the upserts, so the caller does not
    // get back an entry that was not stored.
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].id, "p1");
    ASSERT_EQ(upserts().size(), 1);
    EXPECT_EQ(upserts()[0].json().toObject().value("id"), "p1");
}

// Whatever step fails, no row points at a removed file and no kept photo is
// lost: new files and rows are written before anything is deleted, rows are
// deleted before their files, and only the files of rows really deleted go.
TEST_F(StorageSyncTest, AFailingStepLeavesNoRowWithoutItsFileAndLosesNoKeptPhoto) {
    const QList<Attachment> old = {stored("p1", "e1/p1.jpg"), stored("p3", "e1/p3.jpg")};
    // One sync that needs each kind of step: p2 is new and gets uploaded, p3 is kept, and p1 is
    // dropped because it is missing here.
    const QList<Attachment> wanted = {picked("p2", "J"), old[1]};
    const QString upload = "POST /storage/v1/object/entry-photos/e1/p2.jpg";
    const QString upsert = "POST /rest/v1/entry_photos";
    const QString deleteRows = "DELETE /rest/v1/entry_photos";
    const QString removeFiles = "DELETE /storage/v1/object/entry-photos";
    struct Case {
        const char* failing;   // the step that fails
        QByteArray method;
        QString path;
        // The list ends with the failing request itself, which proves that no later step was
        // attempted. A failing upsert therefore shows one upsert, while a failing row delete comes
        // after both.
        QStringList sent;      // what went out, in order
    };
    const Case cases[] = {
        {"the upload", "POST", "/storage/v1/object/entry-photos/*", {"GET /rest/v1/entry_photos", upload}},
        {"the row upsert", "POST", "/rest/v1/entry_photos", {"GET /rest/v1/entry_photos", upload, upsert}},
        {"the row delete", "DELETE", "/rest/v1/entry_photos",
         {"GET /rest/v1/entry_photos", upload, upsert, upsert, deleteRows}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // The cases share one fixture, and each replaces a route with a failing one. Calling
        // SetUp() again restores the working routes, so it has to come before the failing route is
        // registered.
        SetUp();
        service.clearRequests();
        storeRows(old);
        service.on(c.method, c.path, FakeReply::error(500, "500", "down"));
        // A failure up to and including the row delete reaches the caller. The file removal,
        // tested below, is the exception.
        EXPECT_THROW(sync(wanted), backend::ServiceError);
        EXPECT_EQ(trace(), c.sent);
        EXPECT_EQ(service.count("DELETE", "/storage/v1/object/entry-photos"), 0) << "no file goes before its row";
    }

    // A failing file removal comes after the save is complete: it is logged,
    // and the sync answers the stored photos.
    SetUp();
    service.clearRequests();
    storeRows(old);
    service.on("DELETE", "/storage/v1/object/entry-photos", FakeReply::error(500, "500", "down"));
    testing_support::LogCapture log;
    const auto result = sync(wanted);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].storagePath, "e1/p2.jpg");
    EXPECT_EQ(trace(), QStringList({"GET /rest/v1/entry_photos", upload, upsert, upsert, deleteRows, removeFiles}));
    // Exactly one entry: the failure is reported once, with the bucket as the logger's name.
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].message, "removing photo files failed");
    EXPECT_EQ(log.entries[0].name, "entry-photos");

    // A row the service did not delete (not allowed, gone meanwhile) keeps its file.
    SetUp();
    service.clearRequests();
    storeRows(old);
    // The delete succeeds but answers that it removed no rows. The files to remove are taken from
    // this answer rather than from what was asked for, so p1's file stays and no removal is sent.
    service.on("DELETE", "/rest/v1/entry_photos", FakeReply::json(QJsonArray{}));
    sync(wanted);
    EXPECT_EQ(service.count("DELETE", "/storage/v1/object/entry-photos"), 0);
}

TEST_F(StorageSyncTest, SignedUrlsMapsWhatTheServiceCouldSign) {
    // An empty list is answered without contacting the service.
    EXPECT_TRUE(testing_support::await(signedUrls("entry-photos", client, {})).isEmpty());
    EXPECT_TRUE(service.requests().isEmpty());

    // The service answers each path separately within one successful reply, so a single refusal
    // must not cost the other paths their URLs.
    service.on("POST", "/storage/v1/object/sign/entry-photos",
               FakeReply::json(QJsonArray{
                   QJsonObject{{"path", "e1/a.jpg"}, {"signedURL", "/object/sign/entry-photos/e1/a.jpg?token=A"}, {"error", QJsonValue::Null}},
                   QJsonObject{{"path", "e1/b.jpg"}, {"signedURL", QJsonValue::Null}, {"error", "not found"}},
                   QJsonObject{{"path", "e1/c.jpg"}, {"signedURL", "/object/sign/entry-photos/e1/c.jpg?token=C"}, {"error", QJsonValue::Null}},
               }));
    testing_support::LogCapture refused;
    const auto urls = testing_support::await(signedUrls("entry-photos", client, {"e1/a.jpg", "e1/b.jpg", "e1/c.jpg"}));
    ASSERT_EQ(refused.entries.size(), 1) << "a path the service could not sign is logged";
    EXPECT_EQ(refused.entries[0].message, "signing a url failed: not found");
    EXPECT_EQ(urls.size(), 2);
    // The service's signedURL is relative to its storage root, so the result is the service URL,
    // then /storage/v1, then that value.
    EXPECT_EQ(urls.value("e1/a.jpg"), service.url() + "/storage/v1/object/sign/entry-photos/e1/a.jpg?token=A");
    EXPECT_FALSE(urls.contains("e1/b.jpg"));
    // The requested lifetime is in seconds, so a signed URL is valid for one hour.
    EXPECT_EQ(service.requests().last().json().toObject().value("expiresIn"), 3600);

    testing_support::LogCapture log;
    service.on("POST", "/storage/v1/object/sign/entry-photos", FakeReply::error(400, "400", "bad bucket"));
    // When the whole request fails, the caller gets an empty map and a log entry instead of an
    // exception.
    EXPECT_TRUE(testing_support::await(signedUrls("entry-photos", client, {"e1/a.jpg"})).isEmpty());
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].message, "signing urls failed");
    EXPECT_EQ(log.entries[0].name, "entry-photos");
}

TEST_F(StorageSyncTest, APathThatNamesNoFileIsLeftOutAndTheOthersAreSigned) {
    // Signs whatever it is asked for, so a path missing from the result can only have been left
    // out before the request was sent.
    service.on("POST", "/storage/v1/object/sign/entry-photos", [](const RecordedRequest& r) {
        QJsonArray out;
        for (const QJsonValue& p : r.json()["paths"].toArray())
            out.append(QJsonObject{{"path", p}, {"signedURL", "/object/sign/entry-photos/" + p.toString() + "?token=T"}});
        return FakeReply::json(out);
    });
    const struct {
        const char* what;
        QStringList paths;
        // The paths that should reach the service, in their original order; the rest of the case's
        // paths are dropped beforehand.
        QStringList asked;
    } cases[] = {
        {"a parent folder", {"e1/a.jpg", "e1/../b.jpg", "e1/c.jpg"}, {"e1/a.jpg", "e1/c.jpg"}},
        {"this folder", {"./a.jpg", "e1/c.jpg"}, {"e1/c.jpg"}},
        {"no name at all", {"", "//", "e1/c.jpg"}, {"e1/c.jpg"}},
        {"nothing usable", {"..", "e1/."}, {}},
    };
    for (const auto& c : cases) {
        service.clearRequests();
        testing_support::LogCapture log;
        const auto urls = testing_support::await(signedUrls("entry-photos", client, c.paths));
        const auto signing = service.requests("POST", "/storage/v1/object/sign/entry-photos");
        // If no usable path remains, no request goes out, just as for an empty list.
        if (c.asked.isEmpty()) {
            EXPECT_TRUE(signing.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(signing.size(), 1) << c.what;
            EXPECT_EQ(signing[0].json()["paths"].toArray(), QJsonArray::fromStringList(c.asked)) << c.what;
        }
        EXPECT_EQ(urls.size(), c.asked.size()) << c.what;
        for (const QString& path : c.asked) EXPECT_TRUE(urls.contains(path)) << c.what;
        // One entry for each dropped path: the case with "", "//" and "e1/c.jpg" asks for one of
        // three, so it must log 3 - 1 = 2 entries.
        EXPECT_EQ(log.entries.size(), c.paths.size() - c.asked.size()) << "each path left out is logged: " << c.what;
    }
}

}  // namespace
