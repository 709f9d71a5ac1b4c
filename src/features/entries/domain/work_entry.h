#pragma once

#include "core/data/attachment.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// One person's time on a site-log row's day.
struct WorkerShift {
    QString id;
    QString workerName;
    std::optional<QString> employeeId;
    int startMinutes = 0;  // minutes since midnight
    int endMinutes = 0;    // minutes since midnight; at or before the start means past midnight
    int breakMinutes = 0;
    QString note;

    struct Patch {
        std::optional<QString> id;
        std::optional<QString> workerName;
        std::optional<int> startMinutes;
        std::optional<int> endMinutes;
        std::optional<int> breakMinutes;
        std::optional<QString> note;
    };
    // The employee id is never changed by a copy.
    WorkerShift copyWith(const Patch& patch) const;

    // The span from start to end (across midnight when the end is not after
    // the start, so equal times are a full day) less the break, never below 0.
    int workedMinutes() const;

    // Reads an embedded `entry_shifts` row (its `position` is read by the
    // caller for sorting).
    static WorkerShift fromRow(const QJsonObject& row);
    // The stored row of the shift at `position` of row `entryId`.
    QJsonObject toRow(const QString& entryId, int position) const;
};

// One row of a site's log: the work done on one day. Rows have identity but
// no value equality.
struct WorkEntry {
    QString id;
    QString siteId;  // "" until the editor has resolved the row's site
    QDate date;
    QList<WorkerShift> shifts;  // in position order
    QList<Attachment> photos;
    QString description;
    QMap<QString, QString> customValues;  // custom column id -> value
    QString createdByName;
    std::optional<QDateTime> updatedAt;  // set by the store on save

    struct Patch {
        std::optional<QString> siteId;
        std::optional<QDate> date;
        std::optional<QList<WorkerShift>> shifts;
        std::optional<QList<Attachment>> photos;
        std::optional<QString> description;
        std::optional<QMap<QString, QString>> customValues;
        std::optional<QDateTime> updatedAt;
    };
    // The id and the author are never changed by a copy.
    WorkEntry copyWith(const Patch& patch) const;

    // The worked minutes of all shifts.
    int totalMinutes() const;

    // A copy of this row on `date`'s calendar day, with a new id, new shift
    // ids, cleared shift notes, no photos, its own copy of the custom values,
    // the given author and no update time.
    WorkEntry duplicateFor(const QDateTime& date, const QString& author) const;
    WorkEntry duplicateFor(QDate date, const QString& author) const;

    // Reads an `entries` row with embedded `entry_shifts` and `entry_photos`.
    // `photoUrls` maps storage paths to signed URLs. Throws
    // rows::RowFormatError when a required column is missing or malformed.
    static WorkEntry fromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls = {});
    // The stored `entries` row (shifts and photos are written separately).
    QJsonObject toRow(const std::optional<QString>& createdBy) const;
};

// Reads an embedded `entry_photos` row as an attachment: the URL is looked up
// by storage path; an unreadable capture time becomes the current time.
Attachment entryPhotoFromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls);
