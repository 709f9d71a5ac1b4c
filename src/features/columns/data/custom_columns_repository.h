#pragma once

#include "async/stream.h"
#include "features/columns/domain/custom_column.h"

#include <QCoro/QCoroTask>
#include <QList>

// The firm's extra columns of the site log, in their order.
class CustomColumnsRepository {
public:
    virtual ~CustomColumnsRepository() = default;

    // All columns by sortIndex ascending; a new list after every change.
    virtual async::Stream<QList<CustomColumn>> watchColumns() = 0;
    // The same list, read once.
    virtual QCoro::Task<QList<CustomColumn>> fetchColumns() = 0;
    // Creates the column or replaces the stored one of the same id.
    virtual QCoro::Task<void> save(CustomColumn column) = 0;
    // The same for every column of the list.
    virtual QCoro::Task<void> saveAll(QList<CustomColumn> columns) = 0;
    // Removes the column; the values stored under its id in rows stay.
    virtual QCoro::Task<void> remove(QString id) = 0;
    virtual void dispose() = 0;
};

// The columns in display order: by sortIndex ascending, ties in list order.
QList<CustomColumn> sortedBySortIndex(QList<CustomColumn> columns);
