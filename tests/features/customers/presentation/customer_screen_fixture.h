/*
 * Puts customer screens on top of in-memory repositories whose failures a test can switch on.
 * Screens get everything through one provider container, whose overrides lead to the flaky
 * wrappers, a hand-fed stream of sites, settings in a temporary folder and a router of blank
 * pages. A test sets its flags or seeds the inner repositories, builds a screen on the container,
 * hands it to show() and then reads back widgets, snack bars or the router's location. Teardown
 * runs from the outside in: the window goes before the container its screen was built on.
 */
#pragma once

#include "async/stream.h"
#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/theme/app_theme.h"
#include "features/calendar/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/sites/data/providers.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"
#include "features/calendar/data/local_calendar_repository.h"
#include "features/customers/data/local_customers_repository.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace customer_screens {

using namespace Qt::StringLiterals;
using testing_support::await;

// The in-memory customers with failures on demand; a held list never
// arrives (the first load still running).
class FlakyCustomers final : public CustomersRepository {
public:
    async::Stream<QList<Customer>> watchAll() override {
        // The flags are read when the stream is asked for, so set them before anything reads the
        // customers; a stream already handed out does not change its behaviour.
        if (failWatch || holdWatch) {
            // The controller is kept in a member so that it outlives this call. A second failing
            // or held call replaces it and destroys the first one.
            pending = std::make_unique<async::StreamController<QList<Customer>>>();
            if (failWatch) pending->addError(std::make_exception_ptr(std::runtime_error("customers unreachable")));
            return pending->stream();
        }
        return inner.watchAll();
    }
    QCoro::Task<Customer> save(Customer c) override {
        // There is no co_await or co_return here, so this is an ordinary function: the exception
        // leaves the call itself, before a task exists, and not a later await.
        if (failWrites) throw std::runtime_error("save refused");
        // Copied before the move below empties c. A refused write is not recorded, since the throw
        // comes first.
        saved << c;
        return inner.save(std::move(c));
    }
    QCoro::Task<void> remove(QString id) override {
        if (failWrites) throw std::runtime_error("delete refused");
        return inner.remove(std::move(id));
    }
    void dispose() override { inner.dispose(); }

    // Public so that tests can seed or delete directly, past failWrites and without an entry in
    // saved.
    LocalCustomersRepository inner;
    bool failWatch = false;
    bool holdWatch = false;
    bool failWrites = false;
    QList<Customer> saved;
    std::unique_ptr<async::StreamController<QList<Customer>>> pending;
};

// The in-memory appointments with failures on demand.
class FlakyCalendar final : public CalendarRepository {
public:
    explicit FlakyCalendar(QDateTime now) : inner(now) {}
    async::Stream<QList<Appointment>> watchAll() override { return inner.watchAll(); }
    QCoro::Task<Appointment> save(Appointment a) override {
        if (failWrites) throw std::runtime_error("save refused");
        return inner.save(std::move(a));
    }
    QCoro::Task<void> remove(QString id) override {
        if (failWrites) throw std::runtime_error("delete refused");
        return inner.remove(std::move(id));
    }
    void dispose() override { inner.dispose(); }

    LocalCalendarRepository inner;
    bool failWrites = false;
};

// A container over the in-memory customers and appointments, the sites in
// the test's hands and a router of empty pages, so navigation can be read back.
class CustomerScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        router::RouterConfig config;
        const auto page = [](const router::RouteMatch&) { return new QWidget(); };
        // The literal "new" is listed ahead of ":customerId", a pattern that would fit the same
        // segment. Opening customerEdit for customer-1 reads back as /customers/customer-1/edit.
        config.routes = {{.path = u"/"_s, .name = u"home"_s, .screen = page},
                         {.path = u"/customers"_s,
                          .name = u"customers"_s,
                          .screen = page,
                          .children = {{.path = u"new"_s, .name = u"customerNew"_s, .screen = page},
                                       {.path = u":customerId/edit"_s, .name = u"customerEdit"_s, .screen = page},
                                       {.path = u":customerId"_s, .name = u"customerDetail"_s, .screen = page}}}};
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        calendar = std::make_shared<FlakyCalendar>(QDateTime::currentDateTime());
        // A lambda cannot capture a member by name, so it takes a pointer. That holds because
        // sites outlives the container.
        auto* s = &sites;
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(prefs),
                          customersRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<CustomersRepository>(customers)),
                          calendarRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<CalendarRepository>(calendar)),
                          allSitesProvider.overrideWith([s](state::Ref&) { return s->stream(); }),
                          goRouterProvider.overrideWithValue(router)}});
    }

    void TearDown() override {
        if (window) {
            ui::hideSnackBars(window.get());
            window.reset();
        }
        container.reset();
        testing_support::drainEvents();
    }

    template <typename S>
    S* show(S* screen, int width = 1000, int height = 900) {
        // Takes ownership and destroys the screen shown before, so pointers into that one are dead
        // after this call.
        window.reset(screen);
        screen->resize(width, height);
        screen->show();
        testing_support::drainEvents();
        return screen;
    }

    void setLanguage(QLocale::Language language) {
        async::spawn(container->read(localeControllerProvider.notifier()).set(QLocale(language)));
        testing_support::drainEvents();
    }

    QString snackText() const {
        const auto bars = ui::snackBarsOf(window.get());
        return bars.isEmpty() ? QString() : bars.last()->message();
    }
    QString location() const { return router->current().location(); }

    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        // Typing an empty text would send no keys and leave the selection standing; Backspace
        // deletes it instead.
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        else QTest::keyClicks(edit, text);
    }

    // Declared first and so destroyed last: the settings file is let go before its folder is
    // removed.
    QTemporaryDir dir;
    std::shared_ptr<QSettings> prefs;
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::shared_ptr<FlakyCustomers> customers = std::make_shared<FlakyCustomers>();
    std::shared_ptr<FlakyCalendar> calendar;
    async::StreamController<QList<Site>> sites{async::StreamOptions{.broadcast = true}};
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;
};

}  // namespace customer_screens
