/*
 * Builds the surroundings an entry editor needs in a test: in-memory stores, a provider container
 * that serves them, and a router whose location can be read back. Two of the stores are wrapped,
 * so that writes are noted or made to fail on their way in; reads pass straight through. SetUp
 * makes the preferences and the router, then the test calls makeContainer with its user, and only
 * after that can editors be opened or sites loaded. The test and the container share the same
 * store objects, so a test can read what the editor wrote or change a row behind its back.
 */
#pragma once

#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/preferences/shared_preferences.h"
#include "core/theme/app_theme.h"
#include "features/auth/data/providers.h"
#include "features/columns/data/local_custom_columns_repository.h"
#include "features/columns/data/providers.h"
#include "features/employees/data/local_employees_repository.h"
#include "features/employees/data/providers.h"
#include "features/entries/data/local_entries_repository.h"
#include "features/entries/data/photo_service_provider.h"
#include "features/entries/data/providers.h"
#include "features/entries/presentation/entry_editor.h"
#include "features/sites/data/local_sites_repository.h"
#include "features/sites/data/providers.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "support/stream_recorder.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>
#include <vector>
#include <stdexcept>

namespace entry_editor_tests {

using namespace Qt::StringLiterals;

// The id is fixed, so users made here differ in name and role but count as the same person.
inline AppUser userWithRole(UserRole role, const QString& name = u"Jorin Test"_s) {
    AppUser user;
    user.id = u"u1"_s;
    user.fullName = name;
    user.role = role;
    return user;
}

// The in-memory entries store, recording the new-row flag of every save and
// failing the next `failSaves` saves.
class RecordingEntries final : public EntriesRepository {
public:
    explicit RecordingEntries(std::shared_ptr<EntriesRepository> inner) : inner_(std::move(inner)) {}

    // One flag per save that got past the failure check, in call order. It is added before the
    // inner store runs, so it tells what was asked for. A test that writes through this store
    // itself has to clear the list before it checks the editor's saves.
    QList<bool> notifies;
    // Counts down over save and saveEdited together: with 1, the next of either throws and the one
    // after goes through.
    int failSaves = 0;
    int delayMs = 0;  // a save takes this long

    async::Stream<QList<WorkEntry>> watchEntriesForSite(QString siteId) override {
        return inner_->watchEntriesForSite(siteId);
    }
    async::Stream<QList<WorkEntry>> watchAll() override { return inner_->watchAll(); }
    QCoro::Task<WorkEntry> save(WorkEntry row, bool notify = false) override {
        // The wait comes before the failure check, so a save that is going to fail also stays
        // pending for delayMs and the busy state can be seen. The row is a by-value parameter
        // because the coroutine may still be suspended here when the caller's own row is gone.
        if (delayMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        // A failing save leaves no flag and no row behind. The exception is kept in the task and
        // comes out where the caller awaits it.
        if (failSaves > 0) {
            --failSaves;
            throw std::runtime_error("the store is down");
        }
        notifies.append(notify);
        auto task = inner_->save(row, notify);
        const WorkEntry saved = co_await std::move(task);
        co_return saved;
    }
    // Takes the same path as save and draws on the same failure count, but hands `loaded` on as
    // well, so the inner store gets both versions of the row.
    QCoro::Task<WorkEntry> saveEdited(WorkEntry row, WorkEntry loaded) override {
        if (delayMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        if (failSaves > 0) {
            --failSaves;
            throw std::runtime_error("the store is down");
        }
        notifies.append(false);  // an edit never asks for the new-row mail
        auto task = inner_->saveEdited(row, loaded);
        const WorkEntry saved = co_await std::move(task);
        co_return saved;
    }
    // Removals are neither delayed, failed nor recorded.
    QCoro::Task<void> remove(QString id) override { return inner_->remove(id); }
    QCoro::Task<void> deleteForSite(QString siteId) override { return inner_->deleteForSite(siteId); }
    void dispose() override { inner_->dispose(); }

private:
    std::shared_ptr<EntriesRepository> inner_;
};

// The in-memory employees store, recording every list of names to register
// and failing the next `failNames` registrations.
class RecordingEmployees final : public EmployeesRepository {
public:
    // Public, so a test can reach the in-memory store without going through the recording.
    std::shared_ptr<LocalEmployeesRepository> inner = std::make_shared<LocalEmployeesRepository>();
    // One list per call that was passed on. A registration that was made to fail is missing here,
    // because the throw comes first.
    QList<QStringList> ensured;
    int failNames = 0;

    async::Stream<QList<Employee>> watchEmployees() override { return inner->watchEmployees(); }
    QCoro::Task<void> save(Employee employee) override { return inner->save(employee); }
    QCoro::Task<void> remove(QString id) override { return inner->remove(id); }
    QCoro::Task<void> ensureNames(QStringList names) override {
        if (failNames > 0) {
            --failNames;
            throw std::runtime_error("the employees table is locked");
        }
        ensured.append(names);
        auto task = inner->ensureNames(names);
        co_await std::move(task);
    }
    QCoro::Task<Employee> ensureAccountEmployee(QString email, QString name, std::optional<QString> userId) override {
        return inner->ensureAccountEmployee(email, name, userId);
    }
    QCoro::Task<bool> hasAccountEmployee(QString userId, QString email) override {
        return inner->hasAccountEmployee(userId, email);
    }
    QCoro::Task<bool> sendInvitation(QString email, QString name, QString language) override {
        return inner->sendInvitation(email, name, language);
    }
    void dispose() override { inner->dispose(); }
};

// A container over the in-memory stores with today's demo rows, a
// signed-in user of the test's choice, and a router of empty pages whose
// location the test reads back.
class EditorTest : public ::testing::Test {
protected:
    // The container is not made here, since the user and the extra overrides differ from test to
    // test.
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        // A settings file in the temporary directory keeps tests from seeing each other's
        // preferences or the ones of the machine's user.
        prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        router::RouterConfig config;
        // Tests compare the route names with router->current().name. The parts after a colon are
        // filled from the path: "/plan/site/site-1" is the route "site" with siteId "site-1".
        for (const auto& [name, path] :
             {std::pair{u"home"_s, u"/"_s}, {u"planMonths"_s, u"/plan"_s}, {u"entryNew"_s, u"/plan/row"_s},
              {u"site"_s, u"/plan/site/:siteId"_s}, {u"entryNewOnSite"_s, u"/plan/site/:siteId/row"_s},
              {u"entryEdit"_s, u"/plan/site/:siteId/row/:entryId"_s}})
            config.routes.append({.path = path, .name = name, .screen = [](const router::RouteMatch&) {
                                      return new QWidget();
                                  }});
        // Tests that expect the editor to stay compare with this location, which also holds when
        // they open a stored row.
        config.initialLocation = u"/plan/row"_s;
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
    }

    // The order matters: subscriptions and widgets both use the container, so they go before it.
    // Snack bars are hidden while their window still exists. Draining the events last lets pending
    // deletions and callbacks run while the fixture's members are still there.
    void TearDown() override {
        held.clear();
        if (window) {
            ui::hideSnackBars(window.get());
            window.reset();
        }
        container.reset();
        testing_support::drainEvents();
    }

    // Has to run before editor, loadSite or any screen, as the container is null until then. The
    // casts turn the concrete stores into the interface types that the providers hold.
    void makeContainer(std::optional<AppUser> user, QList<state::Override> extra = {}) {
        extra.append({sharedPreferencesProvider.overrideWithValue(prefs), currentUserProvider.overrideWithValue(user),
                      sitesRepositoryProvider.overrideWithValue(std::static_pointer_cast<SitesRepository>(sites)),
                      entriesRepositoryProvider.overrideWithValue(std::static_pointer_cast<EntriesRepository>(entries)),
                      employeesRepositoryProvider.overrideWithValue(std::static_pointer_cast<EmployeesRepository>(employees)),
                      customColumnsRepositoryProvider.overrideWithValue(
                          std::static_pointer_cast<CustomColumnsRepository>(columns)),
                      goRouterProvider.overrideWithValue(router)});
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{.overrides = extra});
    }

    // Keeps the site and its rows loaded, as the screens do, and waits for both.
    void loadSite(const QString& siteId) {
        held.push_back(container->listen(siteStreamProvider(siteId), [](const auto&) {}));
        held.push_back(container->listen(siteEntriesStreamProvider(siteId), [](const auto&) {}));
        // When the wait fails, ASSERT_TRUE leaves this function but not the test that called it.
        ASSERT_TRUE(testing_support::waitUntil([&] {
            return container->read(siteStreamProvider(siteId)).hasValue() &&
                   container->read(siteEntriesStreamProvider(siteId)).hasValue();
        }));
    }

    // The editor of `args`, kept alive for the test.
    EntryEditor& editor(const EntryEditorArgs& args) {
        // The subscription comes before the read and stays in `held`, so the provider is still
        // listened to after this returns. The reference must not be used once `held` is cleared.
        held.push_back(container->listen(entryEditorProvider(args), [](const EntryDraft&) {}));
        return container->read(entryEditorProvider(args).notifier());
    }

    // The stores' current lists.
    QList<Site> allSites() { return firstOf(sites->watchAll()); }
    QList<WorkEntry> allRows() { return firstOf(entries->watchAll()); }

    // Waits for one event of the stream. If none comes, the test is marked as failed and value(0)
    // gives an empty T, so the caller goes on without reading out of range.
    template <typename T>
    static T firstOf(async::Stream<T> stream) {
        testing_support::StreamRecorder<T> recorder(stream);
        EXPECT_TRUE(recorder.waitFor(1));
        return recorder.values.value(0);
    }

    // Year and month come from one reading of the clock, so they fit together even when midnight
    // passes between the two. Without a site the editor starts a new one; without an entry it
    // starts a new row.
    static EntryEditorArgs thisMonth(std::optional<QString> siteId = std::nullopt,
                                     std::optional<QString> entryId = std::nullopt) {
        const QDate today = QDate::currentDate();
        return {.year = today.year(), .month = today.month(), .siteId = siteId, .entryId = entryId};
    }

    // The layout makes the window the widget's parent, so the returned pointer dies with `window`.
    // A second call deletes the former window, but only after the new widget has been built by the
    // caller.
    template <typename W>
    W* show(W* widget, int width = 1280, int height = 900) {
        window.reset(new QWidget);
        window->resize(width, height);
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the widget gets the full width asked for, which matters to tests of the
        // compact layout.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        window->show();
        testing_support::drainEvents();
        return widget;
    }

    // Events are drained after the change, so that widgets already open have had the chance to
    // rewrite their texts.
    void setLanguage(QLocale::Language language) {
        auto task = container->read(localeControllerProvider.notifier()).set(QLocale(language));
        testing_support::await(std::move(task));
        testing_support::drainEvents();
    }

    QString location() const { return router->current().location(); }

    // Members are destroyed from the last to the first, so the directory goes after the settings
    // that write into it.
    QTemporaryDir dir;
    std::shared_ptr<QSettings> prefs;
    std::shared_ptr<LocalSitesRepository> sites = std::make_shared<LocalSitesRepository>();
    std::shared_ptr<RecordingEntries> entries =
        std::make_shared<RecordingEntries>(std::make_shared<LocalEntriesRepository>());
    std::shared_ptr<RecordingEmployees> employees = std::make_shared<RecordingEmployees>();
    std::shared_ptr<LocalCustomColumnsRepository> columns = std::make_shared<LocalCustomColumnsRepository>();
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    std::vector<async::Subscription> held;
};

}  // namespace entry_editor_tests
