/*
 * Checks the local and the Supabase store of quotes, and the providers built on a repository. The
 * local tests save and remove quotes and compare what the recorded streams emitted last. The
 * Supabase tests first give a fake service its replies, then run one repository call and compare
 * the requests the service logged, in order, because that order decides which rows and files
 * survive a failure half way. Both stores are held to the same rule for an editor's save: it
 * removes only what was removed in that editor, so the version loaded at the start is passed along
 * with the edited one.
 */
#include "features/offers/data/providers.h"

#include "platform/backend/client_fixture.h"
#include "support/log_capture.h"
#include "support/stream_recorder.h"
#include "features/offers/data/local_offers_repository.h"
#include "features/offers/data/supabase_offers_repository.h"

#include <QJsonArray>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using testing_support::await;
using testing_support::FakeReply;
using testing_support::RecordedRequest;
using testing_support::StreamRecorder;

namespace {

// Fixed, so the seeded quote lands on known values: a repository built for 17 December 2026 seeds
// its quote on 4 December 2026.
const QDate today(2026, 12, 17);

// Keeps the order of the list, so comparing the result checks the sorting as well as which quotes
// are there.
QStringList ids(const QList<Offer>& offers) {
    QStringList out;
    for (const Offer& o : offers) out.append(o.id);
    return out;
}

// An Offer carries year and month apart from its date. Deriving them here keeps the three
// consistent, so a quote dated 2 January 2027 is filed under 2027 and 1.
Offer offerOn(const QString& id, QDate date, const QString& number = {}) {
    return Offer{.id = id, .year = date.year(), .month = date.month(), .date = date, .number = number};
}

}  // namespace

TEST(LocalOffersRepositoryTest, SeedsOneQuoteOfTheCurrentMonth) {
    LocalOffersRepository repo(today);
    StreamRecorder<QList<Offer>> month(repo.watchOffersForMonth(2026, 12));
    // The month before has no quotes but must still emit: an empty list is a value, not silence.
    StreamRecorder<QList<Offer>> other(repo.watchOffersForMonth(2026, 11));
    ASSERT_TRUE(month.waitFor(1));
    ASSERT_TRUE(other.waitFor(1));
    EXPECT_TRUE(other.last().isEmpty());
    ASSERT_EQ(month.last().size(), 1);
    const Offer& seed = month.last()[0];
    EXPECT_EQ(seed.id, u"offer-1"_s);
    EXPECT_EQ(seed.date, QDate(2026, 12, 4));
    EXPECT_EQ(seed.title, u"Wohnhaus Venmoor"_s);
    EXPECT_EQ(seed.authorName, u"Admin"_s);
    ASSERT_EQ(seed.positions.size(), 2);
    EXPECT_EQ(seed.positions[0].description, u"Grundierung und zwei Anstriche, 240 m²"_s);
    EXPECT_EQ(seed.total(), 4850);
}

// Both streams are recorded before the first save, so each counts one initial list plus one list
// for each of the four saves, five in all.
TEST(LocalOffersRepositoryTest, MonthListsNewestFirstWhileAllKeepsStorageOrder) {
    LocalOffersRepository repo(today);
    StreamRecorder<QList<Offer>> all(repo.watchAll());
    StreamRecorder<QList<Offer>> month(repo.watchOffersForMonth(2026, 12));
    await(repo.save(offerOn(u"late"_s, QDate(2026, 12, 20))));
    await(repo.save(offerOn(u"early"_s, QDate(2026, 12, 1))));
    // Belongs to January, so it must show up in the full list only. The December stream is still
    // expected to emit for it, as the count of five below includes this save.
    await(repo.save(offerOn(u"other"_s, QDate(2027, 1, 2))));
    // Same id as the seeded quote, so this save replaces it instead of adding a fifth quote, and
    // it keeps its first place in the full list.
    Offer replaced = LocalOffersRepository::demoOffers(today).first().copyWith({.title = u"Neu"_s});
    await(repo.save(replaced));
    ASSERT_TRUE(month.waitFor(5));
    // Sorted by date, latest first: 20, 4 and 1 December. The saves came in the order late, early,
    // so storage order would give a different result.
    EXPECT_EQ(ids(month.last()), QStringList({u"late"_s, u"offer-1"_s, u"early"_s}));
    ASSERT_TRUE(all.waitFor(5));
    EXPECT_EQ(ids(all.last()), QStringList({u"offer-1"_s, u"late"_s, u"early"_s, u"other"_s}));
    EXPECT_EQ(all.last()[0].title, u"Neu"_s);

    // The sixth emission: the initial list, four saves and this removal.
    await(repo.remove(u"offer-1"_s));
    ASSERT_TRUE(month.waitFor(6));
    EXPECT_EQ(ids(month.last()), QStringList({u"late"_s, u"early"_s}));
}

// NaN would spread into every sum it enters, so the save has to throw instead of storing the
// quote. The same exception type is expected of the Supabase store further down.
TEST(LocalOffersRepositoryTest, RejectsAmountsThatAreNoNumber) {
    LocalOffersRepository repo(today);
    Offer bad = offerOn(u"x"_s, today);
    bad.positions = {OfferPosition{.id = u"p"_s, .title = u"t"_s,
                                   .unitPrice = std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_THROW(await(repo.save(bad)), std::invalid_argument);
}

// Plays two editors on one quote. The loaded version has pos-1 and pos-2, another device then adds
// a position and a photo, and this editor, unaware of both, removes pos-1. Comparing edited with
// loaded yields pos-1 as the only removal, so pos-2, the foreign position and the photo f9 must
// remain.
TEST(LocalOffersRepositoryTest, AnEditorsSaveKeepsPositionsAndPhotosAddedElsewhere) {
    LocalOffersRepository repo(today);
    StreamRecorder<QList<Offer>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    const Offer loaded = all.last()[0];  // positions pos-1 and pos-2
    Offer elsewhere = loaded;
    elsewhere.positions.append(OfferPosition{.id = u"other"_s, .title = u"Dach"_s});
    elsewhere.photos.append(Attachment{.id = u"f9"_s, .bytes = QByteArray("jpeg")});
    await(repo.save(elsewhere));

    Offer edited = loaded.copyWith({.title = u"Neu"_s});
    // Removes pos-1, the first of the two loaded positions.
    edited.positions.removeFirst();
    await(repo.saveEdited(edited, loaded));
    // Waits for the title, not for a count, because the stream also emits the other device's save,
    // which still has the old title.
    ASSERT_TRUE(testing_support::waitUntil([&] { return all.last()[0].title == u"Neu"_s; }));
    QStringList positionIds;
    for (const OfferPosition& p : all.last()[0].positions) positionIds.append(p.id);
    EXPECT_EQ(positionIds, QStringList({u"pos-2"_s, u"other"_s}));
    ASSERT_EQ(all.last()[0].photos.size(), 1);
    EXPECT_EQ(all.last()[0].photos[0].id, u"f9"_s);
}

// The next number is one above the highest number of the year, not the count of quotes: after 009
// and 010 alone it is 011.
TEST(OfferProvidersTest, NextNumberCountsTheYearsNumbers) {
    state::ProviderContainer c;
    // Nothing loaded yet: the first number of the year.
    EXPECT_EQ(c.read(nextOfferNumberProvider(2025)), u"AN-2025-001"_s);

    QString next;
    // The last argument delivers the current value at once. The subscription must stay in scope,
    // since the later values reach next through it.
    auto sub = c.listen(nextOfferNumberProvider(2025), [&](const QString& v) { next = v; }, true);
    auto repo = c.read(offersRepositoryProvider);
    await(repo->save(offerOn(u"a"_s, QDate(2025, 1, 3), u"AN-2025-009"_s)));
    // The blanks around the number must not hide it, or the result would stay at 010.
    await(repo->save(offerOn(u"b"_s, QDate(2025, 2, 3), u" AN-2025-010 "_s)));
    // A higher number, but of 2024 in both date and number, so it must not push 2025 up to 121.
    await(repo->save(offerOn(u"c"_s, QDate(2024, 2, 3), u"AN-2024-120"_s)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return next == u"AN-2025-011"_s; })) << next.toStdString();
    // The part before the year does not matter: X-2025-050 raises the count to 51, while the new
    // number still starts with AN.
    await(repo->save(offerOn(u"d"_s, QDate(2025, 3, 3), u"X-2025-050"_s)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return next == u"AN-2025-051"_s; })) << next.toStdString();
    // Three digits are the minimum width, not a limit: 999 is followed by 1000, neither cut nor
    // wrapped around.
    await(repo->save(offerOn(u"e"_s, QDate(2025, 3, 3), u"AN-2025-999"_s)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return next == u"AN-2025-1000"_s; })) << next.toStdString();
}

TEST(OfferProvidersTest, MonthProviderKeysByYearAndMonth) {
    state::ProviderContainer c;
    // The provider builds its own repository here, which seeds a quote in the current month, so
    // the key has to come from the real date and not from the fixed one above.
    const QDate now = QDate::currentDate();
    QList<Offer> seen;
    // Kept apart from the list, so that an empty first value also ends the wait and then fails the
    // comparison instead of running into a timeout.
    bool arrived = false;
    auto sub = c.listen(
        offersForMonthProvider({now.year(), now.month()}),
        [&](const state::AsyncValue<QList<Offer>>& v) {
            if (v.hasValue()) {
                seen = *v.valueOrNull();
                arrived = true;
            }
        },
        true);
    ASSERT_TRUE(testing_support::waitUntil([&] { return arrived; }));
    EXPECT_EQ(ids(seen), QStringList({u"offer-1"_s}));
}

// Adds a compact request log and a set of default replies to the client fixture. Tests call
// answerWrites() first and then register their own reply for single routes, which takes the place
// of the default for the same method and path.
class SupabaseOffersTest : public ClientTest {
protected:
    // Gives method and path without the query, for example "DELETE /rest/v1/offers", so one
    // comparison covers which requests were sent, how many and in what order. Filters are checked
    // separately through param().
    QStringList trace() const {
        QStringList out;
        for (const auto& r : service.requests()) out.append(QString::fromLatin1(r.method) + " " + r.path);
        return out;
    }
    void answerWrites() {
        for (const char* table : {"offers", "offer_positions", "offer_photos"}) {
            service.on("POST", u"/rest/v1/"_s + QString::fromLatin1(table), FakeReply::empty(201));
            // Deletes answer the deleted row when asked for it.
            service.on("DELETE", u"/rest/v1/"_s + QString::fromLatin1(table),
                       FakeReply::json(QJsonArray{QJsonObject{{"id", "deleted"}}}));
        }
        // By default the quote has no stored photos, so a save finds none to drop and a delete
        // finds no files.
        service.on("GET", "/rest/v1/offer_photos", FakeReply::json(QJsonArray{}));
        service.on("POST", "/storage/v1/object/offer-photos/*", FakeReply::json(QJsonObject{{"Key", "k"}}));
        service.on("DELETE", "/storage/v1/object/offer-photos", FakeReply::json(QJsonArray{}));
    }
};

// The service answers two quotes with one photo each but signs only the first photo. The list must
// still arrive, with an unset url on the second, and both paths must go into a single sign
// request.
TEST_F(SupabaseOffersTest, FetchesOneMonthWithEmbeddedRowsAndSignsPhotosOnce) {
    service.on("GET", "/rest/v1/offers",
               FakeReply::json(QJsonArray{
                   QJsonObject{{u"id"_s, u"o1"_s}, {u"year"_s, 2025}, {u"month"_s, 4}, {u"offer_date"_s, u"2025-04-09"_s},
                               {u"customers"_s, QJsonObject{{u"display_name"_s, u"Bau Berg"_s}}},
                               {u"offer_photos"_s, QJsonArray{QJsonObject{{u"id"_s, u"f1"_s},
                                                                          {u"storage_path"_s, u"o1/f1.jpg"_s}}}}},
                   QJsonObject{{u"id"_s, u"o2"_s}, {u"year"_s, 2025}, {u"month"_s, 4}, {u"offer_date"_s, u"2025-04-02"_s},
                               {u"offer_photos"_s, QJsonArray{QJsonObject{{u"id"_s, u"f2"_s},
                                                                          {u"storage_path"_s, u"o2/f2.jpg"_s}}}}},
               }));
    service.on("POST", "/storage/v1/object/sign/offer-photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"path"_s, u"o1/f1.jpg"_s},
                                                      {u"signedURL"_s, u"/object/sign/offer-photos/o1/f1.jpg?token=t"_s},
                                                      {u"error"_s, QJsonValue::Null}}}));
    SupabaseOffersRepository repo(client);
    StreamRecorder<QList<Offer>> month(repo.watchOffersForMonth(2025, 4));
    ASSERT_TRUE(month.waitFor(1));
    ASSERT_EQ(ids(month.last()), QStringList({u"o1"_s, u"o2"_s}));
    EXPECT_EQ(month.last()[0].customerName, u"Bau Berg"_s);
    ASSERT_TRUE(month.last()[0].photos[0].url.has_value());
    EXPECT_TRUE(month.last()[0].photos[0].url->contains(u"token=t"_s));
    // The sign reply left out o2/f2.jpg. A photo without a signature costs its url, not the whole
    // list.
    EXPECT_FALSE(month.last()[1].photos[0].url.has_value());

    const RecordedRequest read = service.requests("GET", "/rest/v1/offers").first();
    EXPECT_EQ(read.param(u"select"_s),
              u"id,year,month,offer_date,number,title,price,created_by_name,customer_id,customers(display_name),"
              u"offer_positions(id,title,description,position,quantity,unit,unit_price),"
              u"offer_photos(id,storage_path,captured_at)"_s);
    EXPECT_EQ(read.param(u"year"_s), u"eq.2025"_s);
    EXPECT_EQ(read.param(u"month"_s), u"eq.4"_s);
    // The id breaks ties between quotes of one day, so their order stays the same from read to
    // read; quotes without a date go last.
    EXPECT_EQ(read.param(u"order"_s), u"offer_date.desc.nullslast,id.asc"_s);
    const auto signs = service.requests("POST", "/storage/v1/object/sign/offer-photos");
    ASSERT_EQ(signs.size(), 1);
    EXPECT_EQ(signs[0].json()[u"paths"_s].toArray(), (QJsonArray{u"o1/f1.jpg"_s, u"o2/f2.jpg"_s}));

    // Ends the month stream before the log is cleared, so the first read logged afterwards belongs
    // to watchAll().
    month.cancel();
    service.clearRequests();
    StreamRecorder<QList<Offer>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    const RecordedRequest unfiltered = service.requests("GET", "/rest/v1/offers").first();
    EXPECT_TRUE(unfiltered.param(u"year"_s).isEmpty());
    EXPECT_TRUE(unfiltered.param(u"month"_s).isEmpty());
}

// Unlike the rows of the fetch test, this one has neither an offer_date nor photos. The stream
// must report an error and no value at all, so a row is not dropped silently from a list that
// looks complete.
TEST_F(SupabaseOffersTest, AMalformedRowFailsTheList) {
    service.on("GET", "/rest/v1/offers",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"o1"_s}, {u"year"_s, 2025}, {u"month"_s, 4}}}));
    SupabaseOffersRepository repo(client);
    StreamRecorder<QList<Offer>> all(repo.watchAll());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !all.errors.isEmpty(); }));
    EXPECT_TRUE(all.values.isEmpty());
}

TEST_F(SupabaseOffersTest, AnEditorsSaveDeletesOnlyThePositionsAndPhotosRemovedInIt) {
    answerWrites();
    // Replaces the default reply, so the deleted photo row comes back with the storage path of its
    // file.
    service.on("DELETE", "/rest/v1/offer_photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"f1"_s}, {u"storage_path"_s, u"o1/f1.jpg"_s}}}));
    SupabaseOffersRepository repo(client);
    Offer loaded = offerOn(u"o1"_s, QDate(2025, 4, 9), u"AN-2025-004"_s);
    loaded.positions = {OfferPosition{.id = u"p1"_s, .title = u"A"_s}, OfferPosition{.id = u"p2"_s, .title = u"B"_s}};
    loaded.photos = {Attachment{.id = u"f1"_s, .storagePath = u"o1/f1.jpg"_s},
                     Attachment{.id = u"f2"_s, .storagePath = u"o1/f2.jpg"_s}};
    Offer edited = loaded;
    // Drops p1 and f1 and keeps the second of each. Kept photos already have a storage path, so
    // the trace below shows no upload.
    edited.positions = {loaded.positions[1]};
    edited.photos = {loaded.photos[1]};
    run(repo.saveEdited(edited, loaded));

    // New rows are written before old ones are dropped, and the file goes last, after the row that
    // refers to it. Nothing is read first, as the removals follow from the two versions passed in.
    EXPECT_EQ(trace(), QStringList({u"POST /rest/v1/offers"_s, u"POST /rest/v1/offer_positions"_s,
                                    u"DELETE /rest/v1/offer_positions"_s, u"POST /rest/v1/offer_photos"_s,
                                    u"DELETE /rest/v1/offer_photos"_s, u"DELETE /storage/v1/object/offer-photos"_s}));
    const RecordedRequest positions = service.requests("DELETE", "/rest/v1/offer_positions")[0];
    EXPECT_EQ(positions.param(u"offer_id"_s), u"eq.o1"_s);
    // Names the removed ids, where a plain save names the ones to keep. With "not.in.(p2)" a
    // position added on another device would be deleted too.
    EXPECT_EQ(positions.param(u"id"_s), u"in.(p1)"_s);
    const RecordedRequest photos = service.requests("DELETE", "/rest/v1/offer_photos")[0];
    EXPECT_EQ(photos.param(u"offer_id"_s), u"eq.o1"_s);
    EXPECT_EQ(photos.param(u"id"_s), u"in.(f1)"_s);
}

// A plain save makes the stored positions equal to the given ones: write all, then delete the
// rest. Photos follow once the positions are done, each file before the row that points to it.
TEST_F(SupabaseOffersTest, SaveWritesNewPositionsBeforeDroppingOldOnes) {
    answerWrites();
    SupabaseOffersRepository repo(client);
    Offer offer = offerOn(u"o1"_s, QDate(2025, 4, 9), u" AN-2025-004 "_s);
    offer.title = u" Dach "_s;
    offer.positions = {OfferPosition{.id = u"p1"_s, .title = u"A"_s, .quantity = 2, .unitPrice = 10},
                       OfferPosition{.id = u"p2"_s, .title = u"B"_s, .unitPrice = 0.125}};
    offer.photos = {Attachment{.id = u"f1"_s, .capturedAt = QDateTime(QDate(2025, 4, 9), QTime(8, 0)),
                               .bytes = QByteArray("jpeg")}};
    const Offer saved = run(repo.save(offer));

    EXPECT_EQ(trace(), QStringList({u"POST /rest/v1/offers"_s, u"POST /rest/v1/offer_positions"_s,
                                    u"DELETE /rest/v1/offer_positions"_s, u"GET /rest/v1/offer_photos"_s,
                                    u"POST /storage/v1/object/offer-photos/o1/f1.jpg"_s,
                                    u"POST /rest/v1/offer_photos"_s}));
    const QJsonObject offerRow = service.requests("POST", "/rest/v1/offers")[0].json().toObject();
    // 2 × 10 plus 1 × 0.125, the quantity being 1 when not given, is 20.125; the half cent is
    // rounded up to 20.13.
    EXPECT_DOUBLE_EQ(offerRow[u"price"_s].toDouble(), 20.13);
    EXPECT_EQ(offerRow[u"number"_s], u"AN-2025-004"_s);
    // No customer is sent as an explicit null, so saving also clears a customer stored earlier.
    EXPECT_EQ(offerRow[u"customer_id"_s], QJsonValue(QJsonValue::Null));
    const QJsonArray positions = service.requests("POST", "/rest/v1/offer_positions")[0].json().toArray();
    ASSERT_EQ(positions.size(), 2);
    // The place in the list, counted from 0, so the second position gets 1.
    EXPECT_EQ(positions[1][u"position"_s], 1);
    EXPECT_EQ(positions[1][u"offer_id"_s], u"o1"_s);
    const auto stale = service.requests("DELETE", "/rest/v1/offer_positions")[0];
    EXPECT_EQ(stale.param(u"offer_id"_s), u"eq.o1"_s);
    EXPECT_EQ(stale.param(u"id"_s), u"not.in.(p1,p2)"_s);

    // Only the written row has its number trimmed; the returned quote keeps the title as typed,
    // blanks included.
    EXPECT_EQ(saved.title, u" Dach "_s);
    ASSERT_EQ(saved.photos.size(), 1);
    // The path is built from quote id and photo id, and the returned quote carries it although the
    // given photo had only bytes.
    EXPECT_EQ(saved.photos[0].storagePath, u"o1/f1.jpg"_s);
}

// With no ids to keep there is nothing for a "not.in" filter to list, so the delete is narrowed by
// offer_id alone, and no empty insert is sent.
TEST_F(SupabaseOffersTest, SaveWithoutPositionsDeletesAllOfThem) {
    answerWrites();
    SupabaseOffersRepository repo(client);
    run(repo.save(offerOn(u"o1"_s, QDate(2025, 4, 9))));
    EXPECT_EQ(service.count("POST", "/rest/v1/offer_positions"), 0);
    const auto stale = service.requests("DELETE", "/rest/v1/offer_positions");
    ASSERT_EQ(stale.size(), 1);
    EXPECT_EQ(stale[0].param(u"offer_id"_s), u"eq.o1"_s);
    EXPECT_TRUE(stale[0].param(u"id"_s).isEmpty());
}

// The insert runs before the delete, so when it fails the exception leaves the stored positions
// alone.
TEST_F(SupabaseOffersTest, AFailedPositionWriteKeepsTheOldPositions) {
    answerWrites();
    service.on("POST", "/rest/v1/offer_positions", FakeReply::error(500, u"XX000"_s, u"boom"_s));
    SupabaseOffersRepository repo(client);
    Offer offer = offerOn(u"o1"_s, QDate(2025, 4, 9));
    offer.positions = {OfferPosition{.id = u"p1"_s, .title = u"A"_s}};
    EXPECT_THROW(run(repo.save(offer)), backend::ServiceError);
    EXPECT_EQ(service.count("DELETE", "/rest/v1/offer_positions"), 0);
}

// No replies are registered: the amounts are checked before the first request, so the quote row is
// not written ahead of positions that cannot be.
TEST_F(SupabaseOffersTest, SaveRejectsAmountsThatAreNoNumberBeforeAnyRequest) {
    SupabaseOffersRepository repo(client);
    Offer offer = offerOn(u"o1"_s, QDate(2025, 4, 9));
    offer.positions = {OfferPosition{.id = u"p1"_s, .title = u"A"_s,
                                     .quantity = std::numeric_limits<double>::infinity(), .unitPrice = 1}};
    EXPECT_THROW(run(repo.save(offer)), std::invalid_argument);
    EXPECT_TRUE(service.requests().isEmpty());
}

// The paths are read first, because they are needed after the row is gone. Files go last, so no
// remaining row points to a missing file.
TEST_F(SupabaseOffersTest, DeleteRemovesTheRowBeforeTheFiles) {
    answerWrites();
    service.on("GET", "/rest/v1/offer_photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"storage_path"_s, u"o1/a.jpg"_s}},
                                          QJsonObject{{u"storage_path"_s, u"o1/b.jpg"_s}}}));
    SupabaseOffersRepository repo(client);
    run(repo.remove(u"o1"_s));
    EXPECT_EQ(trace(), QStringList({u"GET /rest/v1/offer_photos"_s, u"DELETE /rest/v1/offers"_s,
                                    u"DELETE /storage/v1/object/offer-photos"_s}));
    const auto read = service.requests("GET", "/rest/v1/offer_photos")[0];
    EXPECT_EQ(read.param(u"select"_s), u"storage_path"_s);
    EXPECT_EQ(read.param(u"offer_id"_s), u"eq.o1"_s);
    EXPECT_EQ(service.requests("DELETE", "/rest/v1/offers")[0].param(u"id"_s), u"eq.o1"_s);
    EXPECT_EQ(service.requests("DELETE", "/storage/v1/object/offer-photos")[0].json(),
              QJsonObject({{u"prefixes"_s, QJsonArray{u"o1/a.jpg"_s, u"o1/b.jpg"_s}}}));
}

TEST_F(SupabaseOffersTest, DeleteWithoutPhotosMakesNoStorageRequestAndAFailedRowDeleteKeepsTheFiles) {
    answerWrites();
    SupabaseOffersRepository repo(client);
    run(repo.remove(u"o1"_s));
    EXPECT_EQ(trace(), QStringList({u"GET /rest/v1/offer_photos"_s, u"DELETE /rest/v1/offers"_s}));

    // Second half: now there is a photo, but the row may not be deleted. The quote still exists
    // then, so its file has to stay.
    service.clearRequests();
    service.on("GET", "/rest/v1/offer_photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"storage_path"_s, u"o1/a.jpg"_s}}}));
    service.on("DELETE", "/rest/v1/offers", FakeReply::error(403, u"42501"_s, u"denied"_s));
    EXPECT_THROW(run(repo.remove(u"o1"_s)), backend::ServiceError);
    EXPECT_EQ(service.count("DELETE", "/storage/v1/object/offer-photos"), 0);
}
