#pragma once

#include "async/stream.h"
#include "features/offers/domain/offer.h"

#include <QCoro/QCoroTask>
#include <QList>

// The firm's quotes with their positions and photos.
class OffersRepository {
public:
    virtual ~OffersRepository() = default;

    // Every quote: the current list, then a new list after every change.
    virtual async::Stream<QList<Offer>> watchAll() = 0;
    // The quotes filed under that year and month, likewise.
    virtual async::Stream<QList<Offer>> watchOffersForMonth(int year, int month) = 0;
    // Inserts the quote or replaces the one with its id, with its positions
    // and photos; yields it with its photos' storage paths. Throws
    // std::invalid_argument, before storing anything, when an amount is NaN
    // or infinite.
    virtual QCoro::Task<Offer> save(Offer offer) = 0;
    // Stores what an editor changed of the stored quote it loaded (`loaded`):
    // the quote's row and the positions and photos it lists; of the stored
    // positions and photos only those of `loaded` it no longer lists are
    // deleted, so ones added elsewhere meanwhile stay. Yields like save().
    virtual QCoro::Task<Offer> saveEdited(Offer offer, Offer loaded) = 0;
    // Removes the quote, its positions, photos and photo files.
    virtual QCoro::Task<void> remove(QString id) = 0;
    virtual void dispose() = 0;
};
