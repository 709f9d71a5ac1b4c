#pragma once

#include "core/data/in_memory_table.h"
#include "features/offers/data/offers_repository.h"

#include <QDate>

// The quotes of the in-memory backend, seeded with one demo quote.
class LocalOffersRepository final : public OffersRepository {
public:
    // The demo quote belongs to the month of `today`; by default that of a
    // reference date taken once per run, when the first store is made.
    explicit LocalOffersRepository(std::optional<QDate> today = std::nullopt);

    // In storage order: the seed first, new quotes appended, a replaced one in its place.
    async::Stream<QList<Offer>> watchAll() override;
    // Newest date first.
    async::Stream<QList<Offer>> watchOffersForMonth(int year, int month) override;
    // Photos keep their bytes and get no storage path.
    QCoro::Task<Offer> save(Offer offer) override;
    QCoro::Task<Offer> saveEdited(Offer offer, Offer loaded) override;
    QCoro::Task<void> remove(QString id) override;
    void dispose() override;

    static QList<Offer> demoOffers(QDate today);

private:
    InMemoryTable<Offer> table_;
};
