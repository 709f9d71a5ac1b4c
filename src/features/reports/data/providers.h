#pragma once

#include "core/data/backend.h"
#include "features/reports/data/report_schedule_repository.h"
#include "state/providers.h"

#include <memory>

// The report-schedule store of the current backend choice.
extern const state::Provider<std::shared_ptr<ReportScheduleRepository>> reportScheduleRepositoryProvider;
