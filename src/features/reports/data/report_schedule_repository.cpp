/*
 * Loads and saves the firm's report schedule. The hosted load runs three requests in order: the
 * company id, a probe for the weekly columns, then the row itself, because reading the row needs
 * the results of the first two. The caller hands the id and the probe's answer back to save(),
 * which does not look them up again.
 */
#include "features/reports/data/report_schedule_repository.h"

#include "backend/errors.h"
#include "backend/query_builder.h"
#include "backend/supabase_client.h"

#include <QJsonObject>

#include <stdexcept>

using namespace Qt::StringLiterals;

QCoro::Task<LoadedReportSchedule> SupabaseReportScheduleRepository::load() {
    // The coroutine keeps its own share of the client, so the requests can finish even if the
    // repository goes away during a wait.
    auto client = client_;
    LoadedReportSchedule loaded;
    const QJsonObject company = co_await client->from(u"companies"_s).select(u"id"_s).single();
    const QJsonValue id = company.value("id"_L1);
    if (!id.isString() || id.toString().isEmpty()) throw std::invalid_argument("companies.id is not text");
    loaded.companyId = id.toString();

    // Servers set up before the weekly mail lack its columns. Only the
    // service's "unknown column" answer says so; any other failure fails
    // the load.
    try {
        // Only success or failure of this request matters; its rows are dropped.
        auto probe = client->from(u"report_schedules"_s).select(u"weekly_enabled"_s).limit(1).rows();
        co_await std::move(probe);
        loaded.weeklySupported = true;
    } catch (const backend::ServiceError& e) {
        if (e.code() != u"42703"_s && e.code() != u"PGRST204"_s) throw;
        loaded.weeklySupported = false;
    }

    const auto row = co_await client->from(u"report_schedules"_s)
                         .select(u"*"_s)
                         .eq(u"company_id"_s, loaded.companyId)
                         .maybeSingle();
    // Without a stored row the schedule stays empty, and the caller keeps its own starting values.
    if (row) loaded.schedule = ReportSchedule::fromRow(*row, loaded.weeklySupported);
    co_return loaded;
}

QCoro::Task<void> SupabaseReportScheduleRepository::save(QString companyId, ReportSchedule schedule,
                                                         bool weeklySupported, QString language) {
    auto client = client_;
    QJsonObject row{
        {u"company_id"_s, companyId},
        {u"enabled"_s, schedule.enabled},
        {u"send_day"_s, schedule.sendDay},
        {u"send_hour"_s, schedule.sendHour},
        {u"recipient"_s, schedule.recipient.trimmed()},
        {u"language"_s, language},
    };
    // A server without these columns must not be sent their names, so the keys are left out
    // altogether.
    if (weeklySupported) {
        row.insert(u"weekly_enabled"_s, schedule.weeklyEnabled);
        row.insert(u"weekly_day"_s, schedule.weeklyDay);
        row.insert(u"to_foremen"_s, schedule.toForemen);
    }
    co_await client->from(u"report_schedules"_s).upsert(row).execute();
}

// The default result has no row and no weekly support.
QCoro::Task<LoadedReportSchedule> LocalReportScheduleRepository::load() { co_return LoadedReportSchedule{}; }

QCoro::Task<void> LocalReportScheduleRepository::save(QString, ReportSchedule, bool, QString) { co_return; }
