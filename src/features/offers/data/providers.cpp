/*
 * Connects the quotes store to the app's state: one kept-alive provider chooses the store by
 * backend, and the lists and the next number are derived from it. Each step uses watch, so a
 * change of backend rebuilds the store, then the streams, then the number.
 */
#include "features/offers/data/providers.h"

#include "features/offers/data/local_offers_repository.h"
#include "features/offers/data/supabase_offers_repository.h"

const state::Provider<std::shared_ptr<OffersRepository>> offersRepositoryProvider =
    state::provider<std::shared_ptr<OffersRepository>>(
        "offersRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<OffersRepository> {
            std::shared_ptr<OffersRepository> repo;
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseOffersRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalOffersRepository>();
            // The callback shares ownership, so the store still exists when it is disposed.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

const state::StreamProvider<QList<Offer>> allOffersProvider =
    state::streamProvider<QList<Offer>>(
        "allOffersProvider", [](state::Ref& ref) { return ref.watch(offersRepositoryProvider)->watchAll(); });

const state::StreamProviderFamily<QList<Offer>, std::pair<int, int>> offersForMonthProvider =
    state::streamProviderFamily<QList<Offer>, std::pair<int, int>>(
        "offersForMonthProvider", [](state::Ref& ref, const std::pair<int, int>& yearMonth) {
            // First is the year, second the month; both are ints, so a swap would compile and
            // match nothing.
            return ref.watch(offersRepositoryProvider)->watchOffersForMonth(yearMonth.first, yearMonth.second);
        });

const state::ProviderFamily<QString, int> nextOfferNumberProvider =
    state::providerFamily<QString, int>("nextOfferNumberProvider", [](state::Ref& ref, const int& year) {
            QStringList numbers;
            // Takes the numbers of all quotes, not of one month, and runs again with each new
            // list.
            for (const Offer& offer : ref.watch(allOffersProvider).valueOr({})) numbers.append(offer.number);
            return nextDocumentNumber(numbers, QStringLiteral("AN-"), year);
        });
