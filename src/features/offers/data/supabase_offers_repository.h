#pragma once

#include "backend/supabase_client.h"
#include "features/offers/data/offers_repository.h"

#include <memory>
#include <optional>

// The quotes of the hosted backend: tables `offers`, `offer_positions` and
// `offer_photos`, and the photo files in the bucket "offer-photos".
class SupabaseOffersRepository final : public OffersRepository {
public:
    explicit SupabaseOffersRepository(std::shared_ptr<backend::SupabaseClient> client);

    // Newest date first, quotes without a date last.
    async::Stream<QList<Offer>> watchAll() override;
    async::Stream<QList<Offer>> watchOffersForMonth(int year, int month) override;
    QCoro::Task<Offer> save(Offer offer) override;
    QCoro::Task<Offer> saveEdited(Offer offer, Offer loaded) override;
    QCoro::Task<void> remove(QString id) override;
    void dispose() override {}

private:
    async::Stream<QList<Offer>> watch(std::optional<int> year, std::optional<int> month);

    std::shared_ptr<backend::SupabaseClient> client_;
};
