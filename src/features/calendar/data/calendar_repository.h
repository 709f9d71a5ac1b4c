#pragma once

#include "async/stream.h"
#include "features/calendar/domain/appointment.h"

#include <QCoro/QCoroTask>
#include <QList>

// The firm's calendar appointments.
class CalendarRepository {
public:
    virtual ~CalendarRepository() = default;

    // All appointments of the firm, again after every change.
    virtual async::Stream<QList<Appointment>> watchAll() = 0;
    // Inserts or replaces by id; yields the appointment it was given.
    virtual QCoro::Task<Appointment> save(Appointment appointment) = 0;
    virtual QCoro::Task<void> remove(QString id) = 0;
    virtual void dispose() = 0;
};
