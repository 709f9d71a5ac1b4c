/*
 * Keeps the sheets in one in-memory table that serves all reads and writes. The watching methods
 * take their lists from the table's stream, so views need no call of their own after a save. Both
 * saves check the numbers before they touch the table, and saveEdited also merges in what was
 * added since the editor loaded its sheet.
 */
#include "features/measures/data/local_measures_repository.h"

#include "core/data/deletes.h"
#include "core/data/edited_children.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The date is fixed by the first call and stays the same after midnight. value_or evaluates its
// argument, so a store given its own date makes that call too.
QDate referenceDate() {
    static const QDate date = QDate::currentDate();
    return date;
}

}  // namespace

QList<MeasureSheet> LocalMeasuresRepository::demoSheets(QDate today) {
    return {
        MeasureSheet{
            .id = u"sheet-1"_s,
            .year = today.year(),
            .month = today.month(),
            .name = u"Lindenstraße 8, Stuttgart"_s,
            .description = u"Aussenfassade Nord und Ost"_s,
            .items =
                {
                    MeasureItem{.id = u"item-1"_s, .label = u"Nordwand"_s, .lengthM = 12.5, .heightM = 8.0},
                    MeasureItem{.id = u"item-2"_s, .label = u"Ostwand"_s, .lengthM = 9.0, .heightM = 8.0},
                },
            .authorName = u"Admin"_s,
        },
    };
}

LocalMeasuresRepository::LocalMeasuresRepository(std::optional<QDate> today)
    : table_(demoSheets(today.value_or(referenceDate()))) {}

async::Stream<QList<MeasureSheet>> LocalMeasuresRepository::watchSheetsForMonth(int year, int month) {
    return table_.watch().map([year, month](const QList<MeasureSheet>& sheets) {
        QList<MeasureSheet> result;
        for (const MeasureSheet& sheet : sheets)
            if (sheet.year == year && sheet.month == month) result.append(sheet);
        // Names that are equal in lower case keep their table order. "Ärmel" comes after "Zaun",
        // as ä is a higher code unit than z.
        std::stable_sort(result.begin(), result.end(), [](const MeasureSheet& a, const MeasureSheet& b) {
            return a.name.toLower() < b.name.toLower();
        });
        return result;
    });
}

async::Stream<QList<MeasureSheet>> LocalMeasuresRepository::watchAll() { return table_.watch(); }

QCoro::Task<MeasureSheet> LocalMeasuresRepository::save(MeasureSheet sheet) {
    sheet.requireFiniteNumbers();
    const QString id = sheet.id;
    table_.upsert([&id](const MeasureSheet& s) { return s.id == id; }, sheet);
    co_return sheet;
}

QCoro::Task<MeasureSheet> LocalMeasuresRepository::saveEdited(MeasureSheet sheet, MeasureSheet loaded) {
    sheet.requireFiniteNumbers();
    const QString id = sheet.id;
    const auto byId = [&id](const MeasureSheet& s) { return s.id == id; };
    MeasureSheet toStore = sheet;
    // If the editor loaded items 1 and 2 and now lists 1 and 3, while the table holds 1, 2 and 4,
    // the result is 1, 3 and 4. A sheet not in the table is stored as given.
    if (const std::optional<MeasureSheet> stored = table_.find(byId)) {
        toStore.items = withChildrenAddedElsewhere(sheet.items, loaded.items, stored->items,
                                                   [](const MeasureItem& i) { return i.id; });
        toStore.photos = withChildrenAddedElsewhere(sheet.photos, loaded.photos, stored->photos,
                                                    [](const MeasurePhoto& p) { return p.id(); });
    }
    table_.upsert(byId, toStore);
    // Yields the editor's own version; children merged in from elsewhere show up through the watch
    // streams.
    co_return sheet;
}

QCoro::Task<void> LocalMeasuresRepository::remove(QString id) {
    requireDeleted(table_.remove([&id](const MeasureSheet& s) { return s.id == id; }));
    co_return;
}

void LocalMeasuresRepository::dispose() { table_.dispose(); }
