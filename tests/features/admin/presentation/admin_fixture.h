/*
 * Builds the surroundings the admin screens are tested in: in-memory repositories whose failures a
 * test can switch on, joined by one provider container that the screens read. A test signs
 * somebody in, shows a screen, which the fixture then owns, and acts on it through the helpers.
 * Writes go to the fake repositories and come back to the screen over their streams. The fixture
 * holds the same fakes that the container hands out, so a test can set a failure, look at recorded
 * calls or publish a profile while a screen is open.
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
#include "features/columns/data/local_custom_columns_repository.h"
#include "features/columns/data/providers.h"
#include "features/company/data/providers.h"
#include "features/employees/data/local_employees_repository.h"
#include "features/employees/data/providers.h"
#include "features/entries/data/photo_service_provider.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/dialog.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace admin_screens {

using namespace Qt::StringLiterals;
using testing_support::await;

// `source` with a failure of its fetch delivered whenever `failures` says
// why, as a hosted list whose reload failed (the list before stays known).
template <typename T>
async::Stream<T> failingOnDemand(async::Stream<T> source, async::Stream<QString> failures) {
    // Each listener gets its own pair of subscriptions, made when it starts to listen. A failure
    // goes through onError and leaves the data subscription running, so later lists still arrive.
    return async::Stream<T>(
        [source, failures](async::Listener<T> listener) {
            auto data = std::make_shared<async::Subscription>(
                source.listen(listener.onData, listener.onError, listener.onDone));
            auto errors = std::make_shared<async::Subscription>(failures.listen([listener](const QString& why) {
                // The text becomes the exception's message: adding "offline" hands the listener a
                // runtime_error whose what() is "offline".
                if (listener.onError) listener.onError(std::make_exception_ptr(std::runtime_error(why.toStdString())));
            }));
            // Cancelling has to end both; with only the data cancelled, a later failure would
            // still call the listener. The lambda shares ownership of the two subscriptions, which
            // keeps them alive as long as it exists.
            return async::Subscription([data, errors] {
                data->cancel();
                errors->cancel();
            });
        },
        false);
}

// The in-memory account service with failures on demand. With
// `listsOnce` the account list is delivered once per listener and never
// again, as the hosted list behaves after a change made through a remote
// procedure.
class FlakyAuth final : public AuthRepository {
public:
    explicit FlakyAuth(std::shared_ptr<LocalAuthRepository> inner) : inner(std::move(inner)) {}

    async::Stream<std::optional<AppUser>> authStateChanges() override { return inner->authStateChanges(); }
    // Counts requests for the list, not deliveries. `listsOnce` is read at the call, so set it
    // before the screen asks for its stream. In that mode `listFailures` is not connected to the
    // returned stream.
    async::Stream<QList<AppUser>> watchAccounts() override {
        ++accountLists;
        if (!listsOnce) return failingOnDemand(inner->watchAccounts(), listFailures.stream());
        auto source = inner->watchAccounts();
        return async::Stream<QList<AppUser>>(
            [source](async::Listener<QList<AppUser>> listener) mutable {
                // Made per listener, so that one listener's first list does not use up another's.
                auto seen = std::make_shared<bool>(false);
                return source.listen(
                    [listener, seen](const QList<AppUser>& accounts) {
                        // std::exchange sets the flag and returns its old value: false for the
                        // first list, which passes, and true from the second on, which is dropped.
                        if (std::exchange(*seen, true)) return;
                        if (listener.onData) listener.onData(accounts);
                    },
                    listener.onError, listener.onDone);
            },
            false);
    }
    QCoro::Task<AppUser> signIn(QString email, QString password) override { return inner->signIn(email, password); }
    QCoro::Task<SignInCode> requestSignInCode(QString email, QString language) override {
        // This method is no coroutine, so the exception leaves the call itself, before there is a
        // task to await. The other failures in this class behave the same way.
        if (codeFailure) std::rethrow_exception(codeFailure);
        return inner->requestSignInCode(email, language);
    }
    QCoro::Task<AppUser> verifySignInCode(QString code, QString email) override {
        return inner->verifySignInCode(code, email);
    }
    QCoro::Task<std::optional<AppUser>> signUp(QString email, QString fullName, QString password, UserRole role) override {
        return inner->signUp(email, fullName, password, role);
    }
    QCoro::Task<AppUser> verifySignUpCode(QString code, QString email) override {
        return inner->verifySignUpCode(code, email);
    }
    QCoro::Task<void> sendWelcomeMail(QString language) override { return inner->sendWelcomeMail(language); }
    QCoro::Task<AppUser> createAccount(QString email, QString fullName, QString password, UserRole role) override {
        return inner->createAccount(email, fullName, password, role);
    }
    QCoro::Task<std::optional<AppUser>> findAccount(QString email) override { return inner->findAccount(email); }
    QCoro::Task<void> updateRole(QString userId, UserRole role) override {
        if (roleFailure) std::rethrow_exception(roleFailure);
        return inner->updateRole(userId, role);
    }
    QCoro::Task<void> setStatus(QString userId, MembershipStatus status) override {
        if (statusFailure) std::rethrow_exception(statusFailure);
        return inner->setStatus(userId, status);
    }
    QCoro::Task<void> setPassword(QString userId, QString password) override {
        // Noted before the failure check, so refused attempts are in the list too.
        passwords.append(password);
        if (passwordFailure) std::rethrow_exception(passwordFailure);
        return inner->setPassword(userId, password);
    }
    QCoro::Task<void> deleteAccount(QString userId) override {
        if (deleteFailure) std::rethrow_exception(deleteFailure);
        return inner->deleteAccount(userId);
    }
    QCoro::Task<void> deleteOwnAccount() override { return inner->deleteOwnAccount(); }
    QCoro::Task<void> signOut() override { return inner->signOut(); }
    void dispose() override { inner->dispose(); }

    std::shared_ptr<LocalAuthRepository> inner;
    bool listsOnce = false;
    int accountLists = 0;
    // Each text added fails the account list's fetch with it.
    async::StreamController<QString> listFailures{async::StreamOptions{.broadcast = true}};
    QStringList passwords;
    // Null means the call goes through to `inner`. Once set, a failure is thrown on every call of
    // its method until the test sets it back to null.
    std::exception_ptr codeFailure, roleFailure, statusFailure, passwordFailure, deleteFailure;
};

// The firm's profile: every write is recorded and published on the profile
// stream the panels read, or fails while `failing` is set.
class ProfileStore final : public CompanyRepository {
public:
    // Keeps only a reference, so the controller has to outlive the store.
    explicit ProfileStore(async::StreamController<Company>& profiles) : profiles_(profiles) {}

    async::Stream<Company> watchCompany() override { return profiles_.stream(); }
    QCoro::Task<void> saveProfile(Company company) override {
        // Being a coroutine, this keeps the exception in its task, and it surfaces when the task
        // is awaited. No list records this write; it shows only in `current` and on the stream.
        if (failing) throw std::runtime_error("profile refused");
        publish(company);
        co_return;
    }
    QCoro::Task<void> saveOnboarding(QString, QString, QString) override { co_return; }
    QCoro::Task<void> saveName(QString name) override {
        // The text is recorded as given, while the published name is trimmed: " Bau " stays so in
        // `names` and becomes "Bau" in the profile. Recording comes first, so a refused name is
        // listed as well.
        names.append(name);
        if (failing) throw std::runtime_error("name refused");
        publish(current.copyWith({.name = name.trimmed()}));
        co_return;
    }
    QCoro::Task<void> saveNotifications(QString email, bool enabled) override {
        notifications.append({email, enabled});
        if (failing) throw std::runtime_error("notifications refused");
        publish(current.copyWith({.notificationEmail = email.trimmed(), .notificationsEnabled = enabled}));
        co_return;
    }
    QCoro::Task<void> saveLogo(std::optional<QByteArray> bytes) override {
        logos.append(bytes);
        if (failing) throw std::runtime_error("logo refused");
        // No bytes means the logo is to be removed, which copyWith is told through `clearLogo` and
        // not through an empty `logo`.
        publish(bytes ? current.copyWith({.logo = *bytes}) : current.copyWith({.clearLogo = true}));
        co_return;
    }
    void dispose() override {}

    // Sets `current` before the stream event, so code that reads it on delivery finds the new
    // profile and the next save builds on it. `failing` is not looked at here, so a test can
    // deliver a profile while saves are refused.
    void publish(const Company& company) {
        current = company;
        profiles_.add(company);
    }

    // A default-constructed profile until the first publish. saveName, saveNotifications and
    // saveLogo copy from it, so deliver a profile first when the other fields matter.
    Company current;
    bool failing = false;
    QStringList names;
    QList<std::pair<QString, bool>> notifications;
    QList<std::optional<QByteArray>> logos;

private:
    async::StreamController<Company>& profiles_;
};

// The in-memory columns, with writes that fail while `failing` is set.
class FlakyColumns final : public CustomColumnsRepository {
public:
    async::Stream<QList<CustomColumn>> watchColumns() override {
        // `failing` concerns the writes alone; this stream fails only through `listFailures`, and
        // neither of them affects fetchColumns.
        return failingOnDemand(inner.watchColumns(), listFailures.stream());
    }
    QCoro::Task<QList<CustomColumn>> fetchColumns() override { return inner.fetchColumns(); }
    QCoro::Task<void> save(CustomColumn column) override {
        // Thrown before anything reaches `inner`, so the stored columns stay as they were and the
        // stream reports no change.
        if (failing) throw std::runtime_error("columns refused");
        return inner.save(std::move(column));
    }
    QCoro::Task<void> saveAll(QList<CustomColumn> columns) override {
        if (failing) throw std::runtime_error("columns refused");
        return inner.saveAll(std::move(columns));
    }
    QCoro::Task<void> remove(QString id) override {
        if (failing) throw std::runtime_error("columns refused");
        return inner.remove(std::move(id));
    }
    void dispose() override {}

    LocalCustomColumnsRepository inner;
    bool failing = false;
    // Each text added fails the column list's fetch with it.
    async::StreamController<QString> listFailures{async::StreamOptions{.broadcast = true}};
};

// Answers every pick with the files it was given.
class FilePicker final : public PhotoPicker {
public:
    QStringList files;
    // Ignores both the source and the flag. It returns a copy, so `files` also answers later
    // picks; with nothing set the answer is an empty list.
    QCoro::Task<QStringList> pickImages(PhotoSource, bool) override {
        QStringList answer = files;
        co_return answer;
    }
};

// A container over the in-memory accounts (somebody signed in), employees
// and columns, a firm profile in the test's hands, a photo picker and a
// router of empty pages, so navigation can be read back.
class AdminTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        // An ini file in the temporary directory keeps each test's preferences apart from the
        // user's own and from other tests, as every test gets a new fixture object.
        prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        router::RouterConfig config;
        for (const auto& [name, path] : {std::pair{u"home"_s, u"/"_s}, {u"settings"_s, u"/settings"_s},
                                         {u"employees"_s, u"/employees"_s}, {u"admin"_s, u"/admin"_s}})
            config.routes.append({.path = path, .name = name, .screen = [](const router::RouteMatch&) {
                                      return new QWidget();
                                  }});
        // Starting on the admin page lets a test tell a real navigation from none, since
        // location() differs from the other pages until then.
        config.initialLocation = u"/admin"_s;
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        LocalAuthRepository::Options o;
        o.passwords = demo_accounts::Passwords{};
        // Finishes at once whatever duration is asked for, so pauses cost the tests no time.
        o.pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        auth = std::make_shared<FlakyAuth>(std::make_shared<LocalAuthRepository>(o));
        auto* p = &profiles;
        // Every override is something the fixture holds too or, for the photo service, wraps one.
        // The casts go up to the interface, the type the providers are declared for.
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(prefs),
                          authRepositoryProvider.overrideWithValue(std::static_pointer_cast<AuthRepository>(auth)),
                          employeesRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<EmployeesRepository>(employees)),
                          customColumnsRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<CustomColumnsRepository>(columns)),
                          companyStreamProvider.overrideWith([p](state::Ref&) { return p->stream(); }),
                          companyRepositoryProvider.overrideWithValue(std::static_pointer_cast<CompanyRepository>(store)),
                          photoServiceProvider.overrideWithValue(std::make_shared<PhotoService>(picker)),
                          goRouterProvider.overrideWithValue(router)}});
        // The callback does nothing; the subscription is there to keep a listener on the current
        // user for the whole test, while signIn looks at it through plain reads.
        userSub = container->listen(currentUserProvider, [](const std::optional<AppUser>&) {}, true);
    }

    // Goes from the outside in: the window first, since screens are built on the container, then
    // the container, and the account service after both. A test that showed nothing has no window
    // to clear.
    void TearDown() override {
        if (window) {
            ui::hideSnackBars(window.get());
            for (auto* d : window->findChildren<QDialog*>()) delete d;
            window.reset();
        }
        userSub = {};
        container.reset();
        auth->dispose();
        testing_support::drainEvents();
    }

    // A finished sign-in does not mean the container has heard of it yet, so this waits until the
    // current user carries the email. ASSERT_TRUE needs a void function and, on failure, leaves
    // only this helper, not the calling test.
    void signIn(const char* email, const QString& password) {
        await(auth->signIn(QString::fromLatin1(email), password));
        ASSERT_TRUE(testing_support::waitUntil([&] {
            const auto me = container->read(currentUserProvider);
            return me && me->email == QString::fromLatin1(email);
        }));
    }
    void signInAdmin() { signIn(demo_accounts::adminEmail, demo_accounts::Passwords{}.admin); }
    void signInForeman() { signIn(demo_accounts::foremanEmail, demo_accounts::Passwords{}.foreman); }

    // Takes ownership of `screen`, which must come from new, and destroys the one shown before.
    // The returned pointer is good until the next show or TearDown.
    template <typename S>
    S* show(S* screen, int width = 1000, int height = 900) {
        window.reset(screen);
        screen->resize(width, height);
        screen->show();
        testing_support::drainEvents();
        return screen;
    }

    // The change is started but not awaited; draining the events lets it reach an open screen.
    void setLanguage(QLocale::Language language) {
        async::spawn(container->read(localeControllerProvider.notifier()).set(QLocale(language)));
        testing_support::drainEvents();
    }

    // Publishes a profile as the store's current one and lets it arrive.
    void deliver(const Company& company) {
        store->publish(company);
        testing_support::drainEvents();
    }

    // The message of the last snack bar in the list, or an empty string when there is none.
    QString snackText() const {
        const auto bars = ui::snackBarsOf(window.get());
        return bars.isEmpty() ? QString() : bars.last()->message();
    }
    QString location() const { return router->current().location(); }

    // The dialog of type D open over the window, once it shows.
    template <typename D>
    D* openDialog() {
        D* dialog = nullptr;
        // The lookup is repeated at each check, because the dialog may be created only after the
        // wait has begun.
        testing_support::waitUntil([&] { return (dialog = window->findChild<D*>()) && dialog->isVisible(); });
        return dialog;
    }

    // Presses the button with `text` of the open dialog; false when there is none.
    bool pressInDialog(const QString& text) {
        ui::AppDialog* dialog = nullptr;
        if (!testing_support::waitUntil([&] {
                // With several dialogs visible the last one found wins, so a question opened later
                // over another dialog is usually the one pressed.
                for (auto* d : window->findChildren<ui::AppDialog*>())
                    if (d->isVisible()) dialog = d;
                return dialog != nullptr;
            }))
            return false;
        for (auto* b : dialog->findChildren<QPushButton*>()) {
            // The text must match exactly, in the language currently shown. Hidden buttons are
            // passed over, as a dialog may keep some that are not in use.
            if (b->text() == text && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                testing_support::drainEvents();
                return true;
            }
        }
        return false;
    }

    // Types through key events, so the field reacts as it does to a user, which setText would not
    // bring about. The old text is selected first and so replaced; for an empty `text` keyClicks
    // would send no key, hence the Backspace that deletes the selection.
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        else QTest::keyClicks(edit, text);
    }

    // Makes the picker answer with one PNG picture; returns its bytes.
    QByteArray pickerGives(QColor color) {
        // The same encoded bytes go into the file and back to the caller, so a test can compare
        // them with what arrives in `store->logos`.
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QString path = dir.filePath(u"logo.png"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The path is the same on every call, so a second picture overwrites the first. The file
        // is flushed and closed when `file` goes out of scope, before the test can start a pick.
        picker->files = {path};
        return bytes;
    }

    QTemporaryDir dir;
    std::shared_ptr<QSettings> prefs;
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::shared_ptr<FlakyAuth> auth;
    std::shared_ptr<LocalEmployeesRepository> employees = std::make_shared<LocalEmployeesRepository>();
    std::shared_ptr<FlakyColumns> columns = std::make_shared<FlakyColumns>();
    // Has to stand before `store`, whose initializer binds a reference to it: members are built in
    // the order of declaration and destroyed in reverse.
    async::StreamController<Company> profiles{async::StreamOptions{.broadcast = true}};
    std::shared_ptr<ProfileStore> store = std::make_shared<ProfileStore>(profiles);
    std::shared_ptr<FilePicker> picker = std::make_shared<FilePicker>();
    std::unique_ptr<state::ProviderContainer> container;
    async::Subscription userSub;
    std::unique_ptr<QWidget> window;
};

}  // namespace admin_screens
