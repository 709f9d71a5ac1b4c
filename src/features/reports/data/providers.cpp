/*
 * Picks the schedule store for the current backend: the Supabase one when it is hosted, otherwise
 * the local one; the Supabase client is asked for only in the hosted case.
 */
#include "features/reports/data/providers.h"

const state::Provider<std::shared_ptr<ReportScheduleRepository>> reportScheduleRepositoryProvider =
    state::provider<std::shared_ptr<ReportScheduleRepository>>(
        "reportScheduleRepositoryProvider", [](state::Ref& ref) -> std::shared_ptr<ReportScheduleRepository> {
            if (isHosted(ref.watch(backendProvider)))
                return std::make_shared<SupabaseReportScheduleRepository>(ref.watch(supabaseClientProvider));
            return std::make_shared<LocalReportScheduleRepository>();
        });
