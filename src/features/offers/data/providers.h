#pragma once

#include "core/data/backend.h"
#include "core/utils/document_number.h"
#include "features/offers/data/offers_repository.h"
#include "state/providers.h"

#include <QHashFunctions>

#include <memory>
#include <utility>

// The quotes store of the chosen backend; disposed with the provider.
extern const state::Provider<std::shared_ptr<OffersRepository>> offersRepositoryProvider;

// Every quote of the firm in view, live.
extern const state::StreamProvider<QList<Offer>> allOffersProvider;

// The quotes filed under one (year, month), live.
extern const state::StreamProviderFamily<QList<Offer>, std::pair<int, int>> offersForMonthProvider;

// The next free quote number of a year ("AN-2025-011"), from the latest
// quote list (empty while loading or failed).
extern const state::ProviderFamily<QString, int> nextOfferNumberProvider;
