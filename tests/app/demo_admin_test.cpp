// The whole app on the in-memory backend: the demo administrator reaches the
// administration page from the shell, the settings page and the band of a
// viewed firm, creates an account, changes its role and adds a custom
// column.
#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "core/preferences/providers.h"
#include "core/widgets/app_card.h"
#include "features/admin/presentation/accounts_panel.h"
#include "features/admin/presentation/admin_screen.h"
#include "features/admin/presentation/columns_panel.h"
#include "features/admin/presentation/company_panel.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/presentation/auth_field.h"
#include "features/columns/presentation/column_dialogs.h"
#include "features/company/data/local_company_repository.h"
#include "features/company/data/providers.h"
#include "features/company/presentation/company_logo.h"
#include "features/home/presentation/home_hub_screen.h"
#include "features/platform/data/providers.h"
#include "features/platform/presentation/platform_console.h"
#include "features/settings/presentation/settings_screen.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/controls.h"
#include "ui/text.h"
#include "features/platform/data/local_platform_repository.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::waitUntil;

namespace demo_admin_test {
namespace {

// The visible navigation entry or button with this text, or none.
QAbstractButton* entryNamed(QWidget& window, const QString& text) {
    // The search covers all descendants and compares the full text. Hidden buttons with the same
    // text are passed over, since a click on one would not stand for what a user can do.
    for (auto* b : window.findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// Waits until the administration page exists and is visible, and gives null when the wait runs
// out, so callers have to check the result before they use it.
AdminScreen* shownAdminScreen(QWidget& window) {
    AdminScreen* screen = nullptr;
    // The page is looked up again at each poll, because navigation may build it only later. The
    // assignment comes first, and a null result ends the condition before isVisible is called.
    if (!waitUntil([&] { return (screen = window.findChild<AdminScreen*>()) && screen->isVisible(); })) return nullptr;
    return screen;
}

TEST(DemoAdministrator, CreatesAnAccountChangesItsRoleAndAddsAColumn) {
    // The preferences live in a temporary directory, so the run starts without stored settings and
    // leaves none behind. Declared first, the directory is removed last, after the window and the
    // container are gone.
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    // The container belongs to startup, which therefore has to stay alive as long as the window.
    auto& c = *startup.container;
    VeltranoApp window(c);
    window.resize(1280, 900);
    // Needed for the checks below: isVisible is false for the children of a window that was not
    // shown.
    window.show();

    // Without a signed-in user the redirect answers with the sign-in page, so none of the later
    // steps could be reached.
    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::adminEmail),
                                                 demo_accounts::Passwords::fromEnvironment().admin));
    // The home page comes up only after the sign-in state has changed and the router has run its
    // redirect again, so the test polls for it.
    ASSERT_TRUE(waitUntil([&] {
        auto* home = window.findChild<HomeHubScreen*>();
        return home && home->isVisible();
    }));

    // The shell's "Verwaltung" leads to the page.
    QAbstractButton* nav = nullptr;
    // The pointer is filled inside the poll, since the entry need not be there as soon as the home
    // page is.
    ASSERT_TRUE(waitUntil([&] { return (nav = entryNamed(window, u"Verwaltung"_s)) != nullptr; }));
    QTest::mouseClick(nav, Qt::LeftButton);
    AdminScreen* admin = shownAdminScreen(window);
    ASSERT_NE(admin, nullptr);
    // Checks the router besides the widget: the visible page and the current location have to
    // agree.
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/admin"_s);
    ASSERT_NE(admin->accountsPanel(), nullptr);
    AccountsPanel* accounts = admin->accountsPanel();
    // The demo data holds three accounts. This count is the starting point for the four expected
    // after the new account is stored.
    ASSERT_TRUE(waitUntil([&] { return accounts->rows().size() == 3; }));

    // A new account.
    QTest::mouseClick(accounts->addButton(), Qt::LeftButton);
    AccountDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<AccountDialog*>()) && dialog->isVisible(); }));
    // The name is typed in lower case and expected back as "Besa Hoxha" in the new row, so the
    // capitalisation is covered as well.
    QTest::keyClicks(dialog->nameField()->edit(), u"besa hoxha"_s);
    QTest::keyClicks(dialog->emailField()->edit(), u"besa@veltrano.demo"_s);
    QTest::keyClicks(dialog->passwordField()->edit(), u"anfang1"_s);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The closed dialog is the sign that the form was accepted. From here on the dialog pointer
    // must not be used, because the object is gone.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<AccountDialog*>() == nullptr; }, 5000));
    AccountsPanel::Row* besa = nullptr;
    // The row is found by its e-mail address, so the test does not depend on where the list puts a
    // new account.
    ASSERT_TRUE(waitUntil([&] {
        for (auto* row : accounts->rows())
            if (row->account().email == u"besa@veltrano.demo"_s) besa = row;
        return besa != nullptr;
    }));
    EXPECT_EQ(besa->nameText()->sourceText(), u"Besa Hoxha"_s);
    // No role was chosen in the dialog, so this fixes worker as the role a new account starts
    // with.
    EXPECT_EQ(besa->account().role, UserRole::worker);
    // The line stands outside the accounts list and has to follow by itself: three accounts and
    // the new one make four. On failure the text last shown is printed.
    ASSERT_TRUE(waitUntil([&] { return admin->employeesLine() == u"4 Mitarbeiter"_s; }))
        << admin->employeesLine().toStdString();

    // Its role, through the row's menu.
    QAction* role = besa->action(AccountsPanel::Action::role);
    ASSERT_NE(role, nullptr);
    // The entry names the role it leads to and not the present one: a worker is offered the step
    // to foreman.
    EXPECT_EQ(role->text(), u"Zum Vorarbeiter machen"_s);
    // Triggers the action directly, so no popup menu has to be opened and closed by the test.
    role->trigger();
    // Looks the row up by its address at each poll and does not reuse besa, as the list may put
    // new row widgets in place when an account changes.
    ASSERT_TRUE(waitUntil([&] {
        for (auto* row : accounts->rows())
            if (row->account().email == u"besa@veltrano.demo"_s) return row->account().role == UserRole::foreman;
        return false;
    }, 5000));

    // A custom column.
    ColumnsPanel* columns = admin->columnsPanel();
    ASSERT_NE(columns, nullptr);
    QTest::mouseClick(columns->addButton(), Qt::LeftButton);
    ColumnDialog* column = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (column = window.findChild<ColumnDialog*>()) && column->isVisible(); }));
    QTest::keyClicks(column->labelField(), u"Material"_s);
    QTest::mouseClick(column->saveButton(), Qt::LeftButton);
    // Exactly one row is expected, so the demo data must start without custom columns.
    ASSERT_TRUE(waitUntil([&] { return columns->rows().size() == 1; }));
    EXPECT_EQ(columns->rows().first()->labelText()->sourceText(), u"Material"_s);

    // Takes a picture only when VELTRANO_GALLERY_DIR is set. The pause lets pending painting
    // finish first, and the result of the save has no influence on the test.
    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        QTest::qWait(400);
        window.grab().save(shots + u"/app-admin.png"_s);
    }

    // The settings page's "Verwaltung" leads there too.
    c.read(goRouterProvider)->goNamed(u"settings"_s);
    SettingsScreen* settings = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (settings = window.findChild<SettingsScreen*>()) && settings->isVisible(); }));
    ASSERT_TRUE(settings->adminRow()->isVisible());
    // A simulated click goes to exactly the widget it is given, so it has to be sent to the card
    // inside the row and not to the row around it.
    auto* card = settings->adminRow()->findChild<AppCard*>();
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    // The page is looked up afresh, since the earlier admin pointer may belong to a page that was
    // removed when the settings opened.
    ASSERT_NE(shownAdminScreen(window), nullptr);
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/admin"_s);
}

// The demo's firms, with one in view until it is closed.
class ViewedFirm final : public PlatformRepository {
public:
    // Most calls go on to the local demo repository. Only the question which firm is in view and
    // the closing of it are answered here, through the closed flag.
    QCoro::Task<PlatformOverview> overview() override { return demo.overview(); }
    QCoro::Task<QList<PlatformCompany>> companies() override { return demo.companies(); }
    QCoro::Task<QList<PlatformPerson>> people() override { return demo.people(); }
    QCoro::Task<std::optional<PlatformCompanyDetail>> companyDetail(QString id) override {
        return demo.companyDetail(std::move(id));
    }
    // Reports a firm from the start, without a preceding openCompany, so the band is there right
    // after the sign-in.
    QCoro::Task<std::optional<QString>> viewingCompany() override {
        std::optional<QString> name;
        if (!closed) name = u"Bau Kovač"_s;
        co_return name;
    }
    // Does not touch closed, so after a close no firm comes into view again.
    QCoro::Task<void> openCompany(QString id) override { return demo.openCompany(std::move(id)); }
    QCoro::Task<void> closeCompany() override {
        // A lasting change: later calls of viewingCompany return nothing.
        closed = true;
        co_return;
    }
    QCoro::Task<void> setCompanyActive(QString id, bool active) override {
        return demo.setCompanyActive(std::move(id), active);
    }
    QCoro::Task<void> setPersonStatus(QString personId, QString status) override {
        return demo.setPersonStatus(std::move(personId), std::move(status));
    }
    QCoro::Task<void> deleteCompany(QString id) override { return demo.deleteCompany(std::move(id)); }
    QCoro::Task<BroadcastResult> broadcast(Audience audience, QString body, NoticeChannel channel, QString subject,
                                           bool test) override {
        return demo.broadcast(audience, std::move(body), channel, std::move(subject), test);
    }

    LocalPlatformRepository demo;
    // Public, so the test can see whether the click on the band reached the repository.
    bool closed = false;
};

TEST(DemoAdministrator, LeavingAViewedFirmLandsOnTheAdministrationPage) {
    // One click in the band has to do two things: close the firm in the repository and bring up
    // the administration page.
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    // The test keeps its own pointer to the repository, so it can read closed while the container
    // uses the same object.
    auto viewed = std::make_shared<ViewedFirm>();
    // The app runs on this second container, because the replacements are given when a container
    // is made; startup only lends its preferences. The cast gives the pointer the interface type
    // that the provider holds.
    state::ProviderContainer c(state::ContainerOptions{
        .overrides = {sharedPreferencesProvider.overrideWithValue(startup.preferences),
                      platformRepositoryProvider.overrideWithValue(std::static_pointer_cast<PlatformRepository>(viewed))}});
    VeltranoApp window(c);
    window.resize(1280, 900);
    window.show();

    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::adminEmail),
                                                 demo_accounts::Passwords::fromEnvironment().admin));
    QPushButton* leave = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Found by object name, which does not depend on the language of the text. The wording is
        // checked separately below.
        leave = window.findChild<QPushButton*>(u"leaveFirmButton"_s);
        return leave && leave->isVisible();
    }));
    EXPECT_EQ(leave->text(), u"Zurück zu meiner Firma"_s);
    QTest::mouseClick(leave, Qt::LeftButton);
    // No navigation entry was clicked, so the page can only have been opened by the band's button.
    // On failure the location reached is printed.
    ASSERT_NE(shownAdminScreen(window), nullptr) << c.read(goRouterProvider)->current().location().toStdString();
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/admin"_s);
    EXPECT_TRUE(viewed->closed);
    // The same button has to be hidden and not deleted, as the pointer is still read here.
    EXPECT_TRUE(waitUntil([&] { return !leave->isVisible(); }));
}

// Two firms' profiles behind one door, as the hosted service keeps them:
// what is read and written is the profile of the firm in view, which the
// platform console's "open" and the band's "Zurück zu meiner Firma" switch.
struct TwoFirms {
    // Two complete repositories, so a value written to the wrong firm shows up in the other one
    // and can be checked there.
    std::shared_ptr<LocalCompanyRepository> own = std::make_shared<LocalCompanyRepository>();
    std::shared_ptr<LocalCompanyRepository> other = std::make_shared<LocalCompanyRepository>();
    std::optional<QString> viewing;  // the name of the firm opened from the console
    // Decided anew at each call. A caller that keeps the reference across a switch goes on working
    // with the firm that was in view before.
    CompanyRepository& inView() { return viewing ? *other : *own; }
};

// Holds no profile itself; each call goes to the firm that is in view when it is made. A stream
// from watchCompany therefore stays with the firm it was opened on, and after a switch the app has
// to ask for a new one to see the other profile.
class FirmInView final : public CompanyRepository {
public:
    explicit FirmInView(std::shared_ptr<TwoFirms> firms) : firms_(std::move(firms)) {}
    async::Stream<Company> watchCompany() override { return firms_->inView().watchCompany(); }
    QCoro::Task<void> saveProfile(Company company) override { return firms_->inView().saveProfile(std::move(company)); }
    QCoro::Task<void> saveOnboarding(QString industry, QString name, QString teamSize) override {
        return firms_->inView().saveOnboarding(std::move(industry), std::move(name), std::move(teamSize));
    }
    QCoro::Task<void> saveName(QString name) override { return firms_->inView().saveName(std::move(name)); }
    QCoro::Task<void> saveNotifications(QString email, bool enabled) override {
        return firms_->inView().saveNotifications(std::move(email), enabled);
    }
    QCoro::Task<void> saveLogo(std::optional<QByteArray> bytes) override {
        return firms_->inView().saveLogo(std::move(bytes));
    }
    // The repositories belong to the shared TwoFirms, which the test goes on reading, so there is
    // nothing to release here.
    void dispose() override {}

private:
    std::shared_ptr<TwoFirms> firms_;
};

// The platform side of the switch: openCompany and closeCompany set and clear the viewing name
// that FirmInView goes by, because both classes share one TwoFirms. The remaining calls go to the
// local demo repository.
class OpensFirms final : public PlatformRepository {
public:
    explicit OpensFirms(std::shared_ptr<TwoFirms> firms) : firms_(std::move(firms)) {}
    QCoro::Task<PlatformOverview> overview() override { return demo.overview(); }
    QCoro::Task<QList<PlatformCompany>> companies() override { return demo.companies(); }
    QCoro::Task<QList<PlatformPerson>> people() override { return demo.people(); }
    QCoro::Task<std::optional<PlatformCompanyDetail>> companyDetail(QString id) override {
        return demo.companyDetail(std::move(id));
    }
    QCoro::Task<std::optional<QString>> viewingCompany() override {
        const std::optional<QString> name = firms_->viewing;
        co_return name;
    }
    QCoro::Task<void> openCompany(QString id) override {
        // The id is looked up in the demo list because viewing holds a name. An id that is not in
        // the list leaves viewing as it was and reports no failure.
        auto reading = demo.companies();
        const QList<PlatformCompany> all = co_await std::move(reading);
        for (const PlatformCompany& firm : all)
            if (firm.id == id) firms_->viewing = firm.name;
    }
    QCoro::Task<void> closeCompany() override {
        // With viewing empty, inView gives the administrator's own firm again.
        firms_->viewing.reset();
        co_return;
    }
    QCoro::Task<void> setCompanyActive(QString id, bool active) override {
        return demo.setCompanyActive(std::move(id), active);
    }
    QCoro::Task<void> setPersonStatus(QString personId, QString status) override {
        return demo.setPersonStatus(std::move(personId), std::move(status));
    }
    QCoro::Task<void> deleteCompany(QString id) override { return demo.deleteCompany(std::move(id)); }
    QCoro::Task<BroadcastResult> broadcast(Audience audience, QString body, NoticeChannel channel, QString subject,
                                           bool test) override {
        return demo.broadcast(audience, std::move(body), channel, std::move(subject), test);
    }

    LocalPlatformRepository demo;

private:
    std::shared_ptr<TwoFirms> firms_;
};

// An administrator opens another firm from the platform console, looks at
// its administration page, goes back to his own firm from there and saves
// the protocol mails and the name: his firm keeps its own name and address.
TEST(DemoAdministrator, AfterLeavingAnotherFirmTheCompanyPanelWritesOnlyHisOwnFirmsValues) {
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    auto firms = std::make_shared<TwoFirms>();
    // Gives the other firm a name and address that can be recognised later. setupDone is true so
    // that the redirect has no reason to lead to the set-up page while this firm is in view.
    testing_support::await(firms->other->saveProfile(Company{.name = u"Bau Quarnet"_s,
                                                             .city = u"Graz"_s,
                                                             .setupDone = true,
                                                             .notificationEmail = u"buero@bau-quarnet.demo"_s,
                                                             .notificationsEnabled = true}));
    // A copy taken before the window exists. It is the measure for all later checks of the
    // administrator's own firm.
    const Company own = firms->own->current();
    // Both replacements get the same TwoFirms, so opening a firm through the platform repository
    // changes what the company repository reads and writes.
    state::ProviderContainer c(state::ContainerOptions{
        .overrides = {sharedPreferencesProvider.overrideWithValue(startup.preferences),
                      companyRepositoryProvider.overrideWithValue(
                          std::static_pointer_cast<CompanyRepository>(std::make_shared<FirmInView>(firms))),
                      platformRepositoryProvider.overrideWithValue(
                          std::static_pointer_cast<PlatformRepository>(std::make_shared<OpensFirms>(firms)))}});
    VeltranoApp window(c);
    window.resize(1280, 900);
    window.show();
    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::adminEmail),
                                                 demo_accounts::Passwords::fromEnvironment().admin));

    // The console opens "Bau Quarnet".
    PlatformConsole* console = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (console = window.findChild<PlatformConsole*>()) && console->isVisible(); }));
    // The three rows come from the demo list. "Bau Quarnet" has to be among them, since
    // openCompany takes the name from that list.
    ASSERT_TRUE(waitUntil([&] { return console->firmRows().size() == 3; }));
    PlatformConsole::FirmRow* quarnet = nullptr;
    for (auto* row : console->firmRows())
        if (row->titleText() == u"Bau Quarnet") quarnet = row;
    ASSERT_NE(quarnet, nullptr);
    // Runs openCompany, which sets viewing and so turns the company repository to the other firm.
    QTest::mouseClick(quarnet->openButton(), Qt::LeftButton);
    QPushButton* leave = nullptr;
    // The visible band shows that the app has taken notice of the switch, not only the repository.
    ASSERT_TRUE(waitUntil([&] {
        leave = window.findChild<QPushButton*>(u"leaveFirmButton"_s);
        return leave && leave->isVisible();
    }));

    // Its administration page shows its profile.
    QAbstractButton* nav = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (nav = entryNamed(window, u"Verwaltung"_s)) != nullptr; }));
    QTest::mouseClick(nav, Qt::LeftButton);
    AdminScreen* admin = shownAdminScreen(window);
    ASSERT_NE(admin, nullptr);
    CompanyPanel* panel = admin->companyPanel();
    ASSERT_NE(panel, nullptr);
    // The texts are read only after the panel shows its fields.
    ASSERT_TRUE(waitUntil([&] { return panel->showsFields(); }));
    // Makes sure that the panel really held the other firm's values. Without this the later checks
    // could pass although nothing had been carried over.
    EXPECT_EQ(panel->nameField()->text(), u"Bau Quarnet"_s);
    EXPECT_EQ(panel->recipientField()->text(), u"buero@bau-quarnet.demo"_s);

    // Back to his own firm: the page stays and now holds his firm's values.
    QTest::mouseClick(leave, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !leave->isVisible(); }));
    // Requires the very same page object. Its fields were already filled with the other firm's
    // values, so they have to be replaced in place; a newly built page would not test that.
    ASSERT_EQ(shownAdminScreen(window), admin) << "the same page";
    ASSERT_EQ(admin->companyPanel(), panel);
    // The letter in the logo comes from the firm's name, so the wait covers the arrival of the own
    // profile as well as the fields being there.
    ASSERT_TRUE(waitUntil([&] { return panel->showsFields() && panel->logo()->letter() == own.name.left(1); }));
    EXPECT_EQ(panel->nameField()->text(), own.name);
    EXPECT_EQ(panel->recipientField()->text(), own.notificationEmail);

    // "Protokoll-Mails" off and "Speichern": his firm keeps its name and address.
    QTest::mouseClick(panel->notificationsSwitch(), Qt::LeftButton);
    // The switch writes without a save button. Waiting for the repository keeps this write apart
    // from the two saves that follow.
    ASSERT_TRUE(waitUntil([&] { return !firms->own->current().notificationsEnabled; }));
    // Nothing was typed, so the two saves write what the fields hold. A value left from "Bau
    // Quarnet" would now end up in the administrator's own firm.
    QTest::mouseClick(panel->saveNameButton(), Qt::LeftButton);
    QTest::mouseClick(panel->saveNotificationsButton(), Qt::LeftButton);
    // The saves are expected to change nothing, so there is no condition to wait for. Handling the
    // pending events and a short pause give a wrong write the time to arrive before the checks.
    testing_support::drainEvents();
    QTest::qWait(100);
    // Compared with the copy from the start, since the repository itself may have been written to
    // by now.
    EXPECT_EQ(firms->own->current().name, own.name);
    EXPECT_EQ(firms->own->current().notificationEmail, own.notificationEmail);
    EXPECT_FALSE(firms->own->current().notificationsEnabled);
    EXPECT_EQ(firms->other->current().name, u"Bau Quarnet"_s) << "the other firm is not touched";
    EXPECT_EQ(firms->other->current().notificationEmail, u"buero@bau-quarnet.demo"_s);
    // The switch was turned off while the own firm was in view, so the value stored for the other
    // firm at the start has to remain true.
    EXPECT_TRUE(firms->other->current().notificationsEnabled);
}

}  // namespace
}  // namespace demo_admin_test
