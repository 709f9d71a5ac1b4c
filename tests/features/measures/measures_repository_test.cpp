/*
 * Checks the two measures repositories: the in-memory one and the one that talks to a REST and
 * file storage service. The local tests record the watched streams, write, and compare the latest
 * list. The service tests register canned answers, run one call, then compare the order of
 * requests, their filters and their bodies. Both halves hold the same distinction: save treats the
 * given sheet as complete, while saveEdited deletes just what was in the loaded version and is
 * missing from the edited one.
 */
#include "features/measures/data/providers.h"

#include "platform/backend/client_fixture.h"
#include "support/stream_recorder.h"
#include "features/measures/data/local_measures_repository.h"
#include "features/measures/data/supabase_measures_repository.h"

#include <QJsonArray>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using testing_support::await;
using testing_support::FakeReply;
using testing_support::RecordedRequest;
using testing_support::StreamRecorder;

namespace {

// Fixed, so that the seeded demo sheet falls in December 2026 whatever the day of the run.
const QDate today(2026, 12, 17);

QStringList names(const QList<MeasureSheet>& sheets) {
    QStringList out;
    for (const MeasureSheet& s : sheets) out.append(s.name);
    return out;
}

MeasureSheet sheetNamed(const QString& id, const QString& name, int year = 2026, int month = 12) {
    return MeasureSheet{.id = id, .year = year, .month = month, .name = name};
}

// A photo that is already uploaded: it has a storage path, such as "s1/p1.jpg", and no bytes.
// Photos with bytes and no path are the ones a save uploads.
Attachment storedPhoto(const QString& sheetId, const QString& id) {
    return Attachment{.id = id, .capturedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0)),
                      .storagePath = sheetId + u'/' + id + u".jpg"_s, .caption = u"Nord"_s};
}

}  // namespace

TEST(LocalMeasuresRepositoryTest, SeedsTheDemoSheetOfTheMonth) {
    LocalMeasuresRepository repo(today);
    StreamRecorder<QList<MeasureSheet>> month(repo.watchSheetsForMonth(2026, 12));
    StreamRecorder<QList<MeasureSheet>> other(repo.watchSheetsForMonth(2026, 11));
    StreamRecorder<QList<MeasureSheet>> all(repo.watchAll());
    // A month without sheets also sends a first, empty list, so waiting for one value works for
    // all three.
    ASSERT_TRUE(month.waitFor(1) && other.waitFor(1) && all.waitFor(1));
    EXPECT_TRUE(other.last().isEmpty());
    ASSERT_EQ(month.last().size(), 1);
    const MeasureSheet& demo = month.last()[0];
    EXPECT_EQ(demo.id, u"sheet-1"_s);
    EXPECT_EQ(demo.description, u"Aussenfassade Nord und Ost"_s);
    EXPECT_EQ(demo.authorName, u"Admin"_s);
    EXPECT_EQ(demo.totalArea(), 172.0);
    EXPECT_FALSE(demo.name.isEmpty());

    await(repo.remove(u"sheet-1"_s));
    // One removal reaches both the month's list and the full list as a second value.
    ASSERT_TRUE(month.waitFor(2) && all.waitFor(2));
    EXPECT_TRUE(month.last().isEmpty());
    EXPECT_TRUE(all.last().isEmpty());
}

TEST(LocalMeasuresRepositoryTest, MonthListSortsByNameIgnoringCaseAndKeepsSpaces) {
    LocalMeasuresRepository repo(today);
    // Clears the demo sheet before recording starts, so the first value is an empty list and the
    // names below come from this test alone.
    await(repo.remove(u"sheet-1"_s));
    StreamRecorder<QList<MeasureSheet>> month(repo.watchSheetsForMonth(2026, 12));
    StreamRecorder<QList<MeasureSheet>> all(repo.watchAll());
    await(repo.save(sheetNamed(u"b"_s, u"beta"_s)));
    await(repo.save(sheetNamed(u"a"_s, u"  Alpha "_s)));
    // Lies in another month, yet the December stream sends a value for this save too. That makes
    // five values: the first list and one for each of the four saves.
    await(repo.save(sheetNamed(u"c"_s, u"Gamma"_s, 2027, 1)));
    // The same id replaces the earlier "beta" and keeps its place, so the full list still starts
    // with it. That list follows the order of first saving, while the month's list is sorted by
    // name.
    await(repo.save(sheetNamed(u"b"_s, u"Beta"_s)));
    ASSERT_TRUE(month.waitFor(5));
    EXPECT_EQ(names(month.last()), QStringList({u"  Alpha "_s, u"Beta"_s}));
    ASSERT_TRUE(all.waitFor(5));
    EXPECT_EQ(names(all.last()), QStringList({u"Beta"_s, u"  Alpha "_s, u"Gamma"_s}));
}

TEST(LocalMeasuresRepositoryTest, RejectsSidesThatAreNoNumber) {
    LocalMeasuresRepository repo(today);
    MeasureSheet bad = sheetNamed(u"x"_s, u"x"_s);
    // Goes straight to the repository, without the editor's filter that would have dropped this
    // surface.
    bad.items = {MeasureItem{.id = u"i"_s, .lengthM = std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_THROW(await(repo.save(bad)), std::invalid_argument);
}

TEST(LocalMeasuresRepositoryTest, AnEditorsSaveKeepsSurfacesAndPhotosAddedElsewhere) {
    LocalMeasuresRepository repo(today);
    StreamRecorder<QList<MeasureSheet>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    // A copy of the sheet as an editor would have loaded it, taken before the other save changes
    // the store.
    const MeasureSheet loaded = all.last()[0];  // item-1 and item-2
    MeasureSheet elsewhere = loaded;
    elsewhere.items.append(MeasureItem{.id = u"item-9"_s, .lengthM = 1, .heightM = 1});
    elsewhere.photos.append(MeasurePhoto{.attachment = storedPhoto(loaded.id, u"p9"_s)});
    await(repo.save(elsewhere));

    // Starts from the loaded version, so it lacks "item-1" by choice and "item-9" and "p9" because
    // it never saw them.
    MeasureSheet edited = loaded;
    edited.name = u"Neu"_s;
    edited.items.removeFirst();
    // The loaded version tells the two cases apart. "item-1" was loaded and is missing now, so it
    // goes; "item-9" was not loaded, so it stays. The result is "item-2" and "item-9".
    await(repo.saveEdited(edited, loaded));
    // Waits for the new name rather than for a number of values, because the earlier save sends
    // one as well.
    ASSERT_TRUE(testing_support::waitUntil([&] { return all.last()[0].name == u"Neu"_s; }));
    QStringList itemIds;
    for (const MeasureItem& i : all.last()[0].items) itemIds.append(i.id);
    EXPECT_EQ(itemIds, QStringList({u"item-2"_s, u"item-9"_s}));
    ASSERT_EQ(all.last()[0].photos.size(), 1);
    EXPECT_EQ(all.last()[0].photos[0].id(), u"p9"_s);
}

TEST(MeasureProvidersTest, MonthProviderAndAllSheetsShareTheStore) {
    state::ProviderContainer c;
    // Nothing is overridden here, so the demo sheet is expected in the current month and not in
    // the fixed one.
    const QDate now = QDate::currentDate();
    QList<MeasureSheet> month;
    QList<MeasureSheet> all;
    // Loading and error states become an empty list, so a size of 1 below means that real data has
    // arrived. The subscriptions must stay in scope for later values to come in.
    auto s1 = c.listen(
        sheetsForMonthProvider({now.year(), now.month()}),
        [&](const state::AsyncValue<QList<MeasureSheet>>& v) { month = v.valueOr({}); }, true);
    auto s2 = c.listen(
        allSheetsProvider, [&](const state::AsyncValue<QList<MeasureSheet>>& v) { all = v.valueOr({}); }, true);
    ASSERT_TRUE(testing_support::waitUntil([&] { return month.size() == 1 && all.size() == 1; }));
    // Written through the repository of the same container; both lists grow from 1 to 2 only if
    // they watch that one store.
    await(c.read(measuresRepositoryProvider)->save(sheetNamed(u"n"_s, u"Neu"_s, now.year(), now.month())));
    ASSERT_TRUE(testing_support::waitUntil([&] { return month.size() == 2 && all.size() == 2; }));
}

class SupabaseMeasuresTest : public ClientTest {
protected:
    // Method and path in order of arrival. Filters and bodies are left out and are checked on the
    // single requests.
    QStringList trace() const {
        QStringList out;
        for (const auto& r : service.requests()) out.append(QString::fromLatin1(r.method) + " " + r.path);
        return out;
    }
    // Registers a success for the writes a save or delete can send. storedPhotos is what the
    // service claims to hold for the sheet. A test may register a route again afterwards, and the
    // later answer counts.
    void answerWrites(const QJsonArray& storedPhotos = {}) {
        for (const char* table : {"measure_sheets", "measure_items", "measure_photos", "measure_lines"}) {
            service.on("POST", u"/rest/v1/"_s + QString::fromLatin1(table), FakeReply::empty(201));
            // Deletes answer the deleted row when asked for it.
            service.on("DELETE", u"/rest/v1/"_s + QString::fromLatin1(table),
                       FakeReply::json(QJsonArray{QJsonObject{{"id", "deleted"}}}));
        }
        service.on("GET", "/rest/v1/measure_photos", FakeReply::json(storedPhotos));
        // The star stands for the object's path, made of the sheet id and the file name.
        service.on("POST", "/storage/v1/object/measure-photos/*", FakeReply::json(QJsonObject{{"Key", "k"}}));
        service.on("DELETE", "/storage/v1/object/measure-photos", FakeReply::json(QJsonArray{}));
    }
};

TEST_F(SupabaseMeasuresTest, FetchesAMonthInOneRequestOrderedByNameDescending) {
    // The reply puts position 1 before position 0 and "Zeile" before "Anger", so the checks can
    // tell which order is taken over and which is sorted here.
    service.on("GET", "/rest/v1/measure_sheets",
               FakeReply::json(QJsonArray{
                   QJsonObject{{u"id"_s, u"s2"_s}, {u"year"_s, 2026}, {u"month"_s, 12}, {u"name"_s, u"Zeile"_s},
                               {u"measure_items"_s,
                                QJsonArray{QJsonObject{{u"id"_s, u"i2"_s}, {u"position"_s, 1}},
                                           QJsonObject{{u"id"_s, u"i1"_s}, {u"position"_s, 0}}}},
                               {u"measure_photos"_s,
                                QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"storage_path"_s, u"s2/p1.jpg"_s}}}}},
                   QJsonObject{{u"id"_s, u"s1"_s}, {u"year"_s, 2026}, {u"month"_s, 12}, {u"name"_s, u"Anger"_s}},
               }));
    // Signing the photo links fails, but the list must still arrive.
    service.on("POST", "/storage/v1/object/sign/measure-photos", FakeReply::error(500, u"x"_s, u"down"_s));
    SupabaseMeasuresRepository repo(client);
    StreamRecorder<QList<MeasureSheet>> month(repo.watchSheetsForMonth(2026, 12));
    ASSERT_TRUE(month.waitFor(1));
    EXPECT_EQ(names(month.last()), QStringList({u"Zeile"_s, u"Anger"_s})) << "the service's order is kept";
    // Surfaces are put in order by their position: "i1" has 0 and comes before "i2" with 1.
    EXPECT_EQ(month.last()[0].items[0].id, u"i1"_s);
    EXPECT_FALSE(month.last()[0].photos[0].attachment.url.has_value()) << "failed signing leaves no URL";

    // Surfaces, photos and lines are embedded in the select, so one read brings the whole month.
    // The id in the order settles equal names.
    const RecordedRequest read = service.requests("GET", "/rest/v1/measure_sheets").first();
    EXPECT_EQ(read.param(u"select"_s),
              u"id,year,month,name,description,created_by_name,"
              u"measure_items(id,label,length_m,height_m,first_dim,second_dim,position),"
              u"measure_photos(id,storage_path,caption,captured_at,measure_lines(id,x1,y1,x2,y2,label))"_s);
    EXPECT_EQ(read.param(u"order"_s), u"name.desc.nullslast,id.asc"_s);
    EXPECT_EQ(read.param(u"year"_s), u"eq.2026"_s);
    EXPECT_EQ(read.param(u"month"_s), u"eq.12"_s);
    EXPECT_EQ(service.count("POST", "/storage/v1/object/sign/measure-photos"), 1);
}

TEST_F(SupabaseMeasuresTest, AMalformedLineFailsTheList) {
    // The line has an id but no coordinates. One such line turns the whole list into an error
    // instead of a list with a gap.
    service.on("GET", "/rest/v1/measure_sheets",
               FakeReply::json(QJsonArray{QJsonObject{
                   {u"id"_s, u"s1"_s}, {u"year"_s, 2026}, {u"month"_s, 12},
                   {u"measure_photos"_s,
                    QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"storage_path"_s, u"s1/p1.jpg"_s},
                                           {u"measure_lines"_s, QJsonArray{QJsonObject{{u"id"_s, u"l"_s}}}}}}}}}));
    service.on("POST", "/storage/v1/object/sign/measure-photos", FakeReply::json(QJsonArray{}));
    SupabaseMeasuresRepository repo(client);
    StreamRecorder<QList<MeasureSheet>> all(repo.watchAll());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !all.errors.isEmpty(); }));
    EXPECT_TRUE(all.values.isEmpty());
    // Watching all sheets sends no year filter.
    EXPECT_TRUE(service.requests("GET", "/rest/v1/measure_sheets").first().param(u"year"_s).isEmpty());
}

TEST_F(SupabaseMeasuresTest, SaveWritesChildrenBeforeDroppingStaleOnes) {
    // The service holds "p1" and "gone", while the sheet below has "p1" and "p2". The save
    // therefore has to keep one photo, upload one and drop one.
    answerWrites(QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"storage_path"_s, u"s1/p1.jpg"_s}},
                            QJsonObject{{u"id"_s, u"gone"_s}, {u"storage_path"_s, u"s1/gone.jpg"_s}}});
    // Replaces the general answer: the deleted row comes back with its storage path, which names
    // the file to remove.
    service.on("DELETE", "/rest/v1/measure_photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"gone"_s}, {u"storage_path"_s, u"s1/gone.jpg"_s}}}));
    SupabaseMeasuresRepository repo(client);
    MeasureSheet sheet = sheetNamed(u"s1"_s, u"  Hof 3 "_s);
    sheet.authorName = u"Ana"_s;
    sheet.items = {MeasureItem{.id = u"i1"_s, .label = u"Nord"_s, .lengthM = 2, .heightM = 3},
                   MeasureItem{.id = u"i2"_s, .lengthM = 1, .heightM = 1, .firstDimension = MeasureDimension::width}};
    // "p1" is already stored and needs its row written; "p2" has just bytes and needs an upload
    // too.
    sheet.photos = {
        MeasurePhoto{.attachment = storedPhoto(u"s1"_s, u"p1"_s),
                     .lines = {MeasureLine{.id = u"l1"_s, .x1 = 0.1, .y1 = 0.2, .x2 = 0.3, .y2 = 0.4, .label = u"2 m"_s}}},
        MeasurePhoto{.attachment = Attachment{.id = u"p2"_s, .capturedAt = QDateTime(QDate(2026, 12, 2), QTime(8, 0)),
                                              .bytes = QByteArray("jpeg")}},
    };
    const MeasureSheet saved = run(repo.save(sheet));

    // The sheet row comes first, then its children. New surfaces are written before stale ones are
    // deleted, so a failure between the two loses none. The file of "p2" is uploaded before its
    // row is written, so no row names a file that is not there. For "gone" it is the other way
    // round: first the row, then the file. Lines come last, with one delete for each of the two
    // photos.
    EXPECT_EQ(trace(),
              QStringList({u"POST /rest/v1/measure_sheets"_s, u"POST /rest/v1/measure_items"_s,
                           u"DELETE /rest/v1/measure_items"_s, u"GET /rest/v1/measure_photos"_s,
                           u"POST /rest/v1/measure_photos"_s, u"POST /storage/v1/object/measure-photos/s1/p2.jpg"_s,
                           u"POST /rest/v1/measure_photos"_s, u"DELETE /rest/v1/measure_photos"_s,
                           u"DELETE /storage/v1/object/measure-photos"_s, u"POST /rest/v1/measure_lines"_s,
                           u"DELETE /rest/v1/measure_lines"_s, u"DELETE /rest/v1/measure_lines"_s}));
    // The name is trimmed for the service: "  Hof 3 " is sent as "Hof 3".
    EXPECT_EQ(service.requests("POST", "/rest/v1/measure_sheets")[0].json().toObject(),
              (QJsonObject{{u"id"_s, u"s1"_s}, {u"year"_s, 2026}, {u"month"_s, 12}, {u"name"_s, u"Hof 3"_s},
                           {u"description"_s, u""_s}, {u"created_by_name"_s, u"Ana"_s}}));
    const QJsonArray items = service.requests("POST", "/rest/v1/measure_items")[0].json().toArray();
    ASSERT_EQ(items.size(), 2);
    // Positions are the indexes in the list, which is how the order survives being stored as rows.
    EXPECT_EQ(items[0][u"position"_s], 0);
    EXPECT_EQ(items[1][u"position"_s], 1);
    EXPECT_EQ(items[1][u"first_dim"_s], u"width"_s);
    EXPECT_EQ(items[1][u"sheet_id"_s], u"s1"_s);
    const auto staleItems = service.requests("DELETE", "/rest/v1/measure_items")[0];
    EXPECT_EQ(staleItems.param(u"sheet_id"_s), u"eq.s1"_s);
    // Names the surfaces to keep; the filter on the sheet id limits the delete to this sheet's
    // rows.
    EXPECT_EQ(staleItems.param(u"id"_s), u"not.in.(i1,i2)"_s);
    EXPECT_EQ(service.requests("POST", "/rest/v1/measure_photos")[0].json()[u"caption"_s], u"Nord"_s);
    EXPECT_EQ(service.requests("DELETE", "/storage/v1/object/measure-photos")[0].json()[u"prefixes"_s],
              QJsonArray{u"s1/gone.jpg"_s});

    const QJsonArray lines = service.requests("POST", "/rest/v1/measure_lines")[0].json().toArray();
    EXPECT_EQ(lines, (QJsonArray{QJsonObject{{u"id"_s, u"l1"_s}, {u"photo_id"_s, u"p1"_s}, {u"x1"_s, 0.1},
                                             {u"y1"_s, 0.2}, {u"x2"_s, 0.3}, {u"y2"_s, 0.4}, {u"label"_s, u"2 m"_s}}}));
    const auto staleLines = service.requests("DELETE", "/rest/v1/measure_lines");
    EXPECT_EQ(staleLines[0].param(u"photo_id"_s), u"eq.p1"_s);
    EXPECT_EQ(staleLines[0].param(u"id"_s), u"not.in.(l1)"_s);
    EXPECT_EQ(staleLines[1].param(u"photo_id"_s), u"eq.p2"_s);
    // With no line to keep there is no id filter, so the delete covers all lines of "p2".
    EXPECT_TRUE(staleLines[1].param(u"id"_s).isEmpty()) << "a photo without lines keeps none";

    // The returned sheet keeps the name as typed, although the stored one is trimmed. The new
    // photo comes back with its path, so a later save can treat it as uploaded.
    EXPECT_EQ(saved.name, u"  Hof 3 "_s);
    ASSERT_EQ(saved.photos.size(), 2);
    EXPECT_EQ(saved.photos[1].attachment.storagePath, u"s1/p2.jpg"_s);
    EXPECT_EQ(saved.photos[0].lines.size(), 1);
}

TEST_F(SupabaseMeasuresTest, AnEditorsSaveDeletesOnlySurfacesPhotosAndLinesRemovedInIt) {
    answerWrites();
    service.on("DELETE", "/rest/v1/measure_photos",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"gone"_s}, {u"storage_path"_s, u"s1/gone.jpg"_s}}}));
    SupabaseMeasuresRepository repo(client);
    // The version the editor started from. The edited one below drops surface "i1", line "l1" and
    // photo "gone", and adds photo "p3".
    MeasureSheet loaded = sheetNamed(u"s1"_s, u"Hof"_s);
    loaded.items = {MeasureItem{.id = u"i1"_s, .lengthM = 1, .heightM = 1},
                    MeasureItem{.id = u"i2"_s, .lengthM = 2, .heightM = 2}};
    loaded.photos = {MeasurePhoto{.attachment = storedPhoto(u"s1"_s, u"p1"_s),
                                  .lines = {MeasureLine{.id = u"l1"_s}, MeasureLine{.id = u"l2"_s}}},
                     MeasurePhoto{.attachment = storedPhoto(u"s1"_s, u"gone"_s)}};
    MeasureSheet edited = loaded;
    edited.items = {loaded.items[1]};
    edited.photos = {MeasurePhoto{.attachment = storedPhoto(u"s1"_s, u"p1"_s), .lines = {MeasureLine{.id = u"l2"_s}}},
                     MeasurePhoto{.attachment = Attachment{.id = u"p3"_s, .bytes = QByteArray("jpeg")}}};
    run(repo.saveEdited(edited, loaded));

    // No stored photos are read, since comparing the two versions already tells what to delete.
    // "p3" has no lines and "p1" lost one, so a single delete of lines is enough.
    EXPECT_EQ(trace(),
              QStringList({u"POST /rest/v1/measure_sheets"_s, u"POST /rest/v1/measure_items"_s,
                           u"DELETE /rest/v1/measure_items"_s, u"POST /rest/v1/measure_photos"_s,
                           u"POST /storage/v1/object/measure-photos/s1/p3.jpg"_s, u"POST /rest/v1/measure_photos"_s,
                           u"DELETE /rest/v1/measure_photos"_s, u"DELETE /storage/v1/object/measure-photos"_s,
                           u"POST /rest/v1/measure_lines"_s, u"DELETE /rest/v1/measure_lines"_s}));
    const auto items = service.requests("DELETE", "/rest/v1/measure_items")[0];
    EXPECT_EQ(items.param(u"sheet_id"_s), u"eq.s1"_s);
    // Lists the ids to delete, where a plain save lists those to keep. A surface added elsewhere
    // is in neither version and so is not hit.
    EXPECT_EQ(items.param(u"id"_s), u"in.(i1)"_s);
    const auto photos = service.requests("DELETE", "/rest/v1/measure_photos")[0];
    EXPECT_EQ(photos.param(u"sheet_id"_s), u"eq.s1"_s);
    EXPECT_EQ(photos.param(u"id"_s), u"in.(gone)"_s);
    const auto lines = service.requests("DELETE", "/rest/v1/measure_lines")[0];
    EXPECT_EQ(lines.param(u"photo_id"_s), u"eq.p1"_s);
    EXPECT_EQ(lines.param(u"id"_s), u"in.(l1)"_s);
}

TEST_F(SupabaseMeasuresTest, SaveWithOneItemLeftDropsTheOtherAndStopsOnAFailure) {
    answerWrites();
    SupabaseMeasuresRepository repo(client);
    MeasureSheet sheet = sheetNamed(u"s1"_s, u"Hof"_s);
    sheet.items = {MeasureItem{.id = u"i2"_s, .lengthM = 1, .heightM = 1}};
    run(repo.save(sheet));
    EXPECT_EQ(service.requests("DELETE", "/rest/v1/measure_items")[0].param(u"id"_s), u"not.in.(i2)"_s);

    // Forgets the first save, so that the counts below concern the failing one alone.
    service.clearRequests();
    service.on("POST", "/rest/v1/measure_items", FakeReply::error(500, u"XX000"_s, u"boom"_s));
    EXPECT_THROW(run(repo.save(sheet)), backend::ServiceError);
    // Writing the surfaces failed, so the step that deletes the stale ones is not reached.
    EXPECT_EQ(service.count("DELETE", "/rest/v1/measure_items"), 0) << "the old items stay";

    service.clearRequests();
    // A side without a finite value is refused before the first request, so not even the sheet row
    // is written.
    sheet.items = {MeasureItem{.id = u"i2"_s, .heightM = std::numeric_limits<double>::infinity()}};
    EXPECT_THROW(run(repo.save(sheet)), std::invalid_argument);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(SupabaseMeasuresTest, DeleteRemovesTheRowBeforeTheFiles) {
    // The photo paths are read first, so they are at hand once the sheet row is gone.
    answerWrites(QJsonArray{QJsonObject{{u"storage_path"_s, u"s1/p1.jpg"_s}}});
    SupabaseMeasuresRepository repo(client);
    run(repo.remove(u"s1"_s));
    // If removing the files failed after the row was deleted, unused files would remain. In the
    // opposite order a sheet could be left pointing at photos that no longer exist.
    EXPECT_EQ(trace(), QStringList({u"GET /rest/v1/measure_photos"_s, u"DELETE /rest/v1/measure_sheets"_s,
                                    u"DELETE /storage/v1/object/measure-photos"_s}));
    EXPECT_EQ(service.requests("GET", "/rest/v1/measure_photos")[0].param(u"sheet_id"_s), u"eq.s1"_s);
    EXPECT_EQ(service.requests("DELETE", "/rest/v1/measure_sheets")[0].param(u"id"_s), u"eq.s1"_s);

    service.clearRequests();
    // Registers the routes again, now with no stored photos; with no paths to remove, the storage
    // request is left out.
    answerWrites();
    run(repo.remove(u"s2"_s));
    EXPECT_EQ(trace(), QStringList({u"GET /rest/v1/measure_photos"_s, u"DELETE /rest/v1/measure_sheets"_s}));
}
