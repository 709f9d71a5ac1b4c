/*
 * Wires the calendar data together: the backend choice yields a repository, its stream yields the
 * full list, and the two families derive month counts and day lists from that one list without
 * queries of their own.
 */
#include "features/calendar/data/providers.h"

#include "features/calendar/data/local_calendar_repository.h"
#include "features/calendar/data/supabase_calendar_repository.h"

const state::Provider<std::shared_ptr<CalendarRepository>> calendarRepositoryProvider =
    state::provider<std::shared_ptr<CalendarRepository>>(
        "calendarRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<CalendarRepository> {
            std::shared_ptr<CalendarRepository> repo;
            // Both the backend and, when hosted, the client are watched, so a change to either
            // builds a new repository.
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseCalendarRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalCalendarRepository>();
            // The callback shares ownership, so the repository still exists when it is disposed.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

const state::StreamProvider<QList<Appointment>> appointmentsProvider =
    state::streamProvider<QList<Appointment>>(
        "appointmentsProvider", [](state::Ref& ref) { return ref.watch(calendarRepositoryProvider)->watchAll(); },
        state::keepAlive);

// The key is (year, month), so (2024, 5) means May 2024. Until the stream has a value, the empty
// fallback gives an empty map.
const state::ProviderFamily<QMap<int, int>, std::pair<int, int>> appointmentCountsProvider =
    state::providerFamily<QMap<int, int>, std::pair<int, int>>(
        "appointmentCountsProvider", [](state::Ref& ref, const std::pair<int, int>& yearMonth) {
            return appointmentCounts(ref.watch(appointmentsProvider).valueOr({}), yearMonth.first, yearMonth.second);
        });

const state::ProviderFamily<QList<Appointment>, QDate> appointmentsOnProvider =
    state::providerFamily<QList<Appointment>, QDate>(
        "appointmentsOnProvider", [](state::Ref& ref, const QDate& day) {
            // Here too a list that has not arrived looks the same as a day without appointments.
            return appointmentsOn(ref.watch(appointmentsProvider).valueOr({}), day);
        });
