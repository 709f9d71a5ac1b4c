/*
 * Checks what the admin screen shows to whom and how it follows changes while open. The tests sign
 * in through the fixture, build the screen on the fixture's container and then read it through its
 * accessors, which give null for a panel that is not there. Changes are made behind the screen, in
 * the repositories, the language or the session, and have to reach it over the container. A test
 * that needs another repository must replace the container before it signs in and shows the
 * screen.
 */
#include "admin_fixture.h"

#include "core/widgets/page_header.h"
#include "features/admin/presentation/accounts_panel.h"
#include "features/admin/presentation/admin_screen.h"
#include "features/admin/presentation/columns_panel.h"
#include "features/admin/presentation/company_panel.h"
#include "features/settings/presentation/settings_section.h"
#include "ui/text.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace admin_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

class AdminScreenTest : public AdminTest {};

// The order of the cases matters: the session lasts from one to the next, so the case with nobody
// signed in has to come first. Using a different language in each also covers both wordings of the
// notice.
TEST_F(AdminScreenTest, AnybodyButAnAdministratorSeesOnlyTheNotice) {
    struct Case {
        const char* who;
        std::function<void()> signInAs;
        QLocale::Language language;
        QString notice;
    };
    const QList<Case> cases{{"nobody signed in", [] {}, QLocale::German, u"Nur für Administratoren"_s},
                            {"a foreman", [this] { signInForeman(); }, QLocale::English, u"Admins only"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        c.signInAs();
        setLanguage(c.language);
        auto* screen = show(new AdminScreen(*container));
        EXPECT_EQ(screen->notice()->sourceText(), c.notice);
        EXPECT_TRUE(screen->notice()->isVisible());
        EXPECT_FALSE(screen->subtitle()->isVisible());
        // The panels must be missing altogether, not just hidden like the subtitle.
        EXPECT_EQ(screen->companyPanel(), nullptr);
        EXPECT_EQ(screen->accountsPanel(), nullptr);
        EXPECT_EQ(screen->columnsPanel(), nullptr);
        EXPECT_EQ(screen->employeesSection(), nullptr);
        EXPECT_TRUE(screen->findChildren<SettingsSection*>().isEmpty());
        // The back button leads to the settings.
        ASSERT_NE(screen->header()->backButton(), nullptr);
        QTest::mouseClick(screen->header()->backButton(), Qt::LeftButton);
        drainEvents();
        EXPECT_EQ(location(), u"/settings"_s);
        // Back to the start for the next case; otherwise the location would already be the
        // settings and the check would pass without a working button.
        router->go(u"/admin"_s);
    }
    // Nobody loaded the firm's accounts for the notice.
    EXPECT_EQ(auth->accountLists, 0);
}

// No language is chosen at first, so the German texts are the ones expected on empty preferences.
TEST_F(AdminScreenTest, AnAdministratorSeesThePanelsInOrderAndTheEmployeeCount) {
    signInAdmin();
    auto* screen = show(new AdminScreen(*container));
    EXPECT_FALSE(screen->notice()->isVisible());
    EXPECT_EQ(screen->title()->sourceText(), u"Verwaltung"_s);
    EXPECT_EQ(screen->subtitle()->sourceText(), u"Firma, Spalten und Konten verwalten."_s);
    ASSERT_NE(screen->companyPanel(), nullptr);
    ASSERT_NE(screen->accountsPanel(), nullptr);
    ASSERT_NE(screen->columnsPanel(), nullptr);
    ASSERT_NE(screen->employeesSection(), nullptr);
    // From top to bottom: company, accounts, columns, employees.
    const QList<QWidget*> order{screen->companyPanel(), screen->accountsPanel(), screen->columnsPanel(),
                                screen->employeesSection()};
    // mapTo turns each panel's top left corner into the screen's coordinates, which makes them
    // comparable whatever their parents are. Four panels give three pairs: i = 1 compares company
    // with accounts, and a failure prints the index of the lower one.
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->mapTo(screen, QPoint()).y(), order[i]->mapTo(screen, QPoint()).y()) << i;

    // The count comes in over a stream after the screen is built, so it is waited for; a failure
    // prints the line that was shown instead.
    ASSERT_TRUE(waitUntil([&] { return screen->employeesLine() == u"3 Mitarbeiter"_s; })) << screen->employeesLine().toStdString();
    EXPECT_EQ(screen->employeesSection()->title()->sourceText(), u"Mitarbeiter"_s);
    EXPECT_EQ(screen->manageEmployeesButton()->text(), u"Mitarbeiter verwalten"_s);
    QTest::mouseClick(screen->manageEmployeesButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(location(), u"/employees"_s);

    // The screen stays open during the switch, so its texts have to change in place.
    setLanguage(QLocale::English);
    EXPECT_EQ(screen->employeesLine(), u"3 Employees"_s);
    EXPECT_EQ(screen->title()->sourceText(), u"Administration"_s);

    // No employees: "0 Employees".
    for (const Employee& e : employees->rows()) await(employees->remove(e.id));
    // The removals went to the repository directly, so the line can only follow through the
    // employee stream.
    EXPECT_TRUE(waitUntil([&] { return screen->employeesLine() == u"0 Employees"_s; }));
}

// An employee list that fails counts 0; the page still shows.
class FailingEmployees final : public EmployeesRepository {
public:
    async::Stream<QList<Employee>> watchEmployees() override {
        // The error is added before the stream is handed out, and no list is ever added, so the
        // screen gets nothing to count.
        failing.addError(std::make_exception_ptr(std::runtime_error("employees unreachable")));
        return failing.stream();
    }
    // The rest of the interface succeeds without doing anything, which leaves the list as the only
    // thing that fails here.
    QCoro::Task<void> save(Employee) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
    QCoro::Task<void> ensureNames(QStringList) override { co_return; }
    QCoro::Task<Employee> ensureAccountEmployee(QString, QString, std::optional<QString>) override { co_return Employee{}; }
    QCoro::Task<bool> hasAccountEmployee(QString, QString) override { co_return false; }
    QCoro::Task<bool> sendInvitation(QString, QString, QString) override { co_return true; }
    void dispose() override {}
    async::StreamController<QList<Employee>> failing;
};

TEST_F(AdminScreenTest, AFailedEmployeeListCountsNone) {
    auto failing = std::make_shared<FailingEmployees>();
    auto* p = &profiles;
    // Takes the place of the container from SetUp, which was built over the working employees. The
    // account service, router and profile stream stay the same, so the fixture's helpers work
    // unchanged. The company repository and photo service are not overridden, as this test neither
    // saves a profile nor picks a picture.
    container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
        .overrides = {sharedPreferencesProvider.overrideWithValue(prefs),
                      authRepositoryProvider.overrideWithValue(std::static_pointer_cast<AuthRepository>(auth)),
                      employeesRepositoryProvider.overrideWithValue(std::static_pointer_cast<EmployeesRepository>(failing)),
                      customColumnsRepositoryProvider.overrideWithValue(
                          std::static_pointer_cast<CustomColumnsRepository>(columns)),
                      companyStreamProvider.overrideWith([p](state::Ref&) { return p->stream(); }),
                      goRouterProvider.overrideWithValue(router)}});
    // The listener from SetUp belonged to the replaced container, so the new one needs its own.
    userSub = container->listen(currentUserProvider, [](const std::optional<AppUser>&) {}, true);
    signInAdmin();
    auto* screen = show(new AdminScreen(*container));
    drainEvents();
    EXPECT_EQ(screen->employeesLine(), u"0 Mitarbeiter"_s);
    // The failure stays confined to the count; the other panels are still built.
    EXPECT_NE(screen->accountsPanel(), nullptr);
}

TEST_F(AdminScreenTest, ThePanelsGoWhenTheAccountStopsBeingAnAdministrator) {
    signInAdmin();
    auto* screen = show(new AdminScreen(*container));
    ASSERT_NE(screen->accountsPanel(), nullptr);
    // Signs out at the service and not through the screen, which therefore has to notice the
    // change of user by itself.
    await(auth->signOut());
    ASSERT_TRUE(waitUntil([&] { return screen->accountsPanel() == nullptr; }));
    drainEvents();
    EXPECT_TRUE(screen->notice()->isVisible());
    // A null accessor alone does not prove that the widget is gone, so the children are searched
    // too, once pending events have run.
    EXPECT_TRUE(screen->findChildren<AccountsPanel*>().isEmpty());
}

}  // namespace
