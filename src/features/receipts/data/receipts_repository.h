#pragma once

#include "async/stream.h"
#include "features/receipts/domain/receipt.h"

#include <QCoro/QCoroTask>
#include <QList>

// The firm's receipts with their photos.
class ReceiptsRepository {
public:
    virtual ~ReceiptsRepository() = default;

    // Every receipt: the current list, then a new list after every change.
    virtual async::Stream<QList<Receipt>> watchAll() = 0;
    // Inserts the receipt or replaces the one with its id, with its photos;
    // yields it with its photos' storage paths. Throws std::invalid_argument,
    // before storing anything, when an amount is NaN or infinite.
    virtual QCoro::Task<Receipt> save(Receipt receipt) = 0;
    // Stores what an editor changed of the stored receipt it loaded
    // (`loaded`): the receipt's row and the photos it lists; of the stored
    // photos only those of `loaded` it no longer lists are deleted, so
    // photos added elsewhere meanwhile stay. Yields like save().
    virtual QCoro::Task<Receipt> saveEdited(Receipt receipt, Receipt loaded) = 0;
    // Removes the receipt and its photo files.
    virtual QCoro::Task<void> remove(QString id) = 0;
    virtual void dispose() = 0;
};
