/*
 * Holds the quotes in one in-memory table and serves both watch methods from that table's stream,
 * so a write reaches open views through the table and not by a call from here. The month view is
 * the same stream with each list filtered and sorted. Both saves check the amounts, then upsert by
 * id; the edited save first merges in children added since the editor loaded its copy. The
 * coroutines never suspend, so each finishes its work within the call.
 */
#include "features/offers/data/local_offers_repository.h"

#include "core/data/deletes.h"
#include "core/data/edited_children.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The static is set on the first call and then kept: a run started on 31 May still seeds May for a
// store made on 1 June.
QDate referenceDate() {
    static const QDate date = QDate::currentDate();
    return date;
}

}  // namespace

// Year, month and date all come from `today`, so the quote shows in that month's view; day 4
// exists in every month. The price matches the positions: 240 × 15 = 3600, plus 1 × 1250 with the
// default quantity, is 4850.
QList<Offer> LocalOffersRepository::demoOffers(QDate today) {
    return {
        Offer{
            .id = u"offer-1"_s,
            .year = today.year(),
            .month = today.month(),
            .date = QDate(today.year(), today.month(), 4),
            .title = u"Wohnhaus Venmoor"_s,
            .price = 4850,
            .positions =
                {
                    OfferPosition{.id = u"pos-1"_s,
                                  .title = u"Fassade"_s,
                                  .description = u"Grundierung und zwei Anstriche, 240 m²"_s,
                                  .quantity = 240,
                                  .unit = u"m²"_s,
                                  .unitPrice = 15},
                    OfferPosition{.id = u"pos-2"_s,
                                  .title = u"Fenster"_s,
                                  .description = u"14 Stück, abkleben und lackieren"_s,
                                  .unit = u"pauschal"_s,
                                  .unitPrice = 1250},
                },
            .authorName = u"Admin"_s,
        },
    };
}

LocalOffersRepository::LocalOffersRepository(std::optional<QDate> today)
    : table_(demoOffers(today.value_or(referenceDate()))) {}

async::Stream<QList<Offer>> LocalOffersRepository::watchAll() { return table_.watch(); }

async::Stream<QList<Offer>> LocalOffersRepository::watchOffersForMonth(int year, int month) {
    // Year and month are captured by value because the mapping runs long after this call returns.
    // The filter uses the month a quote is filed under, so one filed in March but dated 2 April
    // stays in March.
    return table_.watch().map([year, month](const QList<Offer>& offers) {
        QList<Offer> result;
        for (const Offer& offer : offers)
            if (offer.year == year && offer.month == month) result.append(offer);
        // Stable, so quotes of the same day keep their storage order.
        std::stable_sort(result.begin(), result.end(), [](const Offer& a, const Offer& b) { return a.date > b.date; });
        return result;
    });
}

QCoro::Task<Offer> LocalOffersRepository::save(Offer offer) {
    // A throw here leaves the table untouched and reaches the caller when the task is awaited.
    offer.requireFiniteAmounts();
    const QString id = offer.id;
    table_.upsert([&id](const Offer& o) { return o.id == id; }, offer);
    co_return offer;
}

QCoro::Task<Offer> LocalOffersRepository::saveEdited(Offer offer, Offer loaded) {
    offer.requireFiniteAmounts();
    const QString id = offer.id;
    const auto byId = [&id](const Offer& o) { return o.id == id; };
    Offer toStore = offer;
    // With A and B loaded, A and C edited, and A, B and D stored, the result holds A, C and D: B
    // was removed by the editor, D was added elsewhere. If the quote is no longer stored there is
    // nothing to merge, and the upsert inserts it as edited.
    if (const std::optional<Offer> stored = table_.find(byId)) {
        toStore.positions = withChildrenAddedElsewhere(offer.positions, loaded.positions, stored->positions,
                                                       [](const OfferPosition& p) { return p.id; });
        toStore.photos = withChildrenAddedElsewhere(offer.photos, loaded.photos, stored->photos,
                                                    [](const Attachment& a) { return a.id; });
    }
    table_.upsert(byId, toStore);
    // The caller gets the quote as edited; children merged in from the table arrive through the
    // streams.
    co_return offer;
}

QCoro::Task<void> LocalOffersRepository::remove(QString id) {
    requireDeleted(table_.remove([&id](const Offer& o) { return o.id == id; }));
    co_return;
}

void LocalOffersRepository::dispose() { table_.dispose(); }
