#pragma once

#include "features/reports/domain/report_schedule.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace backend {
class SupabaseClient;
}

// What the report-schedule card reads before it shows its form.
struct LoadedReportSchedule {
    QString companyId;
    // Whether the server keeps the weekly columns.
    bool weeklySupported = false;
    // The stored row; none when the firm has not saved a schedule yet.
    std::optional<ReportSchedule> schedule;
};

// Reads and writes the firm's row of `report_schedules`.
class ReportScheduleRepository {
public:
    virtual ~ReportScheduleRepository() = default;
    virtual QCoro::Task<LoadedReportSchedule> load() = 0;
    // Stores the schedule for the firm; the weekly columns only when the
    // server keeps them. `language` is the mails' language code.
    virtual QCoro::Task<void> save(QString companyId, ReportSchedule schedule, bool weeklySupported,
                                   QString language) = 0;
};

// The hosted table. The firm id comes from the one `companies` row the
// signed-in account sees; the weekly columns are probed on every load.
class SupabaseReportScheduleRepository final : public ReportScheduleRepository {
public:
    explicit SupabaseReportScheduleRepository(std::shared_ptr<backend::SupabaseClient> client)
        : client_(std::move(client)) {}
    QCoro::Task<LoadedReportSchedule> load() override;
    QCoro::Task<void> save(QString companyId, ReportSchedule schedule, bool weeklySupported,
                           QString language) override;

private:
    std::shared_ptr<backend::SupabaseClient> client_;
};

// The demo backend keeps no schedule: nothing is read and a save stores
// nothing (the mails are only ever sent by the hosted service).
class LocalReportScheduleRepository final : public ReportScheduleRepository {
public:
    QCoro::Task<LoadedReportSchedule> load() override;
    QCoro::Task<void> save(QString companyId, ReportSchedule schedule, bool weeklySupported,
                           QString language) override;
};
