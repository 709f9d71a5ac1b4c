#pragma once

#include "core/data/in_memory_table.h"
#include "features/entries/data/entries_repository.h"

#include <QDate>

// The rows of the in-memory backend, seeded with two demo rows dated
// relative to `today` (by default the current date when the store is made).
class LocalEntriesRepository final : public EntriesRepository {
public:
    explicit LocalEntriesRepository(std::optional<QDate> today = std::nullopt);

    async::Stream<QList<WorkEntry>> watchEntriesForSite(QString siteId) override;
    async::Stream<QList<WorkEntry>> watchAll() override;
    QCoro::Task<WorkEntry> save(WorkEntry row, bool notify = false) override;
    QCoro::Task<WorkEntry> saveEdited(WorkEntry row, WorkEntry loaded) override;
    QCoro::Task<void> remove(QString id) override;
    QCoro::Task<void> deleteForSite(QString siteId) override;
    void dispose() override;

    static QList<WorkEntry> demoEntries(QDate today);

private:
    InMemoryTable<WorkEntry> table_;
};
