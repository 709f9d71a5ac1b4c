#pragma once

#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/preferences/shared_preferences.h"
#include "core/theme/app_theme.h"
#include "features/auth/data/providers.h"
#include "features/entries/data/local_entries_repository.h"
#include "features/entries/data/providers.h"
#include "features/sites/data/local_sites_repository.h"
#include "features/sites/data/providers.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace site_screens {

using namespace Qt::StringLiterals;

inline AppUser userWithRole(UserRole role) {
    AppUser user;
    user.id = u"u1"_s;
    user.fullName = u"Jorin Test"_s;
    user.role = role;
    return user;
}

// A container over the in-memory site and entry stores (with today's demo
// rows), a signed-in user of the test's choice, and a router of empty pages
// whose location the test reads back.
class SiteScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        // The file lies in the temporary directory, so each test starts with empty preferences and
        // leaves nothing in the user's settings.
        prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        router::RouterConfig config;
        for (const auto& [name, path] :
             {std::pair{u"home"_s, u"/"_s}, {u"planMonths"_s, u"/plan"_s}, {u"entryNew"_s, u"/plan/row"_s},
              {u"site"_s, u"/plan/site/:siteId"_s}, {u"entryNewOnSite"_s, u"/plan/site/:siteId/row"_s},
              {u"entryEdit"_s, u"/plan/site/:siteId/row/:entryId"_s}})
            config.routes.append({.path = path, .name = name, .screen = [](const router::RouteMatch&) {
                                      return new QWidget();
                                  }});
        // Not the home route: a test that has not navigated yet reads /plan from location().
        config.initialLocation = u"/plan"_s;
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
    }

    // A test that never called show has no window, hence the check. The snack bars are hidden
    // while their window still exists, and the last drain runs what the teardown itself queued, so
    // it does not spill into the next test.
    void TearDown() override {
        if (window) {
            ui::hideSnackBars(window.get());
            window.reset();
        }
        container.reset();
        testing_support::drainEvents();
    }

    // Extra overrides come first, so a test can replace a list provider.
    void makeContainer(std::optional<AppUser> user, QList<state::Override> extra = {}) {
        // The store pointers are read here, once: setting sitesStore or entriesStore after this
        // call changes nothing. The casts give both arms of each choice the same pointer type.
        extra.append({sharedPreferencesProvider.overrideWithValue(prefs), currentUserProvider.overrideWithValue(user),
                      sitesRepositoryProvider.overrideWithValue(
                          sitesStore ? sitesStore : std::static_pointer_cast<SitesRepository>(sites)),
                      entriesRepositoryProvider.overrideWithValue(
                          entriesStore ? entriesStore : std::static_pointer_cast<EntriesRepository>(entries)),
                      goRouterProvider.overrideWithValue(router)});
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{.overrides = extra});
    }

    // The layout makes the window the widget's parent, so the returned pointer is valid until the
    // next show or TearDown. Events are drained so that the first layout and paint are done when
    // the test looks.
    template <typename W>
    W* show(W* widget, int width = 1280, int height = 860) {
        window.reset(new QWidget);
        window->resize(width, height);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        window->show();
        testing_support::drainEvents();
        return widget;
    }

    // Needs makeContainer first, because the container is dereferenced unchecked. It waits for the
    // change to finish and then drains events, so queued updates have run on return.
    void setLanguage(QLocale::Language language) {
        auto task = container->read(localeControllerProvider.notifier()).set(QLocale(language));
        testing_support::await(std::move(task));
        testing_support::drainEvents();
    }

    QString location() const { return router->current().location(); }

    // Declared before prefs and therefore destroyed after it: QSettings may still write its file
    // when it goes.
    QTemporaryDir dir;
    std::shared_ptr<QSettings> prefs;
    std::shared_ptr<LocalSitesRepository> sites = std::make_shared<LocalSitesRepository>();
    std::shared_ptr<LocalEntriesRepository> entries = std::make_shared<LocalEntriesRepository>();
    // Stores that stand in for the in-memory ones when set (failing stores).
    std::shared_ptr<SitesRepository> sitesStore;
    std::shared_ptr<EntriesRepository> entriesStore;
    std::shared_ptr<router::Router> router;
    // Declared after router, so the view is destroyed before this fixture lets go of the router.
    std::unique_ptr<QWidget> routerView;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;
};

inline WorkerShift shift(const QString& id, const QString& name, int start, int end, int pause = 0) {
    return WorkerShift{.id = id, .workerName = name, .startMinutes = start, .endMinutes = end, .breakMinutes = pause};
}

}  // namespace site_screens
