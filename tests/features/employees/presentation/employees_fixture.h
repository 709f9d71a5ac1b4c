/*
 * Gives the employee screen tests an application around a single widget: a provider container with
 * overrides, a router, a signed-in user and a window. The employee store forwards to the in-memory
 * one and can be told to fail, while entries, sites and the firm reach a screen only when a test
 * emits them. A test usually signs in, calls show() with a new screen, acts on it and drains or
 * waits before checking. TearDown takes the parts down from the widgets inwards, because the
 * screens are built on a reference to the container.
 */
#pragma once

#include "async/stream.h"
#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/theme/app_theme.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/auth/data/providers.h"
#include "features/company/data/providers.h"
#include "features/employees/data/providers.h"
#include "features/entries/data/providers.h"
#include "features/print/print_dialog_provider.h"
#include "features/sites/data/providers.h"
#include "routing/app_router.h"
#include "support/file_print_dialog.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"
#include "features/employees/data/local_employees_repository.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPrinter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace employee_screens {

using namespace Qt::StringLiterals;
using testing_support::await;

// The in-memory employee store with failures on demand.
class FlakyEmployees final : public EmployeesRepository {
public:
    // The flag is read when a watch starts, so changing it affects the next call and not a stream
    // already handed out. A test can therefore fail the first load and let the retry succeed.
    async::Stream<QList<Employee>> watchEmployees() override {
        if (failWatch) {
            // Kept in a member because the controller has to outlive this call while its stream is
            // in use. Another failing watch replaces it.
            failing = std::make_unique<async::StreamController<QList<Employee>>>();
            failing->addError(std::make_exception_ptr(std::runtime_error("employees unreachable")));
            return failing->stream();
        }
        return inner.watchEmployees();
    }
    // This is a plain function and not a coroutine, so the refusal is thrown by the call itself,
    // before there is a task to await. A caller must have the call inside its try block, not only
    // the co_await. The same holds for remove().
    QCoro::Task<void> save(Employee e) override {
        if (failWrites) throw std::runtime_error("save refused");
        return inner.save(std::move(e));
    }
    QCoro::Task<void> remove(QString id) override {
        if (failWrites) throw std::runtime_error("delete refused");
        return inner.remove(std::move(id));
    }
    QCoro::Task<void> ensureNames(QStringList names) override { return inner.ensureNames(std::move(names)); }
    QCoro::Task<Employee> ensureAccountEmployee(QString email, QString name, std::optional<QString> userId) override {
        return inner.ensureAccountEmployee(std::move(email), std::move(name), std::move(userId));
    }
    QCoro::Task<bool> hasAccountEmployee(QString userId, QString email) override {
        return inner.hasAccountEmployee(std::move(userId), std::move(email));
    }
    // Answers success without asking the inner store and records the address, so a test can tell
    // whether, and to whom, an invitation went out.
    QCoro::Task<bool> sendInvitation(QString email, QString, QString) override {
        invited << email;
        co_return true;
    }
    void dispose() override { inner.dispose(); }

    // Public so that tests can prepare rows and read the stored state directly, past the failure
    // flags.
    LocalEmployeesRepository inner;
    bool failWatch = false;
    bool failWrites = false;
    std::unique_ptr<async::StreamController<QList<Employee>>> failing;
    QStringList invited;
};

// A container over the in-memory account and employee stores (somebody
// signed in), with the entries, sites and company streams in the test's
// hands and a router of empty pages, so navigation can be read back.
class EmployeeScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        // Preferences go to a file in the temporary directory, so a test neither reads nor changes
        // the settings of the machine.
        prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        router::RouterConfig config;
        // Every route gets an empty widget: the tests read the router's location and parameters,
        // not the page it opens.
        const auto page = [](const router::RouteMatch&) { return new QWidget(); };
        config.routes = {{.path = u"/"_s, .name = u"home"_s, .screen = page},
                         {.path = u"/employees"_s,
                          .name = u"employees"_s,
                          .screen = page,
                          .children = {{.path = u"report/:employeeId"_s, .name = u"employeeReport"_s, .screen = page}}},
                         {.path = u"/plan/site/:siteId"_s, .name = u"site"_s, .screen = page}};
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        LocalAuthRepository::Options o;
        o.passwords = demo_accounts::Passwords{};
        // Replaces the repository's pause with a task that finishes at once, so signing in does
        // not wait for real time.
        o.pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        auth = std::make_shared<LocalAuthRepository>(o);
        printDialog = std::make_shared<testing_support::FilePrintDialog>(dir.filePath(u"printed.pdf"_s));
        // The overrides capture these plain pointers by value. They point to members of the
        // fixture, which outlive the container that TearDown resets.
        auto* e = &entries;
        auto* s = &sites;
        auto* f = &firms;
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(prefs),
                          authRepositoryProvider.overrideWithValue(std::static_pointer_cast<AuthRepository>(auth)),
                          employeesRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<EmployeesRepository>(employees)),
                          allEntriesProvider.overrideWith([e](state::Ref&) { return e->stream(); }),
                          allSitesProvider.overrideWith([s](state::Ref&) { return s->stream(); }),
                          companyStreamProvider.overrideWith([f](state::Ref&) { return f->stream(); }),
                          printDialogProvider.overrideWithValue(std::static_pointer_cast<pdf::PrintDialog>(printDialog)),
                          goRouterProvider.overrideWithValue(router)}});
        // Held until TearDown, so the current user has a listener for the whole test, and signIn()
        // can wait for its value to change.
        userSub = container->listen(currentUserProvider, [](const std::optional<AppUser>&) {}, true);
    }

    // The order matters. The window goes first, while the container its screens refer to still
    // exists; then the subscription, the container and the account store. The last drain lets work
    // queued by this teardown run before the next test starts.
    void TearDown() override {
        if (window) {
            ui::hideSnackBars(window.get());
            window.reset();
        }
        userSub = {};
        container.reset();
        auth->dispose();
        testing_support::drainEvents();
    }

    // Returns only once the container reports the new user, since the provider may lag behind the
    // finished sign-in. A failed ASSERT here leaves just this helper, not the calling test.
    void signIn(const char* email, const QString& password) {
        testing_support::await(auth->signIn(QString::fromLatin1(email), password));
        ASSERT_TRUE(testing_support::waitUntil([&] {
            const auto me = container->read(currentUserProvider);
            return me && me->email == QString::fromLatin1(email);
        }));
    }
    // Uses the default passwords, the same values SetUp gave to the account store.
    void signInForeman() { signIn(demo_accounts::foremanEmail, demo_accounts::Passwords{}.foreman); }
    void signInWorker() { signIn(demo_accounts::workerEmail, demo_accounts::Passwords{}.worker); }

    // Takes ownership of the screen and destroys the one shown before. The returned pointer stays
    // valid until the next show() or TearDown.
    template <typename S>
    S* show(S* screen, int width = 1000, int height = 900) {
        window.reset(screen);
        screen->resize(width, height);
        screen->show();
        testing_support::drainEvents();
        return screen;
    }

    void setLanguage(QLocale::Language language) {
        // The task is spawned, not awaited; the drain below lets it run and the listeners hear of
        // the change.
        async::spawn(container->read(localeControllerProvider.notifier()).set(QLocale(language)));
        testing_support::drainEvents();
    }

    // Gives the last bar's message, or empty text when there is none. An older bar still counts,
    // so a test that expects the same message twice must hide the bars in between.
    QString snackText() const {
        const auto bars = ui::snackBarsOf(window.get());
        return bars.isEmpty() ? QString() : bars.last()->message();
    }
    QString location() const { return router->current().location(); }

    // Sends key events instead of setting the text, so whatever the field does while somebody
    // types runs as well. The selected old text is replaced by the first key.
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        // Typing an empty string would send no key and leave the old text, so clearing is done
        // with Backspace on the selection.
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        else QTest::keyClicks(edit, text);
    }

    // Declared first and so destroyed last, after the settings and the other members that use
    // files in it.
    QTemporaryDir dir;
    std::shared_ptr<QSettings> prefs;
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::shared_ptr<LocalAuthRepository> auth;
    std::shared_ptr<FlakyEmployees> employees = std::make_shared<FlakyEmployees>();
    std::shared_ptr<testing_support::FilePrintDialog> printDialog;
    // Broadcast, so a provider that is built again, as after a retry, can listen a second time.
    async::StreamController<QList<WorkEntry>> entries{async::StreamOptions{.broadcast = true}};
    async::StreamController<QList<Site>> sites{async::StreamOptions{.broadcast = true}};
    async::StreamController<Company> firms{async::StreamOptions{.broadcast = true}};
    // Declared before window, so even plain member destruction would remove the widgets before the
    // container.
    std::unique_ptr<state::ProviderContainer> container;
    async::Subscription userSub;
    std::unique_ptr<QWidget> window;
};

}  // namespace employee_screens
