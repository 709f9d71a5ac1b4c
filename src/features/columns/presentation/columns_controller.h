#pragma once

#include "core/utils/guarded_controller.h"
#include "features/columns/domain/custom_column.h"

// The user's actions on custom columns. Each reads the store at the moment
// it runs and yields true when no error occurred.
class ColumnsController : public GuardedController {
public:
    // A retry's loading state still carries the previous failure.
    ColumnsController() : GuardedController(Loading::keepsError) {}

    // Adds a column with the trimmed label at the end of the current list.
    QCoro::Task<bool> add(QString label, CustomColumnType type);
    QCoro::Task<bool> save(CustomColumn column);
    QCoro::Task<bool> remove(QString columnId);
    // Moves the column `delta` places (-1 up, +1 down) and numbers all
    // columns 0, 1, 2 ... in one write. A column that is gone or a target
    // outside the list saves nothing.
    QCoro::Task<bool> move(CustomColumn column, int delta);
};

extern const state::NotifierProvider<ColumnsController> columnsControllerProvider;
