/*
 * Keeps appointments in an in-memory table that starts with two demo entries. Reads are a watch on
 * that table, and save and remove change it directly, so both coroutines finish without awaiting
 * anything.
 */
#include "features/calendar/data/local_calendar_repository.h"

#include "core/data/deletes.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The static is set on the first call, so later stores in the same run seed the same day even
// after midnight.
const QDateTime& referenceNow() {
    static const QDateTime now = QDateTime::currentDateTime();
    return now;
}

}  // namespace

QList<Appointment> LocalCalendarRepository::demoAppointments(QDate today) {
    // Seed data: the titles stay as they are in every language.
    return {
        Appointment{.id = u"appointment-1"_s, .day = today, .timeOfDay = u"08:00"_s,
                    .title = u"Baustelle Prishtinë — Material liefern"_s},
        Appointment{.id = u"appointment-2"_s, .day = today, .timeOfDay = u"14:30"_s,
                    .title = u"Kunde Venmoor — Besichtigung"_s},
    };
}

// Local time decides the day: 23:30 UTC is already tomorrow in a UTC+2 zone.
LocalCalendarRepository::LocalCalendarRepository(std::optional<QDateTime> now)
    : table_(demoAppointments((now ? *now : referenceNow()).toLocalTime().date())) {}

async::Stream<QList<Appointment>> LocalCalendarRepository::watchAll() { return table_.watch(); }

QCoro::Task<Appointment> LocalCalendarRepository::save(Appointment appointment) {
    const QString id = appointment.id;
    table_.upsert([&id](const Appointment& a) { return a.id == id; }, appointment);
    co_return appointment;
}

QCoro::Task<void> LocalCalendarRepository::remove(QString id) {
    requireDeleted(table_.remove([&id](const Appointment& a) { return a.id == id; }));
    co_return;
}

void LocalCalendarRepository::dispose() { table_.dispose(); }
