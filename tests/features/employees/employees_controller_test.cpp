/*
 * Tests the employees controller on top of an in-memory account store and an employee store that
 * can be told to fail. Adding a worker with an e-mail makes an account, links an employee to it
 * and then sends an invitation; the tests stop this chain at different points and check what
 * remains and what a second try does. The controller's results are read in three places: the
 * awaited bool, the recorded statuses and the stores themselves. The last test covers the name
 * suggestions, which need no controller.
 */
#include "core/preferences/providers.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/auth/data/providers.h"
#include "features/employees/data/account_linking.h"
#include "features/employees/data/providers.h"
#include "features/employees/presentation/employee_error_message.h"
#include "features/employees/presentation/employees_controller.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "features/employees/data/local_employees_repository.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>

using testing_support::await;
using namespace Qt::StringLiterals;

namespace {

// The in-memory employee store with failures on demand and a record of the
// invitations and links asked for.
class FlakyEmployees final : public EmployeesRepository {
public:
    // Keeps the arguments exactly as they were passed. The defaulted comparison lets whole lists
    // be compared in one expectation.
    struct Invitation {
        QString email, name, language;
        friend bool operator==(const Invitation&, const Invitation&) = default;
    };

    async::Stream<QList<Employee>> watchEmployees() override { return inner.watchEmployees(); }
    QCoro::Task<void> save(Employee e) override {
        // The coroutine holds its own pointer to the promise, so it stays alive while the save is
        // suspended, even if the test replaces the gate.
        if (auto g = gate) {
            auto future = g->future();
            co_await future;
        }
        // Read after the gate opens, so the value at that moment decides. As this is a coroutine,
        // the exception reaches the caller when the task is awaited.
        if (failWrites) throw std::runtime_error("save refused");
        co_await inner.save(std::move(e));
    }
    // Not a coroutine: the exception leaves the call itself, before any task exists. With save
    // failing inside its task, the controller is tested against both kinds of failure.
    QCoro::Task<void> remove(QString id) override {
        if (failWrites) throw std::runtime_error("delete refused");
        return inner.remove(std::move(id));
    }
    QCoro::Task<void> ensureNames(QStringList names) override { return inner.ensureNames(std::move(names)); }
    QCoro::Task<Employee> ensureAccountEmployee(QString email, QString name, std::optional<QString> userId) override {
        // Recorded before the failure is decided, so refused attempts are in the list too. A
        // missing user id is noted as an empty string.
        links << userId.value_or(QString());
        if (failLinks > 0) {
            --failLinks;
            throw std::runtime_error("link refused");
        }
        return inner.ensureAccountEmployee(std::move(email), std::move(name), std::move(userId));
    }
    QCoro::Task<bool> hasAccountEmployee(QString userId, QString email) override {
        return inner.hasAccountEmployee(std::move(userId), std::move(email));
    }
    // The request is noted first, then it throws or gives the set answer, so failed invitations
    // are on record as well.
    QCoro::Task<bool> sendInvitation(QString email, QString name, QString language) override {
        invitations << Invitation{email, name, language};
        if (inviteThrows) throw std::runtime_error("no connection");
        co_return inviteAnswer;
    }
    void dispose() override { inner.dispose(); }

    // Open to the tests, which read the stored rows here without going through a stream.
    LocalEmployeesRepository inner;
    bool failWrites = false;
    std::shared_ptr<QPromise<void>> gate;  // when set, saves wait for it
    // How many of the next link calls are refused. With 1 the first fails and the second goes
    // through.
    int failLinks = 0;
    bool inviteThrows = false;
    bool inviteAnswer = true;
    QStringList links;
    QList<Invitation> invitations;
};

class EmployeesControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        // The app language, which the invitation test expects to find again as "sq".
        store->setValue(u"locale"_s, u"sq"_s);
        LocalAuthRepository::Options o;
        o.passwords = demo_accounts::Passwords{};
        // Ends at once whatever time is asked for, so the account store's pauses cost the tests
        // nothing.
        o.pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        auth = std::make_shared<LocalAuthRepository>(o);
        start();
    }
    // The app's state over the stores; again: the app started anew.
    void start() {
        // The old subscription is ended before its container is replaced. On the first call it is
        // still an empty one.
        sub.cancel();
        // Accounts, employees and preferences belong to the fixture and are handed to each new
        // container. A second start therefore loses only what the controller and other providers
        // held in memory.
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(store),
                          authRepositoryProvider.overrideWithValue(std::static_pointer_cast<AuthRepository>(auth)),
                          employeesRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<EmployeesRepository>(employees))}});
        // Besides recording each status, this listener keeps the controller alive; without one it
        // is disposed at the end of the turn.
        sub = container->listen(employeesControllerProvider, [this](const GuardedController::Status& s) { states.push_back(s); });
    }
    void TearDown() override { auth->dispose(); }
    // Looked up on each call, because start replaces the container and with it the controller.
    EmployeesController& controller() { return container->read(employeesControllerProvider.notifier()); }
    GuardedController::Status state() { return container->read(employeesControllerProvider); }
    QList<Employee> rows() { return employees->inner.rows(); }
    QList<AppUser> accounts() {
        // Tells "nothing delivered yet" apart from an empty list. If the wait times out, the
        // answer is an empty list.
        std::optional<QList<AppUser>> out;
        auto s = auth->watchAccounts().listen([&](const QList<AppUser>& a) { out = a; });
        testing_support::waitUntil([&] { return out.has_value(); });
        return out.value_or(QList<AppUser>{});
    }

    // The members' order matters at the end: they are destroyed from the last to the first, so the
    // subscription goes before the container and the statuses it writes to, and the folder
    // outlives the settings file in it.
    QTemporaryDir dir;
    std::shared_ptr<QSettings> store;
    std::shared_ptr<LocalAuthRepository> auth;
    std::shared_ptr<FlakyEmployees> employees = std::make_shared<FlakyEmployees>();
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<GuardedController::Status> states;
    async::Subscription sub;
};

}  // namespace

// An address made only of blanks counts as none, so the password given is not used for an account.
// The store starts with three employees, hence four afterwards.
TEST_F(EmployeesControllerTest, AddingWithoutEMailSavesAnActiveEmployeeAndMakesNoAccount) {
    const int before = int(accounts().size());
    EXPECT_TRUE(await(controller().addWorker(u"   "_s, u"  Besa Hoxha "_s, u"secret1"_s)));
    ASSERT_EQ(rows().size(), 4);
    EXPECT_EQ(rows().last().name, u"Besa Hoxha"_s);
    EXPECT_EQ(rows().last().email, QString());
    EXPECT_TRUE(rows().last().isActive);
    EXPECT_FALSE(rows().last().hasAccount);
    EXPECT_EQ(rows().last().id.size(), 36);
    EXPECT_TRUE(employees->invitations.isEmpty());
    EXPECT_EQ(accounts().size(), before);
}

TEST_F(EmployeesControllerTest, AddingWithEMailCreatesAWorkerAccountLinksAndInvitesInTheAppLanguage) {
    EXPECT_TRUE(await(controller().addWorker(u" Besa@Firma.ch "_s, u" Besa Hoxha"_s, std::nullopt)));
    const auto all = accounts();
    const auto it = std::find_if(all.begin(), all.end(), [](const AppUser& a) { return a.email == u"besa@firma.ch"_s; });
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->role, UserRole::worker);
    EXPECT_EQ(employees->links, QStringList{it->id}) << "linked with the new account's id";
    EXPECT_EQ(rows().last().email, u"besa@firma.ch"_s);
    EXPECT_TRUE(rows().last().hasAccount);
    // Account and employee get the trimmed, lower-case address, while the invitation is passed the
    // e-mail and name just as they were typed, blanks included.
    EXPECT_EQ(employees->invitations,
              (QList<FlakyEmployees::Invitation>{{u" Besa@Firma.ch "_s, u" Besa Hoxha"_s, u"sq"_s}}));
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(states.front().isLoading());
    EXPECT_FALSE(state().isLoading());
    EXPECT_FALSE(state().hasError());
}

TEST_F(EmployeesControllerTest, AFailedInvitationDoesNotFailTheAdd) {
    employees->inviteThrows = true;
    EXPECT_TRUE(await(controller().addWorker(u"neu@firma.ch"_s, u"Neu"_s, u"secret1"_s)));
    EXPECT_FALSE(state().hasError());
    employees->inviteThrows = false;
    employees->inviteAnswer = false;
    // The add before it has left its own statuses; they are cleared so that an empty list proves
    // that invite reports none.
    states.clear();
    EXPECT_FALSE(await(controller().invite(u"neu@firma.ch"_s, u"Neu"_s)));
    EXPECT_TRUE(states.empty()) << "invite leaves the state alone";
}

// The address differs from the registered one in its capitals and is still recognised. The refusal
// comes before the link and the invitation, so both records stay empty.
TEST_F(EmployeesControllerTest, ARegisteredAddressFailsWithItsMessageAndTouchesNoEmployee) {
    // The demo worker's account, linked to the employee Telo Quarnet.
    EXPECT_FALSE(await(controller().addWorker(u"Telo@Veltrano.demo"_s, u"X"_s, std::nullopt)));
    ASSERT_TRUE(state().hasError());
    // The message follows the strings object passed in, not the app language, which is Albanian in
    // this fixture.
    EXPECT_EQ(employeeErrorMessage(AppL10nEn(), state().error()), u"This email is already registered"_s);
    EXPECT_TRUE(employees->links.isEmpty());
    EXPECT_TRUE(employees->invitations.isEmpty());
    EXPECT_EQ(rows().size(), 3);
}

// When the link is refused the account already exists and is not taken back. The second try has to
// recognise it, though the address is typed differently, and go on from the link.
TEST_F(EmployeesControllerTest, AFailedLinkSaysSoAndTheSecondTryLinksTheAccountMadeBefore) {
    employees->failLinks = 1;
    EXPECT_FALSE(await(controller().addWorker(u"lina@firma.ch"_s, u"Lina"_s, u"secret1"_s)));
    ASSERT_TRUE(state().hasError());
    EXPECT_EQ(employeeErrorMessage(AppL10nDe(), state().error()),
              u"Das Konto wurde angelegt, aber nicht mit dem Mitarbeiter verknüpft. Bitte noch einmal speichern."_s);
    // The invitation comes after the link, so a refused link means that none is sent.
    EXPECT_TRUE(employees->invitations.isEmpty());
    // Counted after the first try, so it already includes the new account.
    const int accountsAfterFirst = int(accounts().size());

    EXPECT_TRUE(await(controller().addWorker(u" LINA@firma.ch"_s, u"Lina"_s, u"secret1"_s)))
        << "not refused as already registered";
    EXPECT_FALSE(state().hasError());
    EXPECT_EQ(accounts().size(), accountsAfterFirst) << "no second account";
    // Two entries, because the refused attempt is recorded as well.
    ASSERT_EQ(employees->links.size(), 2);
    EXPECT_EQ(employees->links[0], employees->links[1]) << "the same account is linked";
    EXPECT_TRUE(rows().last().hasAccount);
    EXPECT_EQ(employees->invitations.size(), 1);

    // Once linked, the address is an ordinary registered one again.
    EXPECT_FALSE(await(controller().addWorker(u"lina@firma.ch"_s, u"Lina"_s, u"secret1"_s)));
    EXPECT_EQ(employeeErrorMessage(AppL10nEn(), state().error()), u"This email is already registered"_s);
}

// The container is new and the stores are the same, so the unlinked account has to be recognised
// without anything the first controller remembered.
TEST_F(EmployeesControllerTest, AfterARestartTheNextTryLinksTheAccountWhoseLinkFailed) {
    employees->failLinks = 1;
    EXPECT_FALSE(await(controller().addWorker(u"lina@firma.ch"_s, u"Lina"_s, u"secret1"_s)));
    const int accountsAfterFirst = int(accounts().size());
    start();

    EXPECT_TRUE(await(controller().addWorker(u"Lina@Firma.ch "_s, u"Lina Berg"_s, u"secret1"_s)))
        << "not refused as already registered";
    EXPECT_FALSE(state().hasError());
    EXPECT_EQ(accounts().size(), accountsAfterFirst) << "no second account";
    ASSERT_EQ(employees->links.size(), 2);
    EXPECT_EQ(employees->links[0], employees->links[1]) << "the account made before is linked";
    // The employee gets the name of the second try, not the "Lina" of the first.
    EXPECT_EQ(rows().last().name, u"Lina Berg"_s);
    EXPECT_EQ(rows().last().email, u"lina@firma.ch"_s);
    EXPECT_TRUE(rows().last().hasAccount);
    EXPECT_EQ(employees->invitations.size(), 1);
}

TEST_F(EmployeesControllerTest, SaveDeleteAndActiveSwitchRunGuarded) {
    Employee telo = rows().first();
    EXPECT_TRUE(await(controller().setActive(telo, false)));
    EXPECT_FALSE(rows().first().isActive);
    EXPECT_TRUE(rows().first().hasAccount) << "the account link and e-mail stay";
    EXPECT_EQ(rows().first().email, telo.email);

    employees->failWrites = true;
    states.clear();
    EXPECT_FALSE(await(controller().save(telo.copyWith({.name = u"X"_s}))));
    // A guarded run reports exactly two statuses here, first loading and then the failure.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[0].isLoading());
    EXPECT_FALSE(states[0].hasError()) << "a plain loading state";
    EXPECT_TRUE(states[1].hasError());
    EXPECT_FALSE(await(controller().remove(telo.id)));
    EXPECT_TRUE(state().hasError());
    states.clear();
    employees->failWrites = false;
    // Not awaited yet: the loading status must be there as soon as the call returns, and the check
    // needs a look at it before the run ends.
    auto removing = controller().remove(telo.id);
    ASSERT_FALSE(states.empty());
    EXPECT_FALSE(states.front().hasError()) << "a new run starts without the old failure";
    EXPECT_TRUE(await(std::move(removing)));
    EXPECT_FALSE(state().hasError());
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(EmployeesControllerTest, AnOperationThatEndsAfterItsControllerWasDisposedStillAnswers) {
    // Set ahead of the save but read only once the gate opens, so the failure falls after the
    // controller has gone.
    employees->failWrites = true;
    employees->gate = std::make_shared<QPromise<void>>();
    // The promise is started and left unfinished, so the save stays suspended until finish is
    // called below.
    employees->gate->start();
    auto saving = controller().save(rows().first());
    EXPECT_TRUE(state().isLoading());
    // The only listener goes away while the save is still waiting, which leaves the controller
    // free to be disposed.
    sub.cancel();
    testing_support::drainEvents();  // the controller is disposed at the end of the turn
    employees->gate->finish();
    EXPECT_FALSE(await(std::move(saving))) << "the outcome is still answered";
    // Listening again brings up a new controller. The late failure of the old run must not show in
    // its status.
    sub = container->listen(employeesControllerProvider, [](const GuardedController::Status&) {});
    EXPECT_FALSE(state().hasError()) << "a new controller starts done";
}

TEST(EmployeeNameSuggestions, TheActiveEmployeesNamesInListOrder) {
    auto repo = std::make_shared<LocalEmployeesRepository>();
    state::ProviderContainer c(state::ContainerOptions{
        .overrides = {employeesRepositoryProvider.overrideWithValue(std::static_pointer_cast<EmployeesRepository>(repo))}});
    auto sub = c.listen(employeeNameSuggestionsProvider, [](const QStringList&) {}, true);
    EXPECT_TRUE(c.read(employeeNameSuggestionsProvider).isEmpty()) << "empty while loading";
    ASSERT_TRUE(testing_support::waitUntil([&] { return c.read(employeeNameSuggestionsProvider).size() == 3; }));
    // The middle one of the three stored employees is made inactive; the stream then delivers the
    // change, which the next wait looks for.
    await(repo->save(repo->rows()[1].copyWith({.isActive = false})));
    ASSERT_TRUE(testing_support::waitUntil([&] { return c.read(employeeNameSuggestionsProvider).size() == 2; }));
    EXPECT_EQ(c.read(employeeNameSuggestionsProvider), (QStringList{u"Ravin Venmoor"_s, u"Telo Quarnet"_s}));
    repo->dispose();
}
