/*
 * Runs the admin controller against the local account repository and an in-memory employee list.
 * Creating an account takes two steps, the account itself and then its link to an employee, and
 * the tests cover success and a failure in either step. The controller's methods do not throw:
 * they answer false or none and leave the error in the state, which the tests read afterwards. A
 * later success clears that error.
 */
#include "features/admin/presentation/admin_controller.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/auth/data/providers.h"
#include "features/auth/presentation/auth_error_message.h"
#include "features/employees/data/account_linking.h"
#include "features/employees/data/providers.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "features/employees/data/local_employees_repository.h"

#include <gtest/gtest.h>

#include <stdexcept>

using testing_support::await;
using namespace Qt::StringLiterals;

namespace {

// The in-memory employees whose links fail a given number of times.
class LinkFailing final : public EmployeesRepository {
public:
    // Calls go through to the real in-memory list, except for invitations and for links while
    // failures remain.
    async::Stream<QList<Employee>> watchEmployees() override { return inner.watchEmployees(); }
    QCoro::Task<void> save(Employee e) override { return inner.save(std::move(e)); }
    QCoro::Task<void> remove(QString id) override { return inner.remove(std::move(id)); }
    QCoro::Task<void> ensureNames(QStringList names) override { return inner.ensureNames(std::move(names)); }
    QCoro::Task<Employee> ensureAccountEmployee(QString email, QString name, std::optional<QString> userId) override {
        // Throws before the inner list is reached, so a refused link leaves the employees as they
        // were. The function is not a coroutine, so the exception leaves the call itself and not
        // the await.
        if (failures > 0) {
            --failures;
            throw std::runtime_error("link refused");
        }
        return inner.ensureAccountEmployee(std::move(email), std::move(name), std::move(userId));
    }
    QCoro::Task<bool> hasAccountEmployee(QString userId, QString email) override {
        return inner.hasAccountEmployee(std::move(userId), std::move(email));
    }
    QCoro::Task<bool> sendInvitation(QString, QString, QString) override { co_return true; }
    void dispose() override { inner.dispose(); }

    // Public, so that tests can read the stored rows directly and set the number of failures.
    LocalEmployeesRepository inner;
    int failures = 0;
};

class AdminControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        LocalAuthRepository::Options o;
        o.passwords = demo_accounts::Passwords{};
        // Replaces the repository's pauses with one that finishes at once, so the tests do not
        // wait for them.
        o.pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        auth = std::make_shared<LocalAuthRepository>(o);
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {authRepositoryProvider.overrideWithValue(std::static_pointer_cast<AuthRepository>(auth)),
                          employeesRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<EmployeesRepository>(employees))}});
        // The listener ignores what it hears; the subscription keeps the controller listened to
        // for the whole test.
        sub = container->listen(adminControllerProvider, [](const GuardedController::Status&) {});
        // Signs in as the demo administrator and keeps the user, whose id the test of forbidden
        // self-changes needs.
        me = await(auth->signIn(QString::fromLatin1(demo_accounts::adminEmail), demo_accounts::Passwords{}.admin));
    }
    void TearDown() override { auth->dispose(); }
    AdminController& controller() { return container->read(adminControllerProvider.notifier()); }
    GuardedController::Status state() { return container->read(adminControllerProvider); }

    AppUser me;
    std::shared_ptr<LocalAuthRepository> auth;
    // Created with the fixture, before SetUp hands it to the container.
    std::shared_ptr<LinkFailing> employees = std::make_shared<LinkFailing>();
    std::unique_ptr<state::ProviderContainer> container;
    // Declared last and so destroyed first, while the container it listens to still exists.
    async::Subscription sub;
};

}  // namespace

TEST_F(AdminControllerTest, CreatingAnAccountLinksItToAnEmployee) {
    // The blanks and capitals are there on purpose: the address is stored trimmed and in lower
    // case, the name only trimmed.
    EXPECT_TRUE(await(controller().createAccount(u" Nora@Firma.ch"_s, u" Nora Neu "_s, u"secret1"_s, UserRole::foreman)));
    EXPECT_FALSE(state().hasError());
    const Employee linked = employees->inner.rows().last();
    EXPECT_EQ(linked.email, u"nora@firma.ch"_s);
    EXPECT_EQ(linked.name, u"Nora Neu"_s);
    EXPECT_TRUE(linked.hasAccount);
}

TEST_F(AdminControllerTest, ARegisteredAddressFailsBeforeAnyEmployeeIsTouched) {
    // The demo worker's account, linked to an employee already.
    EXPECT_FALSE(await(controller().createAccount(u"telo@veltrano.demo"_s, u"T"_s, u"secret1"_s, UserRole::worker)));
    ASSERT_TRUE(state().hasError());
    EXPECT_EQ(authErrorMessage(AppL10nEn(), state().error()), u"This email is already registered"_s);
    // The three employees from the start are still the only ones.
    EXPECT_EQ(employees->inner.rows().size(), 3);
}

TEST_F(AdminControllerTest, AFailedLinkKeepsTheAccountAndASecondCallOnlyLinks) {
    // Exactly one refusal: the first call creates the account and fails on the link, the second
    // finds the counter at zero.
    employees->failures = 1;
    EXPECT_FALSE(await(controller().createAccount(u"ada@firma.ch"_s, u"Ada"_s, u"secret1"_s, UserRole::worker)));
    ASSERT_TRUE(state().hasError());
    try {
        // The state holds an exception pointer, so its type can only be seen by throwing it again.
        std::rethrow_exception(state().error());
    } catch (const AccountNotLinkedError& e) {
        EXPECT_FALSE(e.userId().isEmpty());
    } catch (...) {
        ADD_FAILURE() << "not reported as an unlinked account";
    }
    // The address is registered by now, yet the call succeeds because that account has no
    // employee. In the test above the same situation fails, as the account there is linked
    // already.
    EXPECT_TRUE(await(controller().createAccount(u"ada@firma.ch"_s, u"Ada"_s, u"secret1"_s, UserRole::worker)));
    EXPECT_FALSE(state().hasError()) << "the next success makes the controller done again";
    EXPECT_EQ(employees->inner.rows().last().email, u"ada@firma.ch"_s);
}

TEST_F(AdminControllerTest, AccountChangesRunGuarded) {
    // An administrator cannot delete the account they are signed in with.
    EXPECT_FALSE(await(controller().deleteAccount(me.id)));
    EXPECT_EQ(authErrorMessage(AppL10nEn(), state().error()), u"You cannot change your own account"_s);
    EXPECT_FALSE(await(controller().setPassword(u"no-such-id"_s, u"secret1"_s)));
    EXPECT_TRUE(state().hasError());

    ASSERT_TRUE(await(controller().createAccount(u"wim@firma.ch"_s, u"Wim"_s, u"secret1"_s, UserRole::worker)));
    // Creating an account answers only true or false, so the new id has to be found by address in
    // the accounts stream.
    std::optional<AppUser> wim;
    // The subscription is kept in a variable so that it lasts while the wait below runs the event
    // loop.
    auto watching = auth->watchAccounts().listen([&](const QList<AppUser>& all) {
        for (const AppUser& a : all)
            if (a.email == u"wim@firma.ch"_s) wim = a;
    });
    ASSERT_TRUE(testing_support::waitUntil([&] { return wim.has_value(); }));
    // Deleting comes last, since the role and password changes need the account to exist.
    EXPECT_TRUE(await(controller().updateRole(wim->id, UserRole::foreman)));
    EXPECT_TRUE(await(controller().setPassword(wim->id, u"secret2"_s)));
    EXPECT_TRUE(await(controller().deleteAccount(wim->id)));
    EXPECT_FALSE(state().hasError());
}

TEST_F(AdminControllerTest, SignInCodeIsAnsweredOrNone) {
    const auto code = await(controller().sendSignInCode(u"jorin@veltrano.demo"_s));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->code.size(), 6);
    EXPECT_FALSE(state().hasError());

    // An unknown address gives no code and also leaves an error in the state, so a caller can tell
    // the user why.
    EXPECT_EQ(await(controller().sendSignInCode(u"nobody@firma.ch"_s)), std::nullopt);
    ASSERT_TRUE(state().hasError());
    EXPECT_EQ(authErrorMessage(AppL10nEn(), state().error()), u"This email is not registered"_s);
}
