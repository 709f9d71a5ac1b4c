/*
 * Reads and writes sheets as rows of four tables plus photo files in a storage bucket. Watching
 * runs fetchSheets, which loads the sheets with their children nested and then signs the photo
 * URLs. Both saves go through storeSheet, which works from parent to child, one step after the
 * other: sheet, items, photos, then the lines of each photo. The saves differ in the optional
 * loaded sheet, which decides what stored children are deleted.
 */
#include "features/measures/data/supabase_measures_repository.h"

#include "core/data/edited_children.h"
#include "core/data/storage_sync.h"
#include "core/data/watch_query.h"
#include "log/developer_log.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString sheetsTable = u"measure_sheets"_s;
const QString itemsTable = u"measure_items"_s;
const QString photosTable = u"measure_photos"_s;
const QString linesTable = u"measure_lines"_s;
const QString bucket = u"measure-photos"_s;
const QString logName = u"measures"_s;

// The nested parentheses ask for child rows inside their parent row. The photo paths to sign and
// the sheets themselves are both built from this one result, so a column needed by either has to
// be listed here.
const QString selectColumns =
    u"id,year,month,name,description,created_by_name,"
    u"measure_items(id,label,length_m,height_m,first_dim,second_dim,position),"
    u"measure_photos(id,storage_path,caption,captured_at,measure_lines(id,x1,y1,x2,y2,label))"_s;

// The sheets, optionally of one year and month, with all their children in
// one request, and all photo URLs signed in one more.
QCoro::Task<QList<MeasureSheet>> fetchSheets(std::shared_ptr<backend::SupabaseClient> client,
                                             std::optional<int> year, std::optional<int> month) {
    auto query = client->from(sheetsTable).select(selectColumns);
    if (year) query.eq(u"year"_s, *year);
    if (month) query.eq(u"month"_s, *month);
    query.order(u"name"_s, {.ascending = false, .nullsFirst = false});
    auto request = query.rows();
    const QJsonArray rows = co_await std::move(request);

    auto signing = signedUrls(bucket, client, embeddedStoragePaths(rows, photosTable));
    const auto urls = co_await std::move(signing);

    QList<MeasureSheet> sheets;
    sheets.reserve(rows.size());
    for (const QJsonValue& row : rows) sheets.append(MeasureSheet::fromRow(row.toObject(), urls));
    co_return sheets;
}

// The sheet's row, surfaces, photos and lines. With `loaded` (an editor's
// save) only the children of `loaded` that the sheet no longer lists are
// deleted; without it every stored child not listed goes.
QCoro::Task<MeasureSheet> storeSheet(std::shared_ptr<backend::SupabaseClient> client, MeasureSheet sheet,
                                     std::optional<MeasureSheet> loaded) {
    // Comes before the first request, so a NaN or infinite number leaves the stored sheet
    // untouched.
    sheet.requireFiniteNumbers();
    auto upsertSheet = client->from(sheetsTable).upsert(sheet.toRow()).execute();
    co_await std::move(upsertSheet);

    QJsonArray itemRows;
    // Each item row is given its list index, 0 for the first, so the order on the sheet is stored
    // with it.
    for (qsizetype i = 0; i < sheet.items.size(); ++i) itemRows.append(sheet.items[i].toRow(sheet.id, static_cast<int>(i)));
    // No value and an empty list differ: without a value every stored child not listed goes, with
    // an empty list none does. If the editor loaded items a and b and now lists a and c,
    // removedItems holds b, and an item d added elsewhere stays.
    std::optional<QStringList> removedItems;
    std::optional<QStringList> removedPhotos;
    if (loaded) {
        removedItems = removedChildIds(loaded->items, sheet.items, [](const MeasureItem& i) { return i.id; });
        removedPhotos = removedChildIds(loaded->photos, sheet.photos, [](const MeasurePhoto& p) { return p.id(); });
    }
    auto items = replaceChildRows(client, itemsTable, u"sheet_id"_s, sheet.id, itemRows, removedItems);
    co_await std::move(items);

    QList<Attachment> attachments;
    for (const MeasurePhoto& photo : sheet.photos) attachments.append(photo.attachment);
    auto sync = syncAttachments(bucket, client, u"sheet_id"_s, sheet.id, attachments, photosTable,
                                [](const Attachment& a) { return QJsonObject{{u"caption"_s, a.caption}}; },
                                removedPhotos);
    // Has to finish before any line is written, because line rows refer to their photo's row by
    // its id.
    const QList<Attachment> stored = co_await std::move(sync);

    QList<MeasurePhoto> photos;
    for (const MeasurePhoto& photo : sheet.photos) {
        const auto match = std::find_if(stored.cbegin(), stored.cend(),
                                        [&photo](const Attachment& a) { return a.id == photo.id(); });
        // A photo the sync left out (no file to point at) has no row to hang lines on.
        if (match == stored.cend()) {
            photos.append(photo);
            continue;
        }
        QJsonArray lineRows;
        for (const MeasureLine& line : photo.lines) lineRows.append(line.toRow(photo.id()));
        std::optional<QStringList> removedLines;
        if (loaded) {
            // Lines of a photo this editor did not load were never shown here: none is removed.
            removedLines = QStringList();
            for (const MeasurePhoto& before : loaded->photos)
                if (before.id() == photo.id())
                    removedLines = removedChildIds(before.lines, photo.lines, [](const MeasureLine& l) { return l.id; });
        }
        // Runs for a photo without lines too, since its last line may just have been erased and
        // that row still has to go.
        auto lines = replaceChildRows(client, linesTable, u"photo_id"_s, photo.id(), lineRows, removedLines);
        co_await std::move(lines);
        // The photo keeps its lines and takes over the stored attachment, which brings the storage
        // path the caller is promised.
        photos.append(photo.copyWith(*match));
    }
    sheet.photos = std::move(photos);
    co_return sheet;
}

}  // namespace

SupabaseMeasuresRepository::SupabaseMeasuresRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<MeasureSheet>> SupabaseMeasuresRepository::watch(std::optional<int> year,
                                                                     std::optional<int> month) {
    // The fetch holds the client itself and not this repository, so a running stream does not
    // depend on the repository's lifetime.
    auto client = client_;
    // All four tables are named because a changed item, photo or line leaves the sheet's own row
    // as it was. The query runs as a whole each time, with the same year and month.
    return watchQuery<QList<MeasureSheet>>(
        client, [client, year, month] { return fetchSheets(client, year, month); },
        {sheetsTable, itemsTable, photosTable, linesTable});
}

async::Stream<QList<MeasureSheet>> SupabaseMeasuresRepository::watchSheetsForMonth(int year, int month) {
    return watch(year, month);
}

async::Stream<QList<MeasureSheet>> SupabaseMeasuresRepository::watchAll() { return watch(std::nullopt, std::nullopt); }

QCoro::Task<MeasureSheet> SupabaseMeasuresRepository::save(MeasureSheet sheet) {
    return storeSheet(client_, std::move(sheet), std::nullopt);
}

QCoro::Task<MeasureSheet> SupabaseMeasuresRepository::saveEdited(MeasureSheet sheet, MeasureSheet loaded) {
    return storeSheet(client_, std::move(sheet), std::move(loaded));
}

// The photo rows hold the paths and vanish with the sheet, so once it is deleted there would be
// nothing left to tell which files belong to it.
QCoro::Task<void> SupabaseMeasuresRepository::remove(QString id) {
    // Paths first, then the sheet (items, photos and lines go with it), then the files.
    return deleteRowWithPhotos(client_,
                               {.table = sheetsTable,
                                .photosTable = photosTable,
                                .linkColumn = u"sheet_id"_s,
                                .bucket = bucket,
                                .logName = logName},
                               std::move(id));
}
