/*
 * Checks the employee list, its cards and the form sheet for adding and editing, as a manager and
 * as a worker sees them. The helpers open the list, open the sheet from the add button or from a
 * card, and press its save button; the outcome is then read from the widgets, the snack bar and
 * the store beneath. Cards are sorted by name while rows() keeps insertion order, so one person
 * has a different index in each: Orvena is the first card but the second row. Effects that pass
 * through a task or a stream are awaited with waitUntil, as one drain may not be enough.
 */
#include "employees_fixture.h"

#include "core/widgets/async_value_widget.h"
#include "core/widgets/empty_state.h"
#include "features/auth/presentation/auth_field.h"
#include "features/employees/presentation/employee_form_sheet.h"
#include "features/employees/presentation/employees_screen.h"
#include "ui/controls.h"
#include "ui/sheet.h"
#include "ui/text.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace employee_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;
using Card = EmployeesScreen::Card;

namespace {

class EmployeesScreenTest : public EmployeeScreenTest {
protected:
    // Waits until there are as many cards as stored rows, so it suits only a list that loads and
    // is not filtered. Rows a test adds beforehand are included in the count.
    EmployeesScreen* open(int width = 1000) {
        auto* screen = show(new EmployeesScreen(*container), width);
        EXPECT_TRUE(waitUntil([&] { return screen->cards().size() == int(employees->inner.rows().size()); }));
        return screen;
    }
    static QStringList names(EmployeesScreen* screen) {
        QStringList out;
        for (Card* c : screen->cards()) out << c->nameText()->sourceText();
        return out;
    }
    // Searches the whole window and gives null when no sheet is open, which is how the tests
    // notice that a sheet has closed.
    EmployeeForm* form() const { return window->findChild<EmployeeForm*>(); }
    // Without a card the sheet opens for a new employee, with one it opens for editing that card's
    // employee. The result may be null if no sheet appeared.
    EmployeeForm* openForm(EmployeesScreen* screen, Card* card = nullptr) {
        // The cast gives both branches of the conditional one pointer type; the two buttons are
        // otherwise of different classes.
        QTest::mouseClick(card ? static_cast<QAbstractButton*>(card->editButton()) : screen->addButton(), Qt::LeftButton);
        drainEvents();
        return form();
    }
    // One drain is enough for the field checks, whose messages can be read right after. A save
    // that reaches the store still needs a wait for its result.
    void save(EmployeeForm* f) {
        QTest::mouseClick(f->saveButton(), Qt::LeftButton);
        drainEvents();
    }
};

TEST_F(EmployeesScreenTest, ListsTheEmployeesWithTheirPillsForAManager) {
    signInForeman();
    // Written to the inner store before the screen opens. The empty name sorts before the others,
    // which moves Telo from card 2 to card 3.
    await(employees->inner.save(Employee{.id = u"e-blank"_s, .name = {}, .isActive = false}));
    auto* screen = open();
    EXPECT_EQ(names(screen), (QStringList{QString(), u"Orvena Kelmadi"_s, u"Ravin Venmoor"_s, u"Telo Quarnet"_s}));
    Card* blank = screen->cards()[0];
    EXPECT_EQ(blank->avatarLetter(), u"?"_s);
    EXPECT_EQ(blank->pillLabels(), QStringList{u"Inaktiv"_s});
    EXPECT_FALSE(blank->activeSwitch()->isChecked());
    Card* telo = screen->cards()[3];
    EXPECT_EQ(telo->avatarLetter(), u"T"_s);
    EXPECT_EQ(telo->emailText()->sourceText(), QString::fromLatin1(demo_accounts::workerEmail));
    // The role comes from the accounts, which load apart from the employees, so a card can exist
    // before its pills are complete.
    ASSERT_TRUE(waitUntil([&] { return telo->pillLabels() == QStringList{u"Mitarbeiter"_s, u"Kann sich anmelden"_s}; }))
        << telo->pillLabels().join(u", "_s).toStdString();
    EXPECT_FALSE(telo->actions()->isHidden());
    EXPECT_FALSE(telo->roleButton()->isHidden()) << "the owner may change the worker's role";
    // Orvena is active and has no account, so there is nothing to mark with a pill.
    EXPECT_TRUE(screen->cards()[1]->pillLabels().isEmpty());
    EXPECT_FALSE(screen->addButton()->isHidden());
}

TEST_F(EmployeesScreenTest, SearchMatchesNamesAndEMailsAndShowsTheEmptyState) {
    signInForeman();
    await(employees->inner.save(Employee{.id = u"e-max"_s, .name = u"Lena Roth"_s, .email = u"Max.Roth@firma.ch"_s}));
    auto* screen = open();
    typeInto(screen->searchField(), u"  MAX "_s);
    drainEvents();
    EXPECT_EQ(names(screen), QStringList{u"Lena Roth"_s});
    EXPECT_TRUE(screen->emptyState()->isHidden());
    typeInto(screen->searchField(), u"zzz"_s);
    drainEvents();
    EXPECT_TRUE(names(screen).isEmpty());
    EXPECT_FALSE(screen->emptyState()->isHidden());
    EXPECT_EQ(screen->emptyState()->message(), u"Noch keine Mitarbeiter."_s);
    EXPECT_FALSE(screen->emptyState()->action()->isHidden());
    typeInto(screen->searchField(), {});
    drainEvents();
    // The three seeded employees and Lena Roth are back once the field is empty.
    EXPECT_EQ(screen->cards().size(), 4);
}

TEST_F(EmployeesScreenTest, AWorkerSeesCardsWithoutActionsAndATapOpensTheHourReport) {
    signInWorker();
    auto* screen = open();
    EXPECT_TRUE(screen->addButton()->isHidden());
    Card* orvena = screen->cards()[0];
    EXPECT_TRUE(orvena->actions()->isHidden());
    EXPECT_TRUE(orvena->pillLabels().isEmpty()) << "no pills without account for a worker";
    // Clicks the card itself, at a point given in the card's own coordinates; a worker reaches the
    // report this way although the actions are hidden.
    QTest::mouseClick(orvena, Qt::LeftButton, {}, QPoint(200, 20));
    drainEvents();
    EXPECT_EQ(location(), u"/employees/report/emp-orvena"_s);
}

// Builds cards directly, without a screen or the stores, so each case varies only the viewer and
// the employee. The viewer counts as a manager in each of the listed cases, which shows that this
// alone does not offer the role menu.
TEST_F(EmployeesScreenTest, TheRoleMenuOnlyWhereTheViewerMayChangeTheRole) {
    const AppUser owner{.id = u"u-owner"_s, .email = u"o@f.ch"_s, .role = UserRole::foreman, .isCompanyOwner = true};
    const AppUser foreman{.id = u"u-fm"_s, .email = u"f@f.ch"_s, .role = UserRole::foreman};
    const AppUser admin{.id = u"u-admin"_s, .email = u"a@f.ch"_s, .role = UserRole::admin};
    const AppUser worker{.id = u"u-w"_s, .email = u"w@f.ch"_s, .role = UserRole::worker};
    const QList<AppUser> accounts{owner, foreman, admin, worker};
    const auto employeeOf = [](const AppUser& a) {
        // The address is put in upper case on purpose: an employee is tied to an account by
        // e-mail, and the comparison has to ignore case.
        return Employee{.id = u"e-"_s + a.id, .name = u"X"_s, .email = a.email.toUpper(), .hasAccount = true};
    };
    const struct {
        const char* what;
        AppUser me;
        Employee employee;
        bool offered;
        QString entry;
    } cases[] = {
        {"owner on a worker", owner, employeeOf(worker), true, u"Zum Vorarbeiter machen"_s},
        {"admin on a foreman", admin, employeeOf(foreman), true, u"Zum Mitarbeiter machen"_s},
        {"own account", owner, employeeOf(owner), false, {}},
        {"an administrator's account", owner, employeeOf(admin), false, {}},
        {"a foreman who does not own the firm", foreman, employeeOf(worker), false, {}},
        {"no matching account", owner, Employee{.id = u"e"_s, .name = u"Y"_s, .hasAccount = true}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new card for each case, so no menu or pill is left over from the case before.
        Card card({.onReport = [](const Employee&) {}, .onInvite = [](const Employee&) {},
                   .onActive = [](const Employee&, bool) {}, .onEdit = [](const Employee&) {},
                   .onRole = [](const AppUser&, UserRole, const QString&) {}});
        card.setEmployee(c.employee, {.manager = true, .me = c.me, .accounts = accounts}, AppL10nDe());
        EXPECT_EQ(!card.roleButton()->isHidden(), c.offered);
        if (c.offered) {
            ASSERT_EQ(card.roleMenu()->actions().size(), 1);
            EXPECT_EQ(card.roleMenu()->actions().first()->text(), c.entry);
        }
    }
    // An account linked without a matching e-mail: can sign in, no role pill.
    Card card({.onReport = [](const Employee&) {}, .onInvite = [](const Employee&) {},
               .onActive = [](const Employee&, bool) {}, .onEdit = [](const Employee&) {},
               .onRole = [](const AppUser&, UserRole, const QString&) {}});
    card.setEmployee(Employee{.id = u"e"_s, .name = u"Y"_s, .hasAccount = true}, {.manager = false, .me = owner, .accounts = accounts},
                     AppL10nEn());
    EXPECT_EQ(card.pillLabels(), QStringList{u"Can sign in"_s});
}

TEST_F(EmployeesScreenTest, ARoleChangeGoesToTheAccountServiceAndSaysSo) {
    signInForeman();
    auto* screen = open();
    Card* telo = screen->cards()[2];
    // The button appears once the accounts have loaded and Telo's is found among them; before that
    // the menu may have no entry to trigger.
    ASSERT_TRUE(waitUntil([&] { return !telo->roleButton()->isHidden(); }));
    telo->roleMenu()->actions().first()->trigger();
    ASSERT_TRUE(waitUntil([&] { return snackText() == u"Zum Vorarbeiter machen"_s; }));
    // value(0) gives empty text while the list has no pills, where first() or an index would need
    // an element to exist.
    ASSERT_TRUE(waitUntil([&] { return telo->pillLabels().value(0) == u"Vorarbeiter"_s; }))
        << "the accounts are read again";
}

TEST_F(EmployeesScreenTest, FailedWritesOfTheListSayTheGenericError) {
    signInForeman();
    auto* screen = open();
    Card* ravin = screen->cards()[1];
    // Set after the list has loaded, so just the write from the switch fails.
    employees->failWrites = true;
    ravin->activeSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return snackText() == u"Etwas ist schiefgelaufen"_s; }));
    EXPECT_TRUE(ravin->activeSwitch()->isChecked()) << "the switch shows the stored state again";
    // Ravin is the second card but the third stored row, as the store keeps the seeded order Telo,
    // Orvena, Ravin.
    EXPECT_TRUE(employees->inner.rows()[2].isActive);

    employees->failWrites = false;
    // The failed click put the switch back on, so this click asks for inactive again and now gets
    // through.
    ravin->activeSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return ravin->pillLabels().contains(u"Inaktiv"_s); }));
    EXPECT_FALSE(employees->inner.rows()[2].isActive);
}

TEST_F(EmployeesScreenTest, InvitationsNeedAnEMailAddress) {
    signInForeman();
    auto* screen = open();
    // Orvena is seeded without an address, so the screen must stop before the store is called, and
    // the list of invited addresses stays empty.
    QTest::mouseClick(screen->cards()[0]->inviteButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(snackText(), u"Diese Person hat noch keine E-Mail-Adresse."_s);
    EXPECT_TRUE(employees->invited.isEmpty());
    QTest::mouseClick(screen->cards()[2]->inviteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return snackText() == u"Einladung gesendet"_s; }));
    EXPECT_EQ(employees->invited, QStringList{QString::fromLatin1(demo_accounts::workerEmail)});
}

TEST_F(EmployeesScreenTest, ALoadingFailureShowsTheErrorViewWithRetry) {
    signInForeman();
    // Set before the screen is built, because the flag counts when the watch starts. open() would
    // not do here, as it waits for cards that do not come.
    employees->failWatch = true;
    auto* screen = show(new EmployeesScreen(*container));
    ASSERT_TRUE(waitUntil([&] { return screen->listView()->shown() == AsyncValueView::Shown::error; }));
    // Cleared before the click, since the retry starts a new watch that reads the flag again.
    employees->failWatch = false;
    QTest::mouseClick(screen->listView()->errorView()->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 3; }));
}

TEST_F(EmployeesScreenTest, TheNewEmployeeFormChecksItsFieldsInEachMode) {
    signInForeman();
    auto* screen = open();
    EmployeeForm* f = openForm(screen);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title()->sourceText(), u"Mitarbeiter hinzufügen"_s);
    // A new employee has nothing to delete, so the form has no such button at all, where the
    // password field exists but is hidden.
    EXPECT_EQ(f->deleteButton(), nullptr);
    EXPECT_TRUE(f->nameField()->edit()->hasFocus());
    EXPECT_TRUE(f->passwordField()->isHidden());

    // Saves the untouched form: the name is required, while the address may stay blank as long as
    // no password is to be set.
    save(f);
    EXPECT_EQ(f->nameField()->errorText(), u"Pflichtfeld"_s);
    EXPECT_EQ(f->emailField()->errorText(), QString()) << "a blank e-mail passes without the switch";

    typeInto(f->nameField()->edit(), u"besa hoxha"_s);
    EXPECT_EQ(f->nameField()->text(), u"Besa Hoxha"_s) << "words capitalised while typing";
    // An address that is present has to be well formed even when it is optional.
    typeInto(f->emailField()->edit(), u"besa@"_s);
    save(f);
    EXPECT_EQ(f->emailField()->errorText(), u"Gültige E-Mail eingeben"_s);

    typeInto(f->emailField()->edit(), {});
    f->passwordSwitch()->click();
    EXPECT_FALSE(f->passwordField()->isHidden());
    // Three characters, below the minimum of six. Together with the blank address this shows both
    // messages after a single save.
    typeInto(f->passwordField()->edit(), u"abc"_s);
    save(f);
    EXPECT_EQ(f->emailField()->errorText(), u"Pflichtfeld"_s) << "the switch makes the e-mail required";
    EXPECT_EQ(f->passwordField()->errorText(), u"Mindestens 6 Zeichen"_s);
    EXPECT_EQ(employees->inner.rows().size(), 3) << "nothing saved";

    typeInto(f->emailField()->edit(), u"besa@firma.ch"_s);
    typeInto(f->passwordField()->edit(), u"geheim1"_s);
    // Return in the password field submits the form like the save button. The password now has
    // seven characters and the address is valid, so the save goes through and f must not be used
    // after the sheet has closed.
    QTest::keyClick(f->passwordField()->edit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return form() == nullptr; })) << "the sheet closes after the save";
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 4; }));
    // New rows are appended, so the last row is the one just created. With a password it is linked
    // to an account, and the address also received an invitation.
    EXPECT_EQ(employees->inner.rows().last().email, u"besa@firma.ch"_s);
    EXPECT_TRUE(employees->inner.rows().last().hasAccount);
    EXPECT_EQ(employees->invited, QStringList{u"besa@firma.ch"_s});
}

TEST_F(EmployeesScreenTest, ARegisteredAddressKeepsTheSheetOpenWithItsMessage) {
    signInForeman();
    auto* screen = open();
    EmployeeForm* f = openForm(screen);
    // The demo worker's address: its account is linked to an employee.
    typeInto(f->nameField()->edit(), u"Zweiter Telo"_s);
    typeInto(f->emailField()->edit(), QString::fromLatin1(demo_accounts::workerEmail));
    // The password switch is off, so the address is refused even though no new account was asked
    // for.
    save(f);
    ASSERT_TRUE(waitUntil([&] { return snackText() == u"Diese E-Mail ist bereits registriert"_s; }));
    // The same form object is still there, so the typed values survive and the enabled button
    // allows another try.
    ASSERT_EQ(form(), f) << "the sheet stays open";
    EXPECT_EQ(f->nameField()->text(), u"Zweiter Telo"_s);
    EXPECT_TRUE(f->saveButton()->isEnabled());
}

TEST_F(EmployeesScreenTest, EditingSavesTrimmedValuesAndDeletingRemoves) {
    signInForeman();
    auto* screen = open();
    // The first card is Orvena, stored as row 1, which is why rows()[1] is read below.
    EmployeeForm* f = openForm(screen, screen->cards()[0]);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title()->sourceText(), u"Mitarbeiter bearbeiten"_s);
    // A password can be set only while adding, so the form for editing has no switch.
    EXPECT_EQ(f->passwordSwitch(), nullptr);
    EXPECT_EQ(f->nameField()->text(), u"Orvena Kelmadi"_s);
    // The outer spaces must be gone from the stored address.
    typeInto(f->emailField()->edit(), u" orvena@firma.ch "_s);
    save(f);
    ASSERT_TRUE(waitUntil([&] { return form() == nullptr; }));
    EXPECT_EQ(employees->inner.rows()[1].email, u"orvena@firma.ch"_s);
    EXPECT_FALSE(employees->inner.rows()[1].hasAccount) << "a save links no account";

    // A failed save keeps the sheet and the typed text.
    f = openForm(screen, screen->cards()[0]);
    employees->failWrites = true;
    typeInto(f->nameField()->edit(), u"Orvena K"_s);
    save(f);
    ASSERT_TRUE(waitUntil([&] { return snackText() == u"Etwas ist schiefgelaufen"_s; }));
    EXPECT_EQ(form(), f);
    EXPECT_EQ(f->nameField()->text(), u"Orvena K"_s);
    // A failed delete says so too.
    ui::hideSnackBars(window.get());
    QTest::mouseClick(f->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return snackText() == u"Etwas ist schiefgelaufen"_s; }));
    EXPECT_EQ(form(), f);

    employees->failWrites = false;
    // One click deletes without a further question; the sheet closes and the list shrinks from
    // three cards to two.
    QTest::mouseClick(f->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return form() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 2; }));
    EXPECT_EQ(names(screen), (QStringList{u"Ravin Venmoor"_s, u"Telo Quarnet"_s}));
}

TEST_F(EmployeesScreenTest, TheListUpdatesARowInPlace) {
    signInForeman();
    auto* screen = open();
    // Keeps the card pointers from before the change. Comparing them afterwards shows that the
    // list updated its widgets instead of building new ones.
    const QList<Card*> before = screen->cards();
    // Only the address changes, so the id still leads to the same row and the unchanged name keeps
    // its place in the order.
    await(employees->inner.save(employees->inner.rows()[1].copyWith({.email = u"o@firma.ch"_s})));
    ASSERT_TRUE(waitUntil([&] { return before[0]->emailText()->sourceText() == u"o@firma.ch"_s; }));
    EXPECT_EQ(screen->cards(), before) << "the same card widgets";
}

}  // namespace

namespace {

TEST_F(EmployeesScreenTest, TheSheetTaskEndsWhenTheSheetCloses) {
    signInForeman();
    auto* screen = open();
    bool ended = false;
    // The coroutine takes what it needs as parameters, which are kept in its frame, while captures
    // would live in the lambda object. The frame holds just references to the container and to the
    // flag, so both must outlive the task.
    auto run = [](state::ProviderContainer& c, QWidget* anchor, bool& done) -> QCoro::Task<void> {
        auto showing = showEmployeeFormSheet(c, anchor, std::nullopt);
        co_await std::move(showing);
        done = true;
    };
    // Spawned and not awaited, because the task ends only after the sheet closes, and the test
    // itself has to close it.
    async::spawn(run(*container, screen, ended));
    drainEvents();
    auto* sheet = window->findChild<ui::ModalSheet*>();
    ASSERT_NE(sheet, nullptr);
    // The sheet is open and the task is still suspended; a task that ended as soon as the sheet
    // was shown would fail here.
    EXPECT_FALSE(ended);
    // Escape leaves the sheet without saving, and the awaiting task must resume in that case too.
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(form(), nullptr);
}

}  // namespace
