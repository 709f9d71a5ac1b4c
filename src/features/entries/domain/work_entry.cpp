/*
 * Turns site-log rows and their shifts into JSON for the store and back, and computes their hours
 * and their copies. Reading goes from the outside in: an entry row brings its embedded shift and
 * photo rows, the shifts are ordered by their stored position, and each photo is joined to its
 * signed URL by storage path. Writing is split: the entry's row leaves out shifts and photos, and
 * a shift's row gets its entry id and position from the caller. Nothing here changes the value it
 * is called on.
 */
#include "features/entries/domain/work_entry.h"

#include "core/data/row_fields.h"
#include "core/utils/new_id.h"

#include <QJsonArray>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int minutesPerDay = 1440;
}

// ----------------------------------------------------------------- shift

WorkerShift WorkerShift::copyWith(const Patch& patch) const {
    // An empty optional keeps the field, while a set one is taken even when it holds 0 or an empty
    // string, so a note can be cleared this way.
    WorkerShift copy = *this;
    if (patch.id) copy.id = *patch.id;
    if (patch.workerName) copy.workerName = *patch.workerName;
    if (patch.startMinutes) copy.startMinutes = *patch.startMinutes;
    if (patch.endMinutes) copy.endMinutes = *patch.endMinutes;
    if (patch.breakMinutes) copy.breakMinutes = *patch.breakMinutes;
    if (patch.note) copy.note = *patch.note;
    return copy;
}

int WorkerShift::workedMinutes() const {
    // Times carry no date, so an end that is not later than the start falls on the next day. 22:00
    // to 06:00 gives 360 + 1440 - 1320 = 480 minutes, and a 30-minute break leaves 450.
    const int span = endMinutes > startMinutes ? endMinutes - startMinutes
                                               : endMinutes + minutesPerDay - startMinutes;
    // A break longer than the span counts as no work; a negative result would lower the entry's
    // total.
    return std::max(0, span - breakMinutes);
}

WorkerShift WorkerShift::fromRow(const QJsonObject& row) {
    return WorkerShift{
        .id = rows::requireString(row, "id"_L1),
        .workerName = rows::requireString(row, "worker_name"_L1),
        .employeeId = rows::optNullableString(row, "employee_id"_L1),
        .startMinutes = rows::requireInt(row, "start_minutes"_L1),
        .endMinutes = rows::requireInt(row, "end_minutes"_L1),
        .breakMinutes = rows::requireInt(row, "break_minutes"_L1),
        .note = rows::optString(row, "note"_L1),
    };
}

QJsonObject WorkerShift::toRow(const QString& entryId, int position) const {
    return QJsonObject{
        {u"id"_s, id},
        {u"entry_id"_s, entryId},
        {u"employee_id"_s, rows::nullable(employeeId)},
        {u"worker_name"_s, workerName.trimmed()},
        {u"start_minutes"_s, startMinutes},
        {u"end_minutes"_s, endMinutes},
        {u"break_minutes"_s, breakMinutes},
        {u"note"_s, note},
        {u"position"_s, position},
    };
}

// ----------------------------------------------------------------- entry

WorkEntry WorkEntry::copyWith(const Patch& patch) const {
    // Because an empty optional means "keep", a patch can replace the update time but cannot take
    // it away.
    WorkEntry copy = *this;
    if (patch.siteId) copy.siteId = *patch.siteId;
    if (patch.date) copy.date = *patch.date;
    if (patch.shifts) copy.shifts = *patch.shifts;
    if (patch.photos) copy.photos = *patch.photos;
    if (patch.description) copy.description = *patch.description;
    if (patch.customValues) copy.customValues = *patch.customValues;
    if (patch.updatedAt) copy.updatedAt = *patch.updatedAt;
    return copy;
}

int WorkEntry::totalMinutes() const {
    int total = 0;
    for (const WorkerShift& shift : shifts) total += shift.workedMinutes();
    return total;
}

WorkEntry WorkEntry::duplicateFor(const QDateTime& date, const QString& author) const {
    // The day is taken after the change to local time: 23:30 UTC on the 1st is already the 2nd for
    // a user two hours ahead.
    return duplicateFor(date.toLocalTime().date(), author);
}

WorkEntry WorkEntry::duplicateFor(QDate date, const QString& author) const {
    // The new id matters: SupabaseEntriesRepository::store updates by id before it inserts, so a
    // copy with the old id would overwrite its source.
    WorkEntry copy{
        .id = newId(),
        .siteId = siteId,
        .date = date,
        .description = description,
        .customValues = customValues,
        .createdByName = author,
    };
    copy.customValues.detach();  // its own map, whatever the source does later
    copy.shifts.reserve(shifts.size());
    for (const WorkerShift& shift : shifts) {
        // Copying the whole shift first carries over the person, the employee id, the times and
        // the break; only the id and the note are then replaced.
        WorkerShift s = shift;
        s.id = newId();
        s.note.clear();
        copy.shifts.append(std::move(s));
    }
    return copy;
}

Attachment entryPhotoFromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls) {
    const QString path = rows::requireString(row, "storage_path"_L1);
    Attachment photo{
        .id = rows::requireString(row, "id"_L1),
        .capturedAt = rows::parseTimestamp(row.value("captured_at"_L1)).value_or(QDateTime::currentDateTime()),
        .storagePath = path,
    };
    // A path without a signed URL is no error: the photo is still listed, just without a URL from
    // the map.
    if (const auto it = photoUrls.constFind(path); it != photoUrls.cend()) photo.url = *it;
    return photo;
}

WorkEntry WorkEntry::fromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls) {
    WorkEntry entry{
        .id = rows::requireString(row, "id"_L1),
        .siteId = rows::requireString(row, "site_id"_L1),
        .date = rows::requireDate(row, "work_date"_L1),
        .description = rows::optString(row, "description"_L1),
        .createdByName = rows::optString(row, "created_by_name"_L1),
        .updatedAt = rows::parseTimestamp(row.value("updated_at"_L1)),
    };

    const QJsonArray shiftRows = row.value("entry_shifts"_L1).toArray();
    if (!shiftRows.isEmpty()) {
        // WorkerShift has no position field, so each shift is paired with its position until the
        // list is sorted; after that, the list order alone carries it.
        QList<std::pair<int, WorkerShift>> positioned;
        positioned.reserve(shiftRows.size());
        for (const QJsonValue& v : shiftRows) {
            const QJsonObject shiftRow = v.toObject();
            positioned.append({rows::requireInt(shiftRow, "position"_L1), WorkerShift::fromRow(shiftRow)});
        }
        // Stable, so shifts that share a position keep the order in which the row listed them.
        std::stable_sort(positioned.begin(), positioned.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        entry.shifts.reserve(positioned.size());
        for (auto& [position, shift] : positioned) entry.shifts.append(std::move(shift));
    }

    const QJsonArray photoRows = row.value("entry_photos"_L1).toArray();
    entry.photos.reserve(photoRows.size());
    for (const QJsonValue& v : photoRows) entry.photos.append(entryPhotoFromRow(v.toObject(), photoUrls));

    // A missing or non-object column reads as an empty object and leaves the map empty.
    const QJsonObject values = row.value("custom_values"_L1).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) entry.customValues.insert(it.key(), rows::textForm(it.value()));
    return entry;
}

// The store builds both its update and its insert from this row and removes the id and author
// columns by name before the update, so a renamed key must be changed there too.
QJsonObject WorkEntry::toRow(const std::optional<QString>& createdBy) const {
    QJsonObject values;
    for (auto it = customValues.cbegin(); it != customValues.cend(); ++it) values.insert(it.key(), it.value());
    return QJsonObject{
        {u"id"_s, id},
        {u"site_id"_s, siteId},
        {u"work_date"_s, rows::dateText(date)},
        {u"description"_s, description},
        {u"custom_values"_s, values},
        {u"created_by"_s, rows::nullable(createdBy)},
        {u"created_by_name"_s, createdByName},
    };
}
