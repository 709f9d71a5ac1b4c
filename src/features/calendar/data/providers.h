#pragma once

#include "core/data/backend.h"
#include "features/calendar/data/calendar_repository.h"
#include "features/calendar/data/local_calendar_repository.h"
#include "features/calendar/data/supabase_calendar_repository.h"
#include "state/providers.h"

#include <QMap>

#include <memory>
#include <utility>

// The calendar store of the chosen backend; disposed with the provider.
inline const auto calendarRepositoryProvider = state::provider<std::shared_ptr<CalendarRepository>>(
    "calendarRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<CalendarRepository> {
        std::shared_ptr<CalendarRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseCalendarRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalCalendarRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

// Every appointment of the firm, live.
inline const auto appointmentsProvider = state::streamProvider<QList<Appointment>>(
    "appointmentsProvider", [](state::Ref& ref) { return ref.watch(calendarRepositoryProvider)->watchAll(); },
    state::keepAlive);

// Day of month -> number of appointments, for the days of (year, month) that have any.
QMap<int, int> appointmentCounts(const QList<Appointment>& appointments, int year, int month);
// The appointments of one day: by time, those without time last.
QList<Appointment> appointmentsOn(const QList<Appointment>& appointments, QDate day);

inline const auto appointmentCountsProvider = state::providerFamily<QMap<int, int>, std::pair<int, int>>(
    "appointmentCountsProvider", [](state::Ref& ref, const std::pair<int, int>& yearMonth) {
        return appointmentCounts(ref.watch(appointmentsProvider).valueOr({}), yearMonth.first, yearMonth.second);
    });

inline const auto appointmentsOnProvider = state::providerFamily<QList<Appointment>, QDate>(
    "appointmentsOnProvider", [](state::Ref& ref, const QDate& day) {
        return appointmentsOn(ref.watch(appointmentsProvider).valueOr({}), day);
    });
