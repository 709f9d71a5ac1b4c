#pragma once

#include "core/utils/guarded_controller.h"
#include "features/entries/domain/work_entry.h"

#include <optional>

// The site log's row actions: delete, and duplicate onto another day.
class EntriesController : public GuardedController {
public:
    // A retry's loading state still carries the previous failure.
    EntriesController() : GuardedController(Loading::keepsError) {}

    // Removes the row and its stored photos; true when it worked.
    QCoro::Task<bool> remove(QString id);
    // Stores a copy of the row on `date` (without a protocol mail) and yields
    // the copy as built, or none when saving it failed.
    QCoro::Task<std::optional<WorkEntry>> duplicate(WorkEntry row, QDate date);

private:
    QString author();
};

extern const state::NotifierProvider<EntriesController> entriesControllerProvider;
