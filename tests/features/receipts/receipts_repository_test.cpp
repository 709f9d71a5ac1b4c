/*
 * Tests the in-memory receipt store, the one on Supabase and the provider that lists receipts. The
 * in-memory tests record what the watched list delivers as receipts change. The Supabase tests
 * register canned answers on a fake service, run repository calls and compare the recorded
 * requests, because their order decides what is left behind when a step fails. Answers have to be
 * registered before the call that needs them, and a later registration for the same method and
 * path takes the place of the earlier one.
 */
#include "core/data/deletes.h"
#include "features/platform/presentation/reload_company_scoped_data.h"
#include "features/receipts/data/providers.h"

#include "platform/backend/client_fixture.h"
#include "support/stream_recorder.h"
#include "features/receipts/data/local_receipts_repository.h"
#include "features/receipts/data/supabase_receipts_repository.h"

#include <QJsonArray>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using testing_support::await;
using testing_support::FakeReply;
using testing_support::StreamRecorder;

namespace receipts_repository_test {
namespace {

// A fixed day instead of the clock, so the demo receipt's expected date of 3 December 2026 holds
// whenever the tests run.
const QDate today(2026, 12, 17);

QStringList ids(const QList<Receipt>& receipts) {
    QStringList out;
    for (const Receipt& r : receipts) out.append(r.id);
    return out;
}

Receipt receipt(const QString& id, QDate date = QDate(2026, 12, 5)) {
    return Receipt{.id = id, .title = u"Beleg "_s + id, .date = date, .gross = 10};
}

// A photo that counts as uploaded already: it has a storage path and no bytes. For receipt "r1"
// and id "k" the path is "r1/k.jpg", the same form the repository gives to new uploads.
Attachment storedPhoto(const QString& receiptId, const QString& id) {
    return Attachment{.id = id, .capturedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0)),
                      .storagePath = receiptId + u'/' + id + u".jpg"_s};
}

}  // namespace

TEST(LocalReceiptsRepositoryTest, SeedsTheDemoReceiptAndAppendsNewOnesAfterIt) {
    LocalReceiptsRepository repo(today);
    StreamRecorder<QList<Receipt>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    ASSERT_EQ(all.last().size(), 1);
    const Receipt& demo = all.last()[0];
    EXPECT_EQ(demo.id, u"receipt-1"_s);
    EXPECT_EQ(demo.kind, ReceiptKind::expense);
    EXPECT_EQ(demo.title, u"Farbe und Rollen"_s);
    EXPECT_FALSE(demo.supplier.isEmpty());
    EXPECT_EQ(demo.date, QDate(2026, 12, 3));
    EXPECT_EQ(demo.gross, 184.9);
    EXPECT_EQ(demo.vatRate, 20);
    EXPECT_EQ(demo.authorName, u"Admin"_s);
    EXPECT_TRUE(demo.photos.isEmpty());

    Receipt fresh = receipt(u"b"_s, QDate(2026, 12, 9));
    fresh.title = u"  untrimmed "_s;
    fresh.photos = {Attachment{.id = u"p"_s, .bytes = QByteArray("jpeg")}};
    const Receipt saved = await(repo.save(fresh));
    // The title comes back with its spaces. The Supabase store returns it untouched as well, but
    // trims it in the row it sends.
    EXPECT_EQ(saved.title, u"  untrimmed "_s);
    EXPECT_EQ(saved.photos[0].bytes, QByteArray("jpeg"));
    // The in-memory store keeps the bytes with the receipt and uploads nothing, so no storage path
    // may appear.
    EXPECT_FALSE(saved.photos[0].storagePath.has_value());
    await(repo.save(receipt(u"c"_s)));
    // A saved receipt keeps its place.
    await(repo.save(demo.copyWith({.gross = 200})));
    // One delivery on subscribing plus one for each of the three saves makes four. Saving the demo
    // receipt again replaces it at the front instead of appending a second copy.
    ASSERT_TRUE(all.waitFor(4));
    EXPECT_EQ(ids(all.last()), (QStringList{u"receipt-1"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(all.last()[0].gross, 200);
    EXPECT_EQ(all.last()[1].title, u"  untrimmed "_s);

    await(repo.remove(u"b"_s));
    ASSERT_TRUE(all.waitFor(5));
    EXPECT_EQ(ids(all.last()), (QStringList{u"receipt-1"_s, u"c"_s}));
    // Removing an unknown id must throw rather than pass silently, so a caller can tell that
    // nothing was deleted.
    EXPECT_THROW(await(repo.remove(u"b"_s)), NotDeletedError) << "nothing left to delete";
}

// The save is a three-way merge by photo id. Loaded holds a and b, the store meanwhile holds a, b
// and c, and the editor keeps only b. What the editor removed is a, so the store's photos without
// a remain: b and c.
TEST(LocalReceiptsRepositoryTest, AnEditorsSaveKeepsPhotosAddedElsewhere) {
    LocalReceiptsRepository repo(today);
    StreamRecorder<QList<Receipt>> all(repo.watchAll());
    Receipt loaded = receipt(u"r1"_s);
    loaded.photos = {storedPhoto(u"r1"_s, u"a"_s), storedPhoto(u"r1"_s, u"b"_s)};
    await(repo.save(loaded));
    Receipt elsewhere = loaded;
    elsewhere.photos.append(storedPhoto(u"r1"_s, u"c"_s));
    await(repo.save(elsewhere));

    Receipt edited = loaded.copyWith({.title = u"Neu"_s});
    edited.photos = {storedPhoto(u"r1"_s, u"b"_s)};  // a removed here
    await(repo.saveEdited(edited, loaded));
    // Picks r1 out of the latest delivery, since the demo receipt is in the list too. It answers
    // nothing until a first list has arrived.
    const auto stored = [&]() -> std::optional<Receipt> {
        if (all.values.isEmpty()) return std::nullopt;
        for (const Receipt& r : all.last())
            if (r.id == u"r1"_s) return r;
        return std::nullopt;
    };
    // Earlier deliveries already contain r1 under its old title, so waiting for the new title is
    // what makes sure that the merged version is read.
    ASSERT_TRUE(testing_support::waitUntil([&] { return stored() && stored()->title == u"Neu"_s; }));
    const std::optional<Receipt> saved = stored();
    QStringList photoIds;
    for (const Attachment& a : saved->photos) photoIds.append(a.id);
    EXPECT_EQ(photoIds, QStringList({u"b"_s, u"c"_s}));
}

TEST(LocalReceiptsRepositoryTest, RefusesAmountsThatAreNoNumber) {
    LocalReceiptsRepository repo(today);
    // The amount is checked before anything is stored. The list watched afterwards holds just the
    // demo receipt, which shows that the refused one left no trace.
    EXPECT_THROW(await(repo.save(receipt(u"x"_s).copyWith({.gross = std::numeric_limits<double>::quiet_NaN()}))),
                 std::invalid_argument);
    StreamRecorder<QList<Receipt>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    EXPECT_EQ(ids(all.last()), QStringList{u"receipt-1"_s});
}

TEST(ReceiptProvidersTest, ListFollowsTheStoreAndTheFirmReloadFetchesAgain) {
    state::ProviderContainer c;
    int deliveries = 0;
    QList<Receipt> all;
    auto sub = c.listen(
        allReceiptsProvider,
        [&](const state::AsyncValue<QList<Receipt>>& v) {
            // Counts only settled values. A reload may pass through a loading state that still
            // carries the old list, and that must not count as a fresh delivery.
            if (v.hasValue() && !v.isLoading()) ++deliveries;
            all = v.valueOr({});
        },
        true);
    ASSERT_TRUE(testing_support::waitUntil([&] { return all.size() == 1; }));
    await(c.read(receiptsRepositoryProvider)->save(receipt(u"n"_s)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return all.size() == 2; }));
    // Taken before the reload, because the list has the same two receipts before and after it.
    // Only a higher count shows that the list was delivered again.
    const int before = deliveries;
    reloadCompanyScopedData(c);
    ASSERT_TRUE(testing_support::waitUntil([&] { return deliveries > before; }));
    // A newly built in-memory store would hold just the demo receipt. Two receipts mean that the
    // reload refreshed the list but kept the store.
    EXPECT_EQ(all.size(), 2) << "the kept store answers again";
}

class SupabaseReceiptsTest : public ClientTest {
protected:
    // Lists the recorded requests in the order they arrived, as method and path. Query parameters
    // are not part of it and are checked separately through param.
    QStringList trace() const {
        QStringList out;
        for (const auto& r : service.requests()) out.append(QString::fromLatin1(r.method) + " " + r.path);
        return out;
    }
    // Makes every write succeed. The argument is what the service reports as the photos already
    // stored for a receipt, none by default. Call it first in a test, then register the answers
    // that should differ.
    void answerWrites(const QJsonArray& storedPhotos = {}) {
        for (const char* table : {"receipts", "receipt_photos"}) {
            service.on("POST", u"/rest/v1/"_s + QString::fromLatin1(table), FakeReply::empty(201));
            // Deletes answer the deleted row when asked for it.
            service.on("DELETE", u"/rest/v1/"_s + QString::fromLatin1(table),
                       FakeReply::json(QJsonArray{QJsonObject{{"id", "deleted"}}}));
        }
        service.on("GET", "/rest/v1/receipt_photos", FakeReply::json(storedPhotos));
        service.on("POST", "/storage/v1/object/receipt-photos/*", FakeReply::json(QJsonObject{{"Key", "k"}}));
        service.on("DELETE", "/storage/v1/object/receipt-photos", FakeReply::json(QJsonArray{}));
    }
};

TEST_F(SupabaseReceiptsTest, FetchesEveryReceiptWithItsPhotosAndSignsThemOnce) {
    service.on("GET", "/rest/v1/receipts",
               FakeReply::json(QJsonArray{
                   QJsonObject{{u"id"_s, u"r2"_s}, {u"receipt_date"_s, u"2026-12-09"_s}, {u"kind"_s, u"income"_s},
                               {u"gross"_s, 300},
                               {u"receipt_photos"_s, QJsonArray{QJsonObject{{u"id"_s, u"f1"_s},
                                                                            {u"storage_path"_s, u"r2/f1.jpg"_s}}}}},
                   QJsonObject{{u"id"_s, u"r1"_s}, {u"receipt_date"_s, u"2026-12-02"_s},
                               {u"receipt_photos"_s, QJsonArray{QJsonObject{{u"id"_s, u"f2"_s},
                                                                            {u"storage_path"_s, u"r1/f2.jpg"_s}}}}},
               }));
    // Only the first of the two paths gets a signed address. The other photo must stay in its
    // receipt without a url instead of failing the whole list.
    service.on("POST", "/storage/v1/object/sign/receipt-photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"path"_s, u"r2/f1.jpg"_s},
                                                      {u"signedURL"_s, u"/object/sign/receipt-photos/r2/f1.jpg?token=t"_s},
                                                      {u"error"_s, QJsonValue::Null}}}));
    SupabaseReceiptsRepository repo(client);
    StreamRecorder<QList<Receipt>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    ASSERT_EQ(ids(all.last()), (QStringList{u"r2"_s, u"r1"_s}));
    EXPECT_EQ(all.last()[0].kind, ReceiptKind::income);
    EXPECT_EQ(all.last()[0].gross, 300);
    // This row has no vat_rate, so the expected 20 is the default.
    EXPECT_EQ(all.last()[1].vatRate, 20);
    ASSERT_TRUE(all.last()[0].photos[0].url.has_value());
    EXPECT_TRUE(all.last()[0].photos[0].url->contains(u"token=t"_s));
    EXPECT_FALSE(all.last()[1].photos[0].url.has_value());

    const auto read = service.requests("GET", "/rest/v1/receipts").first();
    EXPECT_EQ(read.param(u"select"_s), u"id,kind,title,supplier,receipt_date,gross,vat_rate,note,created_by_name,"
                                       u"receipt_photos(id,storage_path,captured_at)"_s);
    // Newest receipts come first, and the id settles the order of receipts with the same date, so
    // the list does not shuffle between reads.
    EXPECT_EQ(read.param(u"order"_s), u"receipt_date.desc.nullslast,id.asc"_s);
    const auto signs = service.requests("POST", "/storage/v1/object/sign/receipt-photos");
    // The photos of both receipts are signed in a single request, not one request per receipt or
    // photo. The links are asked to last 3600 seconds, which is one hour.
    ASSERT_EQ(signs.size(), 1);
    EXPECT_EQ(signs[0].json()[u"paths"_s].toArray(), (QJsonArray{u"r2/f1.jpg"_s, u"r1/f2.jpg"_s}));
    EXPECT_EQ(signs[0].json()[u"expiresIn"_s].toInt(), 3600);
}

TEST_F(SupabaseReceiptsTest, ARowWithoutADateFailsTheListAndAFailedSigningDoesNot) {
    service.on("GET", "/rest/v1/receipts", FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"r1"_s}}}));
    SupabaseReceiptsRepository repo(client);
    StreamRecorder<QList<Receipt>> broken(repo.watchAll());
    // A receipt without a date cannot be shown, so the stream reports an error and delivers no
    // list at all.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !broken.errors.isEmpty(); }));
    EXPECT_TRUE(broken.values.isEmpty());
    broken.cancel();

    service.on("GET", "/rest/v1/receipts",
               FakeReply::json(QJsonArray{QJsonObject{
                   {u"id"_s, u"r1"_s}, {u"receipt_date"_s, u"2026-12-02"_s},
                   {u"receipt_photos"_s, QJsonArray{QJsonObject{{u"id"_s, u"f"_s}, {u"storage_path"_s, u"r1/f.jpg"_s}}}}}}));
    // A signing failure costs only the previews: the receipt and its photo are still delivered,
    // just without a url.
    service.on("POST", "/storage/v1/object/sign/receipt-photos", FakeReply::error(500, u"XX000"_s, u"down"_s));
    StreamRecorder<QList<Receipt>> unsigned_(repo.watchAll());
    ASSERT_TRUE(unsigned_.waitFor(1));
    ASSERT_EQ(unsigned_.last()[0].photos.size(), 1);
    EXPECT_FALSE(unsigned_.last()[0].photos[0].url.has_value());
}

// Covers all three fates of a photo in one save: k is stored and kept, new has bytes and needs an
// upload, gone is stored but no longer in the receipt.
TEST_F(SupabaseReceiptsTest, SaveWritesTheRowThenUploadsNewPhotosAndDropsRemovedOnes) {
    // Stored: k (kept) and gone (removed in the editor).
    answerWrites(QJsonArray{QJsonObject{{u"id"_s, u"k"_s}, {u"storage_path"_s, u"r1/k.jpg"_s}},
                            QJsonObject{{u"id"_s, u"gone"_s}, {u"storage_path"_s, u"r1/gone.jpg"_s}}});
    service.on("DELETE", "/rest/v1/receipt_photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"gone"_s}, {u"storage_path"_s, u"r1/gone.jpg"_s}}}));
    SupabaseReceiptsRepository repo(client);
    Receipt r{.id = u"r1"_s, .kind = ReceiptKind::income, .title = u" Anzahlung "_s, .supplier = u" Berisha "_s,
              .date = QDate(2026, 12, 3), .gross = 1234.5, .vatRate = 13, .note = u" n "_s, .authorName = u"Ana"_s};
    r.photos = {storedPhoto(u"r1"_s, u"k"_s),
                Attachment{.id = u"new"_s, .capturedAt = QDateTime(QDate(2026, 12, 3), QTime(10, 0)),
                           .bytes = QByteArray("jpeg")}};
    const Receipt saved = run(repo.save(r));

    // The receipt's row goes first, then the stored photos are read for comparison. The kept photo
    // k needs only its row written, while new is uploaded before its row, so no row points to a
    // file that is not there yet. Rows and files of removed photos go last, again with the row
    // ahead of the file.
    EXPECT_EQ(trace(), (QStringList{u"POST /rest/v1/receipts"_s, u"GET /rest/v1/receipt_photos"_s,
                                    u"POST /rest/v1/receipt_photos"_s,
                                    u"POST /storage/v1/object/receipt-photos/r1/new.jpg"_s,
                                    u"POST /rest/v1/receipt_photos"_s, u"DELETE /rest/v1/receipt_photos"_s,
                                    u"DELETE /storage/v1/object/receipt-photos"_s}));
    const auto upsert = service.requests("POST", "/rest/v1/receipts")[0];
    // This preference turns the insert into an upsert, so the same request serves new and existing
    // receipts.
    EXPECT_TRUE(upsert.header("Prefer").contains("resolution=merge-duplicates"));
    // Title and supplier are trimmed in the row, while the note keeps its spaces.
    EXPECT_EQ(upsert.json().toObject(),
              (QJsonObject{{u"id"_s, u"r1"_s}, {u"kind"_s, u"income"_s}, {u"title"_s, u"Anzahlung"_s},
                           {u"supplier"_s, u"Berisha"_s}, {u"receipt_date"_s, u"2026-12-03"_s},
                           {u"gross"_s, 1234.5}, {u"vat_rate"_s, 13}, {u"note"_s, u" n "_s},
                           {u"created_by_name"_s, u"Ana"_s}}));
    const auto photoRows = service.requests("POST", "/rest/v1/receipt_photos");
    EXPECT_EQ(photoRows[1].json().toObject()[u"receipt_id"_s], u"r1"_s);
    EXPECT_EQ(photoRows[1].json().toObject()[u"storage_path"_s], u"r1/new.jpg"_s);
    ASSERT_EQ(service.count("DELETE", "/storage/v1/object/receipt-photos"), 1);
    EXPECT_EQ(service.requests("DELETE", "/storage/v1/object/receipt-photos")[0].json(),
              QJsonObject({{u"prefixes"_s, QJsonArray{u"r1/gone.jpg"_s}}}));

    EXPECT_EQ(saved.title, u" Anzahlung "_s) << "the returned receipt is not trimmed";
    ASSERT_EQ(saved.photos.size(), 2);
    // The caller gets its own receipt back with the new storage path filled in. The bytes stay, so
    // the photo can be shown without loading it again.
    EXPECT_EQ(saved.photos[1].storagePath, u"r1/new.jpg"_s);
    EXPECT_EQ(saved.photos[1].bytes, QByteArray("jpeg"));
}

// With the loaded version at hand, the removed photos are loaded minus edited: k and gone minus k
// leaves gone. That difference is deleted, and not whatever the service holds beyond the edited
// list.
TEST_F(SupabaseReceiptsTest, AnEditorsSaveDeletesOnlyThePhotosRemovedInIt) {
    answerWrites();
    service.on("DELETE", "/rest/v1/receipt_photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"gone"_s}, {u"storage_path"_s, u"r1/gone.jpg"_s}}}));
    SupabaseReceiptsRepository repo(client);
    Receipt loaded = receipt(u"r1"_s);
    loaded.photos = {storedPhoto(u"r1"_s, u"k"_s), storedPhoto(u"r1"_s, u"gone"_s)};
    Receipt edited = loaded;
    edited.photos = {storedPhoto(u"r1"_s, u"k"_s)};
    run(repo.saveEdited(edited, loaded));

    // The stored photos are not read: a photo another device added meanwhile
    // is none of the removed ones and stays.
    EXPECT_EQ(trace(), (QStringList{u"POST /rest/v1/receipts"_s, u"POST /rest/v1/receipt_photos"_s,
                                    u"DELETE /rest/v1/receipt_photos"_s,
                                    u"DELETE /storage/v1/object/receipt-photos"_s}));
    const auto removed = service.requests("DELETE", "/rest/v1/receipt_photos")[0];
    EXPECT_EQ(removed.param(u"receipt_id"_s), u"eq.r1"_s);
    // The delete names the removed ids and the receipt, so rows of other photos cannot match.
    EXPECT_EQ(removed.param(u"id"_s), u"in.(gone)"_s);
    EXPECT_EQ(service.requests("DELETE", "/storage/v1/object/receipt-photos")[0].json(),
              QJsonObject({{u"prefixes"_s, QJsonArray{u"r1/gone.jpg"_s}}}));

    // Nothing removed here: nothing deleted.
    service.clearRequests();
    // Passing the same receipt as edited and loaded gives an empty difference. The kept photo's
    // row is still written, but neither a row nor a file is deleted.
    run(repo.saveEdited(edited, edited));
    EXPECT_EQ(trace(), (QStringList{u"POST /rest/v1/receipts"_s, u"POST /rest/v1/receipt_photos"_s}));
}

TEST_F(SupabaseReceiptsTest, AFailedRowWriteTouchesNoPhotoAndAmountsThatAreNoNumberSendNothing) {
    answerWrites();
    service.on("POST", "/rest/v1/receipts", FakeReply::error(500, u"XX000"_s, u"boom"_s));
    SupabaseReceiptsRepository repo(client);
    Receipt r = receipt(u"r1"_s);
    r.photos = {Attachment{.id = u"p"_s, .bytes = QByteArray("jpeg")}};
    EXPECT_THROW(run(repo.save(r)), backend::ServiceError);
    // The row write comes first and its failure ends the save, so the new photo is not uploaded
    // for a receipt that was never stored.
    EXPECT_EQ(trace(), QStringList{u"POST /rest/v1/receipts"_s});

    service.clearRequests();
    // The row write would still answer 500 here. Getting invalid_argument and no request at all
    // shows that the amount is checked before anything is sent.
    EXPECT_THROW(run(repo.save(r.copyWith({.gross = std::numeric_limits<double>::infinity()}))), std::invalid_argument);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(SupabaseReceiptsTest, DeleteRemovesTheRowBeforeTheFiles) {
    answerWrites();
    service.on("GET", "/rest/v1/receipt_photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"storage_path"_s, u"r1/a.jpg"_s}},
                                          QJsonObject{{u"storage_path"_s, u"r1/b.jpg"_s}}}));
    SupabaseReceiptsRepository repo(client);
    run(repo.remove(u"r1"_s));
    // The paths are read while the photo rows can still be looked up. The files go last, so a
    // failed row delete leaves a receipt whose photos still exist.
    EXPECT_EQ(trace(), (QStringList{u"GET /rest/v1/receipt_photos"_s, u"DELETE /rest/v1/receipts"_s,
                                    u"DELETE /storage/v1/object/receipt-photos"_s}));
    const auto read = service.requests("GET", "/rest/v1/receipt_photos")[0];
    EXPECT_EQ(read.param(u"select"_s), u"storage_path"_s);
    EXPECT_EQ(read.param(u"receipt_id"_s), u"eq.r1"_s);
    EXPECT_EQ(service.requests("DELETE", "/rest/v1/receipts")[0].param(u"id"_s), u"eq.r1"_s);
    EXPECT_EQ(service.requests("DELETE", "/storage/v1/object/receipt-photos")[0].json(),
              QJsonObject({{u"prefixes"_s, QJsonArray{u"r1/a.jpg"_s, u"r1/b.jpg"_s}}}));
}

TEST_F(SupabaseReceiptsTest, DeleteWithoutPhotosSendsNoStorageRequestAndAFailedDeleteKeepsTheFiles) {
    answerWrites();
    SupabaseReceiptsRepository repo(client);
    run(repo.remove(u"r1"_s));
    // The read found no paths, so the storage request is left out instead of being sent with an
    // empty list.
    EXPECT_EQ(trace(), (QStringList{u"GET /rest/v1/receipt_photos"_s, u"DELETE /rest/v1/receipts"_s}));

    service.clearRequests();
    service.on("GET", "/rest/v1/receipt_photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"storage_path"_s, u"r1/a.jpg"_s}}}));
    service.on("DELETE", "/rest/v1/receipts", FakeReply::error(403, u"42501"_s, u"denied"_s));
    // The refused delete throws before the file step, so r1/a.jpg stays along with its receipt.
    EXPECT_THROW(run(repo.remove(u"r1"_s)), backend::ServiceError);
    EXPECT_EQ(service.count("DELETE", "/storage/v1/object/receipt-photos"), 0);

    // Gone already, or not this account's to delete: no row back, no file removed.
    service.on("DELETE", "/rest/v1/receipts", FakeReply::json(QJsonArray{}));
    // An empty array is a successful answer that deleted no row. It has to be treated as a
    // failure, otherwise the files of a receipt that still exists would be removed.
    EXPECT_THROW(run(repo.remove(u"r1"_s)), NotDeletedError);
    EXPECT_EQ(service.count("DELETE", "/storage/v1/object/receipt-photos"), 0);
}

}  // namespace receipts_repository_test
