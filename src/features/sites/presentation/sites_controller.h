#pragma once

#include "core/utils/guarded_controller.h"
#include "features/sites/domain/site.h"

// The user's actions on sites: save (rename) and delete.
class SitesController : public GuardedController {
public:
    // A retry's loading state still carries the previous failure.
    SitesController() : GuardedController(Loading::keepsError) {}

    // Saves the site through the current sites store; true when it worked.
    // A name another site of the month has is refused (SiteNameTakenError).
    QCoro::Task<bool> save(Site site);
    // Removes the site's rows with their photos, then the site; stops at the
    // first failure. True when it worked.
    QCoro::Task<bool> remove(QString siteId);
};

extern const state::NotifierProvider<SitesController> sitesControllerProvider;
