/*
 * Common ground for the screen tests: it builds a provider container whose account service,
 * company store, clock, preferences and router are replaced by ones the test controls. Screens
 * read these through the container as usual, while the test sets switches on the fakes, moves the
 * clock and reads back what was recorded. SetUp must run before a screen is created, since screens
 * take the container. Results arrive through the event loop, so tests wait with settle or pump
 * before checking.
 */
#pragma once

#include "core/preferences/providers.h"
#include "core/preferences/shared_preferences.h"
#include "core/theme/app_theme.h"
#include "async/task.h"
#include "core/utils/clock_provider.h"
#include "features/auth/presentation/auth_controller.h"
#include "features/auth/presentation/auth_scaffold.h"
#include "features/auth/presentation/otp_input.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/auth/data/providers.h"
#include "features/company/data/providers.h"
#include "support/manual_clock.h"
#include "routing/app_router.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace auth_screens {

using namespace Qt::StringLiterals;

// The in-memory account service with the pause taken away, a wall clock the
// test moves, and a record of the codes it issued. Optionally it behaves like
// a service that mails a confirmation code after a registration, or fails
// the welcome mail.
class TestAuth final : public AuthRepository {
public:
    // The clock is shared with the container's clock provider, so code expiry and the screens move
    // together when the test advances it.
    explicit TestAuth(std::shared_ptr<testing_support::ManualClock> clock)
        : clock_(clock),
          inner_(std::make_shared<LocalAuthRepository>(LocalAuthRepository::Options{
              .now = [clock] { return clock->now().toLocalTime(); },
              // One turn of the event loop instead of the demo's pause.
              .pause = [](std::chrono::milliseconds) -> QCoro::Task<void> {
                  // Even a zero wait suspends, so calls stay asynchronous and a screen passes
                  // through its busy state.
                  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
              }})) {}

    // The latest code issued, for a test to type in; a failed request leaves the previous one
    // here.
    QString lastCode;
    // Counted before the request is made, so refused requests are included. The code sent by
    // signUp goes straight to the inner service and is not counted.
    int codeRequests = 0;
    bool confirmSignUpByCode = false;
    bool failWelcome = false;
    LocalAuthRepository& inner() { return *inner_; }

    async::Stream<std::optional<AppUser>> authStateChanges() override { return inner_->authStateChanges(); }
    async::Stream<QList<AppUser>> watchAccounts() override { return inner_->watchAccounts(); }
    QCoro::Task<AppUser> signIn(QString email, QString password) override { return inner_->signIn(email, password); }
    QCoro::Task<SignInCode> requestSignInCode(QString email, QString language) override {
        ++codeRequests;
        SignInCode code = co_await inner_->requestSignInCode(email, language);
        lastCode = code.code;
        co_return code;
    }
    QCoro::Task<AppUser> verifySignInCode(QString code, QString email) override {
        return inner_->verifySignInCode(code, email);
    }
    // In confirmation mode the account is created without signing in, a code is issued for it and
    // none is returned, which tells the caller to ask for the code. A taken address throws out of
    // createAccount, so no code is issued then.
    QCoro::Task<std::optional<AppUser>> signUp(QString email, QString fullName, QString password,
                                               UserRole role) override {
        if (!confirmSignUpByCode) co_return co_await inner_->signUp(email, fullName, password, role);
        co_await inner_->createAccount(email, fullName, password, role);
        lastCode = (co_await inner_->requestSignInCode(email, u"de"_s)).code;
        co_return std::nullopt;
    }
    QCoro::Task<AppUser> verifySignUpCode(QString code, QString email) override {
        return inner_->verifySignUpCode(code, email);
    }
    QCoro::Task<void> sendWelcomeMail(QString language) override {
        // This function is not a coroutine, so the exception leaves the call itself and not the
        // awaiting of its task.
        if (failWelcome) throw std::runtime_error("welcome mail refused");
        return inner_->sendWelcomeMail(language);
    }
    QCoro::Task<AppUser> createAccount(QString e, QString n, QString p, UserRole r) override {
        return inner_->createAccount(e, n, p, r);
    }
    QCoro::Task<std::optional<AppUser>> findAccount(QString e) override { return inner_->findAccount(e); }
    QCoro::Task<void> updateRole(QString id, UserRole r) override { return inner_->updateRole(id, r); }
    QCoro::Task<void> setStatus(QString id, MembershipStatus s) override { return inner_->setStatus(id, s); }
    QCoro::Task<void> setPassword(QString id, QString p) override { return inner_->setPassword(id, p); }
    QCoro::Task<void> deleteAccount(QString id) override { return inner_->deleteAccount(id); }
    QCoro::Task<void> deleteOwnAccount() override { return inner_->deleteOwnAccount(); }
    QCoro::Task<void> signOut() override { return inner_->signOut(); }
    void dispose() override { inner_->dispose(); }

private:
    std::shared_ptr<testing_support::ManualClock> clock_;
    std::shared_ptr<LocalAuthRepository> inner_;
};

// Records the answers the wizard saves.
class RecordingCompany final : public CompanyRepository {
public:
    struct Onboarding {
        QString industry, name, teamSize;
    };
    QList<Onboarding> saved;
    bool fail = false;

    // Nothing is ever added to this controller, so listeners receive no company.
    async::Stream<Company> watchCompany() override { return controller_.stream(); }
    QCoro::Task<void> saveProfile(Company) override { co_return; }
    QCoro::Task<void> saveOnboarding(QString industry, QString name, QString teamSize) override {
        // Thrown inside a coroutine, so the caller sees it on awaiting the task. The answers are
        // not recorded in that case.
        if (fail) throw std::runtime_error("profile not saved");
        saved.append({industry, name, teamSize});
        co_return;
    }
    QCoro::Task<void> saveName(QString) override { co_return; }
    QCoro::Task<void> saveNotifications(QString, bool) override { co_return; }
    QCoro::Task<void> saveLogo(std::optional<QByteArray>) override { co_return; }
    void dispose() override {}

private:
    async::StreamController<Company> controller_{async::StreamOptions{.broadcast = true}};
};

// A container with the test's account service, company store, clock and a
// router whose pages are empty widgets, so navigation can be read back.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        // A file in the test's own temporary folder, so no preference carries over from one test
        // to another.
        store = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        auth = std::make_shared<TestAuth>(clock);
        router::RouterConfig config;
        for (const auto& [name, path] : {std::pair{u"signIn"_s, u"/sign-in"_s}, {u"signUp"_s, u"/sign-up"_s},
                                         {u"pending"_s, u"/pending"_s}, {u"home"_s, u"/"_s}})
            config.routes.append({.path = path, .name = name, .screen = [](const router::RouteMatch&) {
                                      return new QWidget();
                                  }});
        config.initialLocation = u"/sign-in"_s;
        router = std::make_shared<router::Router>(config);
        // The casts turn the fakes into the interface types that the providers hand out, while the
        // fixture keeps the concrete types for their switches and records.
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(store),
                          authRepositoryProvider.overrideWithValue(std::static_pointer_cast<AuthRepository>(auth)),
                          companyRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<CompanyRepository>(company)),
                          clockProvider.overrideWithValue(std::static_pointer_cast<async::Clock>(clock)),
                          goRouterProvider.overrideWithValue(router)}});
        // The router's view must exist for navigation to happen.
        routerView.reset(router->view());
    }

    // The window goes before the container because its screen still uses the container's
    // providers. A test that showed no screen has no window to close.
    void TearDown() override {
        if (window) {
            ui::hideSnackBars(window.get());
            window.reset();
        }
        container.reset();
    }

    // Shows `screen` in a window of the given width.
    template <typename S>
    S* show(S* screen, int width = 800) {
        // Takes ownership and destroys the screen shown before, so pointers into that one are no
        // longer valid.
        window.reset(screen);
        screen->resize(width, 900);
        screen->show();
        QTest::qWait(0);
        return screen;
    }

    void setLanguage(QLocale::Language language) {
        // Started without waiting for it to finish; the pass over pending events lets the shown
        // texts change.
        async::spawn(container->read(localeControllerProvider.notifier()).set(QLocale(language)));
        QCoreApplication::processEvents();
    }

    // Runs the event loop until `done` holds (at most two seconds).
    static bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 2000); }
    // Lets queued work run.
    static void pump() {
        // Repeated because handled work may queue more work. Objects released with deleteLater
        // need the explicit second call, as processEvents alone does not delete them here.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The newest message, or an empty text when no bar is showing.
    QString snackText() const {
        const auto bars = ui::snackBarsOf(window.get());
        return bars.isEmpty() ? QString() : bars.last()->message();
    }

    std::optional<AppUser> currentUser() { return container->read(currentUserProvider); }

    // Declared first so that it is destroyed last: the settings may still write to their file when
    // they are released.
    QTemporaryDir dir;
    std::shared_ptr<QSettings> store;
    std::shared_ptr<testing_support::ManualClock> clock = std::make_shared<testing_support::ManualClock>();
    std::shared_ptr<TestAuth> auth;
    std::shared_ptr<RecordingCompany> company = std::make_shared<RecordingCompany>();
    std::shared_ptr<router::Router> router;
    // Declared after the router, so it is destroyed before it.
    std::unique_ptr<QWidget> routerView;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;
};

// Sends single key events instead of setting the text, so validators and edit signals act as they
// do for a user.
inline void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Types a code one digit per box, as a person does.
inline void typeCode(OtpInput* input, const QString& code) {
    // Addresses each box by its index and does not depend on the focus moving on, so the code must
    // not be longer than the row of boxes.
    for (int i = 0; i < code.size(); ++i) QTest::keyClicks(input->box(i), code.mid(i, 1));
}

}  // namespace auth_screens
