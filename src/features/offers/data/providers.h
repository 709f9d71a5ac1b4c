#pragma once

#include "core/data/backend.h"
#include "core/utils/document_number.h"
#include "features/offers/data/local_offers_repository.h"
#include "features/offers/data/offers_repository.h"
#include "features/offers/data/supabase_offers_repository.h"
#include "state/providers.h"

#include <QHashFunctions>

#include <memory>
#include <utility>

// The quotes store of the chosen backend; disposed with the provider.
inline const auto offersRepositoryProvider = state::provider<std::shared_ptr<OffersRepository>>(
    "offersRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<OffersRepository> {
        std::shared_ptr<OffersRepository> repo;
        if (isHosted(ref.watch(backendProvider)))
            repo = std::make_shared<SupabaseOffersRepository>(ref.watch(supabaseClientProvider));
        else
            repo = std::make_shared<LocalOffersRepository>();
        ref.onDispose([repo] { repo->dispose(); });
        return repo;
    },
    state::keepAlive);

// Every quote of the firm in view, live.
inline const auto allOffersProvider = state::streamProvider<QList<Offer>>(
    "allOffersProvider", [](state::Ref& ref) { return ref.watch(offersRepositoryProvider)->watchAll(); });

// The quotes filed under one (year, month), live.
inline const auto offersForMonthProvider = state::streamProviderFamily<QList<Offer>, std::pair<int, int>>(
    "offersForMonthProvider", [](state::Ref& ref, const std::pair<int, int>& yearMonth) {
        return ref.watch(offersRepositoryProvider)->watchOffersForMonth(yearMonth.first, yearMonth.second);
    });

// The next free quote number of a year ("AN-2025-011"), from the latest
// quote list (empty while loading or failed).
inline const auto nextOfferNumberProvider =
    state::providerFamily<QString, int>("nextOfferNumberProvider", [](state::Ref& ref, const int& year) {
        QStringList numbers;
        for (const Offer& offer : ref.watch(allOffersProvider).valueOr({})) numbers.append(offer.number);
        return nextDocumentNumber(numbers, QStringLiteral("AN-"), year);
    });
