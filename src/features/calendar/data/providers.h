#pragma once

#include "core/data/backend.h"
#include "features/calendar/data/calendar_repository.h"
#include "state/providers.h"

#include <QMap>

#include <memory>
#include <utility>

// The calendar store of the chosen backend; disposed with the provider.
extern const state::Provider<std::shared_ptr<CalendarRepository>> calendarRepositoryProvider;

// Every appointment of the firm, live.
extern const state::StreamProvider<QList<Appointment>> appointmentsProvider;

// Day of month -> number of appointments, for the days of (year, month) that have any.
QMap<int, int> appointmentCounts(const QList<Appointment>& appointments, int year, int month);
// The appointments of one day: by time, those without time last.
QList<Appointment> appointmentsOn(const QList<Appointment>& appointments, QDate day);

extern const state::ProviderFamily<QMap<int, int>, std::pair<int, int>> appointmentCountsProvider;

extern const state::ProviderFamily<QList<Appointment>, QDate> appointmentsOnProvider;
