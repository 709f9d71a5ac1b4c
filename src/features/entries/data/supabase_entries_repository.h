#pragma once

#include "backend/supabase_client.h"
#include "features/entries/data/entries_repository.h"

#include <memory>
#include <optional>

// The rows of the hosted backend: tables `entries`, `entry_shifts` and
// `entry_photos`, and the photo files in the bucket "entry-photos".
class SupabaseEntriesRepository final : public EntriesRepository {
public:
    explicit SupabaseEntriesRepository(std::shared_ptr<backend::SupabaseClient> client);

    async::Stream<QList<WorkEntry>> watchEntriesForSite(QString siteId) override;
    async::Stream<QList<WorkEntry>> watchAll() override;
    QCoro::Task<WorkEntry> save(WorkEntry row, bool notify = false) override;
    QCoro::Task<WorkEntry> saveEdited(WorkEntry row, WorkEntry loaded) override;
    QCoro::Task<void> remove(QString id) override;
    QCoro::Task<void> deleteForSite(QString siteId) override;
    void dispose() override {}

private:
    // A save; with `loaded` (an editor's) only the shifts and photos of
    // `loaded` that the row no longer lists are deleted.
    QCoro::Task<WorkEntry> store(WorkEntry row, bool notify, std::optional<WorkEntry> loaded);

    std::shared_ptr<backend::SupabaseClient> client_;
};
