#pragma once

#include "core/data/in_memory_table.h"
#include "features/sites/data/sites_repository.h"

#include <QDate>

// The sites of the in-memory backend, seeded with two demo sites of the
// current month.
class LocalSitesRepository final : public SitesRepository {
public:
    // Ids of the demo sites; the demo rows of the entries store point at them.
    static const QString firstDemoSiteId;
    static const QString secondDemoSiteId;

    // The demo sites belong to the month of `today`; by default that of a
    // reference date taken once per run, when the first store is made.
    explicit LocalSitesRepository(std::optional<QDate> today = std::nullopt);

    async::Stream<QList<Site>> watchAll() override;
    async::Stream<std::optional<Site>> watchSite(QString id) override;
    QCoro::Task<std::optional<Site>> findByName(QString name, int month, int year) override;
    QCoro::Task<Site> save(Site site) override;
    QCoro::Task<void> remove(QString id) override;
    void dispose() override;

    static QList<Site> demoSites(QDate today);

private:
    InMemoryTable<Site> table_;
};
