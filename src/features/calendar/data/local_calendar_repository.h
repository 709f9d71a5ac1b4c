#pragma once

#include "core/data/in_memory_table.h"
#include "features/calendar/data/calendar_repository.h"

#include <QDateTime>

// The appointments of the in-memory backend, seeded with two demo
// appointments on the day of `now` (by default a time stamp taken once per
// run, the first time a store needs it).
class LocalCalendarRepository final : public CalendarRepository {
public:
    explicit LocalCalendarRepository(std::optional<QDateTime> now = std::nullopt);

    async::Stream<QList<Appointment>> watchAll() override;
    QCoro::Task<Appointment> save(Appointment appointment) override;
    QCoro::Task<void> remove(QString id) override;
    void dispose() override;

    static QList<Appointment> demoAppointments(QDate today);

private:
    InMemoryTable<Appointment> table_;
};
