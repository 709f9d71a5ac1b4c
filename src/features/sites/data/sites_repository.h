#pragma once

#include "async/stream.h"
#include "features/sites/domain/site.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

// The building sites, each of one month.
class SitesRepository {
public:
    virtual ~SitesRepository() = default;

    // All sites the user may see: the current list, then a new list after every change.
    virtual async::Stream<QList<Site>> watchAll() = 0;
    // The site with that id, or none; sent again after every change.
    virtual async::Stream<std::optional<Site>> watchSite(QString id) = 0;
    // The site of that year and month whose name equals `name`, ignoring case
    // and surrounding white space; of several such sites the oldest.
    virtual QCoro::Task<std::optional<Site>> findByName(QString name, int month, int year) = 0;
    // Creates the site or replaces the stored one of the same id; yields it as
    // stored. Its author is written only when it is created.
    virtual QCoro::Task<Site> save(Site site) = 0;
    // Removes the site; its rows are left alone (see SitesController::remove).
    virtual QCoro::Task<void> remove(QString id) = 0;
    virtual void dispose() = 0;
};
