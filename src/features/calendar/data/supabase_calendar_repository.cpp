/*
 * Reads and writes appointments through the hosted backend's client. Watching reruns one query
 * that joins site and customer names, while saving and removing send single requests and leave the
 * refresh to the watch.
 */
#include "features/calendar/data/supabase_calendar_repository.h"

#include "core/data/deletes.h"
#include "core/data/watch_query.h"

using namespace Qt::Literals::StringLiterals;

// Requests are made in statements of their own and then awaited:
// temporaries inside a co_await expression are not safe with every compiler.

namespace {

const QString appointmentsTable = u"appointments"_s;

// Takes the client by value so that the coroutine keeps it alive across the await. Rows come
// latest day first, and one malformed row fails the whole fetch.
QCoro::Task<QList<Appointment>> fetchAll(std::shared_ptr<backend::SupabaseClient> client) {
    auto request = client->from(appointmentsTable)
                       .select(u"id,day,time_of_day,title,note,site_id,customer_id,sites(name),customers(display_name)"_s)
                       .order(u"day"_s, {.ascending = false, .nullsFirst = false})
                       .rows();
    const QJsonArray rows = co_await std::move(request);
    QList<Appointment> appointments;
    appointments.reserve(rows.size());
    for (const QJsonValue& row : rows) appointments.append(Appointment::fromRow(row.toObject()));
    co_return appointments;
}

}  // namespace

SupabaseCalendarRepository::SupabaseCalendarRepository(std::shared_ptr<backend::SupabaseClient> client)
    : client_(std::move(client)) {}

async::Stream<QList<Appointment>> SupabaseCalendarRepository::watchAll() {
    // The query captures this copy instead of the repository, so it does not depend on the
    // repository's lifetime.
    auto client = client_;
    // Sites and customers are listed too because their names are part of each result.
    return watchQuery<QList<Appointment>>(client, [client] { return fetchAll(client); },
                                          {appointmentsTable, u"sites"_s, u"customers"_s});
}

QCoro::Task<Appointment> SupabaseCalendarRepository::save(Appointment appointment) {
    auto request = client_->from(appointmentsTable).upsert(appointment.toRow()).execute();
    co_await std::move(request);
    // Yields the caller's value, so its texts are untrimmed although toRow() stored them trimmed.
    co_return appointment;
}

QCoro::Task<void> SupabaseCalendarRepository::remove(QString id) {
    return deleteById(client_, appointmentsTable, std::move(id));
}
