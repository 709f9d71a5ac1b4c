/*
 * Reads and writes sites as rows of a Supabase table; its only state is the client it shares with
 * others, and each stream is a query on that client.
 */
#pragma once

#include "backend/supabase_client.h"
#include "features/sites/data/sites_repository.h"

#include <memory>

// The sites of the hosted backend (table `sites`).
class SupabaseSitesRepository final : public SitesRepository {
public:
    explicit SupabaseSitesRepository(std::shared_ptr<backend::SupabaseClient> client);

    async::Stream<QList<Site>> watchAll() override;
    async::Stream<std::optional<Site>> watchSite(QString id) override;
    QCoro::Task<std::optional<Site>> findByName(QString name, int month, int year) override;
    QCoro::Task<Site> save(Site site) override;
    QCoro::Task<void> remove(QString id) override;
    // Empty because the class holds nothing but its share of the client.
    void dispose() override {}

private:
    std::shared_ptr<backend::SupabaseClient> client_;
};
