#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

namespace backend {
class SupabaseClient;
}

// A delete that removed nothing: the record was gone already, or the service
// does not let this account delete it. Deletes fail with it instead of
// passing as done.
class NotDeletedError : public std::runtime_error {
public:
    NotDeletedError() : std::runtime_error("nothing was deleted: the record is gone or may not be deleted") {}
};

// Deletes the row of `table` with this id and asks for it back: the service
// answers a delete that matched no row (gone, or not this account's to
// delete) with success and no row, which fails here with NotDeletedError.
QCoro::Task<void> deleteById(std::shared_ptr<backend::SupabaseClient> client, QString table, QString id);

// For the in-memory stores: `removed` rows were removed; none fails with NotDeletedError.
inline void requireDeleted(qsizetype removed) {
    if (removed == 0) throw NotDeletedError();
}
