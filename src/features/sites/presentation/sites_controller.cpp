/*
 * Saves and removes sites through the repositories, with each operation run as one coroutine
 * inside guard, whose bool goes back to the caller unchanged. The steps are awaited one after
 * another, so an exception in one skips those after it.
 */
#include "features/sites/presentation/sites_controller.h"

#include "features/entries/data/providers.h"
#include "features/sites/data/providers.h"
#include "features/sites/data/site_names.h"

// Tasks are made in statements of their own and then awaited: temporaries
// inside a co_await expression are not safe with every compiler.

QCoro::Task<bool> SitesController::save(Site site) {
    // The check yields no value, so only an exception from it keeps the site from being saved.
    auto task = guard([this, site]() -> QCoro::Task<void> {
        auto sites = ref().read(sitesRepositoryProvider);
        auto check = requireFreeSiteName(sites, site);
        co_await std::move(check);
        auto save = sites->save(site);
        co_await std::move(save);
    });
    co_return co_await std::move(task);
}

// Entries go before their site: if deleting them throws, the site is still there.
QCoro::Task<bool> SitesController::remove(QString siteId) {
    auto task = guard([this, siteId]() -> QCoro::Task<void> {
        auto entries = ref().read(entriesRepositoryProvider);
        auto sites = ref().read(sitesRepositoryProvider);
        auto removeRows = entries->deleteForSite(siteId);
        co_await std::move(removeRows);
        auto removeSite = sites->remove(siteId);
        co_await std::move(removeSite);
    });
    co_return co_await std::move(task);
}

const state::NotifierProvider<SitesController> sitesControllerProvider =
    state::notifierProvider<SitesController>("sitesControllerProvider");
