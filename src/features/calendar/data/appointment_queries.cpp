/*
 * Derives a month's counts and a day's sorted list from the full appointment list, without
 * changing it.
 */
#include "features/calendar/data/providers.h"

#include <algorithm>

QMap<int, int> appointmentCounts(const QList<Appointment>& appointments, int year, int month) {
    // Two appointments on the 3rd give {3: 2}; days without any get no key.
    QMap<int, int> counts;
    for (const Appointment& a : appointments)
        if (a.day.year() == year && a.day.month() == month) counts[a.day.day()] += 1;
    return counts;
}

QList<Appointment> appointmentsOn(const QList<Appointment>& appointments, QDate day) {
    QList<Appointment> onDay;
    for (const Appointment& a : appointments)
        if (a.day == day) onDay.append(a);
    // Text order of "HH:MM" is time order; appointments without time come last.
    std::stable_sort(onDay.begin(), onDay.end(), [](const Appointment& a, const Appointment& b) {
        // Two untimed entries compare as equal and keep their input order: "", "14:30", "08:00"
        // becomes "08:00", "14:30", "".
        if (a.timeOfDay.isEmpty() || b.timeOfDay.isEmpty()) return !a.timeOfDay.isEmpty() && b.timeOfDay.isEmpty();
        return a.timeOfDay < b.timeOfDay;
    });
    return onDay;
}
