#pragma once

#include "core/data/backend.h"
#include "features/reports/data/report_schedule_repository.h"
#include "state/providers.h"

#include <memory>

// The report-schedule store of the current backend choice.
inline const auto reportScheduleRepositoryProvider = state::provider<std::shared_ptr<ReportScheduleRepository>>(
    "reportScheduleRepositoryProvider", [](state::Ref& ref) -> std::shared_ptr<ReportScheduleRepository> {
        if (isHosted(ref.watch(backendProvider)))
            return std::make_shared<SupabaseReportScheduleRepository>(ref.watch(supabaseClientProvider));
        return std::make_shared<LocalReportScheduleRepository>();
    });
