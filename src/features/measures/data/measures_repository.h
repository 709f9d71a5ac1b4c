#pragma once

#include "async/stream.h"
#include "features/measures/domain/measure_sheet.h"

#include <QCoro/QCoroTask>
#include <QList>

// The firm's measurement sheets with their items, photos and lines.
class MeasuresRepository {
public:
    virtual ~MeasuresRepository() = default;

    // The sheets of one year and month: a first list, then one after every change.
    virtual async::Stream<QList<MeasureSheet>> watchSheetsForMonth(int year, int month) = 0;
    // Every sheet, likewise.
    virtual async::Stream<QList<MeasureSheet>> watchAll() = 0;
    // Creates the sheet or replaces the one with its id, with its items,
    // photos and lines; yields it with its photos' storage paths. Throws
    // std::invalid_argument, before storing anything, when a side or a line
    // point is NaN or infinite.
    virtual QCoro::Task<MeasureSheet> save(MeasureSheet sheet) = 0;
    // Stores what an editor changed of the stored sheet it loaded (`loaded`):
    // the sheet's row and the surfaces, photos and lines it lists; of the
    // stored ones only those of `loaded` it no longer lists are deleted, so
    // ones added elsewhere meanwhile stay. Yields and throws like save().
    virtual QCoro::Task<MeasureSheet> saveEdited(MeasureSheet sheet, MeasureSheet loaded) = 0;
    // Removes the sheet with its items, photos, lines and photo files.
    virtual QCoro::Task<void> remove(QString id) = 0;
    virtual void dispose() = 0;
};
