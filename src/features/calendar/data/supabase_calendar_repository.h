/*
 * Declares the calendar store that forwards its work to a shared backend client and keeps no
 * appointments itself.
 */
#pragma once

#include "backend/supabase_client.h"
#include "features/calendar/data/calendar_repository.h"

#include <memory>

// The appointments of the hosted backend (table `appointments`).
class SupabaseCalendarRepository final : public CalendarRepository {
public:
    explicit SupabaseCalendarRepository(std::shared_ptr<backend::SupabaseClient> client);

    async::Stream<QList<Appointment>> watchAll() override;
    QCoro::Task<Appointment> save(Appointment appointment) override;
    QCoro::Task<void> remove(QString id) override;
    // Nothing to release: the client is shared, and this class does not shut it down.
    void dispose() override {}

private:
    std::shared_ptr<backend::SupabaseClient> client_;
};
