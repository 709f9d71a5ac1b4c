/*
 * Sets up the employee console on in-memory data: a local account store, one table per kind of
 * record and a router of blank pages, all fed into a provider container by overrides. SetUp()
 * prepares the parts but not the container, which a test builds with makeContainer() or leaves to
 * the first sign-in; showing a language change needs it to exist. Tests insert into the tables,
 * and the watching providers pass the rows on to the widget given to show(). Teardown lets go of
 * the window, the user listener, the container and the account store in that order, each before
 * what it depends on.
 */
#pragma once

#include "async/task.h"
#include "core/data/in_memory_table.h"
#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/preferences/shared_preferences.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock_provider.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/auth/data/providers.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/employees/data/providers.h"
#include "features/entries/data/providers.h"
#include "features/invoices/data/providers.h"
#include "features/sites/data/providers.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace console_testing {

using namespace Qt::StringLiterals;

// A container over the in-memory account store (the demo accounts), lists
// of sites, rows, employees, customers, invoices and the firm profile in the
// test's hands, the system clock unless a test sets one, and a router of
// empty pages whose location the test reads back.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        router::RouterConfig config;
        // The routes form a flat list with full paths. The site page carries its id in the path,
        // so opening s1 reads back as /plan/site/s1.
        for (const auto& [name, path] :
             {std::pair{u"home"_s, u"/"_s}, {u"planMonths"_s, u"/plan"_s}, {u"entryNew"_s, u"/plan/row"_s},
              {u"site"_s, u"/plan/site/:siteId"_s}, {u"employees"_s, u"/employees"_s},
              {u"companyProfile"_s, u"/company"_s}, {u"customerNew"_s, u"/customers/new"_s},
              {u"invoiceNew"_s, u"/invoices/new"_s}, {u"settings"_s, u"/settings"_s}})
            config.routes.append({.path = path, .name = name, .screen = [](const router::RouteMatch&) {
                                      return new QWidget();
                                  }});
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        LocalAuthRepository::Options o;
        // The same default values that the sign-in helpers below read, so the two sides match.
        o.passwords = demo_accounts::Passwords{};
        // Returns at once in place of a real delay, so account calls do not slow the tests down.
        o.pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        auth = std::make_shared<LocalAuthRepository>(o);
        // Starts the firm with one blank profile, so its stream has a row from the beginning.
        companies.insert(Company{});
    }

    void TearDown() override {
        if (window) {
            ui::hideSnackBars(window.get());
            window.reset();
        }
        // Drops the listener while the container it was registered with still exists.
        userSub = {};
        container.reset();
        // Comes after the container, whose providers are built on this store.
        auth->dispose();
        testing_support::drainEvents();
    }

    // Extra overrides come first, so a test can replace one of the others.
    void makeContainer(QList<state::Override> extra = {}) {
        // The lambdas need pointers because members cannot be captured by name. The tables are
        // declared before the container and outlive it, so the pointers hold as long as a provider
        // may use them.
        auto* s = &sites;
        auto* e = &entries;
        auto* m = &employees;
        auto* k = &customers;
        auto* i = &invoices;
        auto* f = &companies;
        extra.append({sharedPreferencesProvider.overrideWithValue(prefs),
                      authRepositoryProvider.overrideWithValue(std::static_pointer_cast<AuthRepository>(auth)),
                      allSitesProvider.overrideWith([s](state::Ref&) { return s->watch(); }),
                      allEntriesProvider.overrideWith([e](state::Ref&) { return e->watch(); }),
                      employeesStreamProvider.overrideWith([m](state::Ref&) { return m->watch(); }),
                      customersProvider.overrideWith([k](state::Ref&) { return k->watch(); }),
                      allInvoicesProvider.overrideWith([i](state::Ref&) { return i->watch(); }),
                      companyStreamProvider.overrideWith([f](state::Ref&) {
                          // value(0) gives a default Company when the table is empty, where at(0)
                          // would be out of range.
                          return f->watch().map([](const QList<Company>& rows) { return rows.value(0); });
                      }),
                      goRouterProvider.overrideWithValue(router)});
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{.overrides = extra});
        // The callback does nothing; the subscription is there to keep the current user in use, so
        // that reading it after a sign-in follows the account store.
        userSub = container->listen(currentUserProvider, [](const std::optional<AppUser>&) {}, true);
    }

    void signIn(const char* email, const QString& password) {
        // Keeps a container the test has already built, along with its extra overrides.
        if (!container) makeContainer();
        testing_support::await(auth->signIn(QString::fromLatin1(email), password));
        // The store finishes the sign-in before the provider has heard of it, so wait until the
        // container reports this user. A failure here ends signIn() but not the test that called
        // it.
        ASSERT_TRUE(testing_support::waitUntil([&] {
            const auto me = container->read(currentUserProvider);
            return me && me->email == QString::fromLatin1(email);
        }));
    }
    void signInForeman() { signIn(demo_accounts::foremanEmail, demo_accounts::Passwords{}.foreman); }
    void signInWorker() { signIn(demo_accounts::workerEmail, demo_accounts::Passwords{}.worker); }
    void signInAdmin() { signIn(demo_accounts::adminEmail, demo_accounts::Passwords{}.admin); }

    // A worker account of the firm with the given status.
    AppUser addWorker(const QString& name, const QString& email, MembershipStatus status) {
        AppUser user = testing_support::await(auth->createAccount(email, name, u"secret1"_s, UserRole::worker));
        // Skipped for active, which relies on a new account starting out active. The user was read
        // before this change, hence the copy with the new status in the return value.
        if (status != MembershipStatus::active) testing_support::await(auth->setStatus(user.id, status));
        return user.copyWith({.status = status});
    }

    template <typename W>
    W* show(W* widget, int width = 1280, int height = 1400) {
        // Replacing the window deletes the earlier widget with it. The layout makes the new widget
        // a child of the window, which then owns it, and without margins it gets the full width.
        window.reset(new QWidget);
        window->resize(width, height);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        window->show();
        testing_support::drainEvents();
        return widget;
    }

    void setLanguage(QLocale::Language language) {
        // Waits for the change itself to finish, then drains events so that visible texts can
        // follow.
        testing_support::await(container->read(localeControllerProvider.notifier()).set(QLocale(language)));
        testing_support::drainEvents();
    }

    QString location() const { return router->current().location(); }
    QString snackText() const {
        // Needs a window, so call it after show(). An empty result means that no bar is up.
        const auto bars = ui::snackBarsOf(window.get());
        return bars.isEmpty() ? QString() : bars.last()->message();
    }

    // Takes just the year and month from the date: 12 May 2026 gives 2026 and 5, and the day is
    // dropped.
    static Site site(const QString& id, const QString& name, QDate month) {
        return Site{.id = id, .name = name, .year = month.year(), .month = month.month()};
    }
    // A row of one site with one shift per name, 8:00 to 12:00 each.
    static WorkEntry row(const QString& id, const QString& siteId, QDate date, const QStringList& names) {
        // Shift ids are the row id plus the name, "r1" and "Ana" giving "r1Ana", so names must
        // differ within a row. Each shift runs from minute 480 to 720, which is four hours.
        WorkEntry e;
        e.id = id;
        e.siteId = siteId;
        e.date = date;
        for (const QString& name : names)
            e.shifts.append(WorkerShift{.id = id + name, .workerName = name, .startMinutes = 8 * 60, .endMinutes = 12 * 60});
        return e;
    }

    // Being first, it is destroyed last, after the settings that have their file in it.
    QTemporaryDir dir;
    std::shared_ptr<QSettings> prefs;
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::shared_ptr<LocalAuthRepository> auth;
    // All tables but the companies start empty; a test fills those it needs, before or after the
    // container is built.
    InMemoryTable<Site> sites;
    InMemoryTable<WorkEntry> entries;
    InMemoryTable<Employee> employees;
    InMemoryTable<Customer> customers;
    InMemoryTable<Invoice> invoices;
    InMemoryTable<Company> companies;
    std::unique_ptr<state::ProviderContainer> container;
    async::Subscription userSub;
    std::unique_ptr<QWidget> window;
};

}  // namespace console_testing
