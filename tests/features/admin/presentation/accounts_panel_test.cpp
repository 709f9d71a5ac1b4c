/*
 * Drives the accounts panel and its dialogs as an administrator would and checks the rows, menus
 * and messages that result. The tests sign in first, then open the panel, which fills its rows
 * from the accounts stream. Menu actions go to the fixture's repository, where a test can plant a
 * failure for the next call or change accounts behind the panel's back through the inner
 * repository. Results come back over the event loop, so the tests wait for a visible effect: a
 * row, a pill, a closed dialog or a snack bar.
 */
#include "admin_fixture.h"

#include "core/widgets/app_pill.h"
#include "features/admin/presentation/accounts_panel.h"
#include "features/auth/domain/auth_failure.h"
#include "features/auth/presentation/auth_field.h"
#include "ui/controls.h"
#include "ui/text.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace admin_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;
using Action = AccountsPanel::Action;

namespace {

// Adds ways to open the panel and to find a row or read its menu.
class AccountsPanelTest : public AdminTest {
protected:
    // Returns once the three demo accounts are listed, so tests can look up rows at once. The
    // default width is enough for the one-line layout.
    AccountsPanel* showPanel(int width = 1000) {
        auto* panel = show(new AccountsPanel(*container), width, 900);
        EXPECT_TRUE(waitUntil([&] { return panel->rows().size() == 3; }));
        return panel;
    }
    static AccountsPanel::Row* rowOf(AccountsPanel* panel, const QString& email) {
        // Searches the rows as they are now and gives null for an unknown address. Look a row up
        // again after a change that may have replaced it.
        for (auto* row : panel->rows())
            if (row->account().email == email) return row;
        return nullptr;
    }
    // The menu's entries as "text" or "text (off)" for disabled ones.
    static QStringList menuOf(AccountsPanel::Row* row) {
        QStringList out;
        for (QAction* a : row->menu()->actions()) out << (a->isEnabled() ? a->text() : a->text() + u" (off)"_s);
        return out;
    }
};

TEST_F(AccountsPanelTest, EachAccountShowsItsRoleStatusAndTheMenuItAllows) {
    signInAdmin();
    // Set on the inner repository before the panel opens, so that it starts with a blocked foreman
    // and a waiting worker beside the administrator.
    await(auth->inner->setStatus(u"user-vorarbeiter"_s, MembershipStatus::blocked));
    await(auth->inner->setStatus(u"user-telo"_s, MembershipStatus::pending));
    auto* panel = showPanel();
    // Having three rows does not yet prove that the statuses have arrived, so the test waits for a
    // pill as well.
    ASSERT_TRUE(waitUntil([&] { return rowOf(panel, u"telo@veltrano.demo"_s)->statusPill()->isVisible(); }));

    // An empty pill text means that the pill is hidden, and its tone is then not compared.
    struct Case {
        QString email, name, detail, badge, pill;
        PillTone tone;
        bool mine;
        QStringList menu;
    };
    // The administrator's own row has the role change and the deletion switched off and no status
    // entry at all, hence four entries and not five. The waiting worker's second line also names
    // the foreman he belongs to.
    const QList<Case> cases{
        {u"admin@veltrano.demo"_s, u"Admin"_s, u"admin@veltrano.demo"_s, u"Administrator"_s, {}, PillTone::neutral, true,
         {u"Zum Vorarbeiter machen (off)"_s, u"Passwort setzen"_s, u"Anmeldecode senden"_s, u"Konto löschen (off)"_s}},
        {u"jorin@veltrano.demo"_s, u"Jorin Vorarbeiter"_s, u"jorin@veltrano.demo"_s, u"Vorarbeiter"_s, u"Gesperrt"_s,
         PillTone::danger, false,
         {u"Zum Mitarbeiter machen"_s, u"Entsperren"_s, u"Passwort setzen"_s, u"Anmeldecode senden"_s, u"Konto löschen"_s}},
        {u"telo@veltrano.demo"_s, u"Telo Quarnet"_s, u"telo@veltrano.demo · Bei Jorin Vorarbeiter"_s, u"Mitarbeiter"_s,
         u"Wartet"_s, PillTone::accent, false,
         {u"Zum Vorarbeiter machen"_s, u"Freigeben"_s, u"Passwort setzen"_s, u"Anmeldecode senden"_s, u"Konto löschen"_s}},
    };
    // In the order of the accounts stream.
    QStringList order;
    // Checked on its own, because the loop below finds its rows by address and would not notice a
    // wrong order.
    for (auto* row : panel->rows()) order << row->account().email;
    EXPECT_EQ(order, (QStringList{cases[0].email, cases[1].email, cases[2].email}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email.toStdString());
        auto* row = rowOf(panel, c.email);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->nameText()->sourceText(), c.name);
        EXPECT_EQ(row->detailText()->sourceText(), c.detail);
        EXPECT_EQ(row->ownLabel()->isVisible(), c.mine);
        EXPECT_EQ(row->roleBadge()->label(), c.badge);
        EXPECT_EQ(row->statusPill()->isVisible(), !c.pill.isEmpty());
        if (!c.pill.isEmpty()) {
            EXPECT_EQ(row->statusPill()->label(), c.pill);
            EXPECT_EQ(row->statusPill()->tone(), c.tone);
        }
        EXPECT_EQ(menuOf(row), c.menu);
    }
    EXPECT_EQ(rowOf(panel, u"admin@veltrano.demo"_s)->ownLabel()->sourceText(), u"Ihr Konto"_s);

    // Approving the waiting worker: the pill goes and "Sperren" is offered.
    auto* telo = rowOf(panel, u"telo@veltrano.demo"_s);
    // The same row pointer is used through both changes and the language switch, so the panel has
    // to update this row in place.
    telo->action(Action::approve)->trigger();
    ASSERT_TRUE(waitUntil([&] { return !telo->statusPill()->isVisible(); }));
    // Entry 1 is the one that follows the status: approve while waiting, block when active,
    // unblock when blocked.
    EXPECT_EQ(menuOf(telo)[1], u"Sperren"_s);
    telo->action(Action::block)->trigger();
    ASSERT_TRUE(waitUntil([&] { return telo->statusPill()->isVisible(); }));
    EXPECT_EQ(telo->statusPill()->label(), u"Gesperrt"_s);
    EXPECT_EQ(menuOf(telo)[1], u"Entsperren"_s);
    // Status changes that work are silent; the row itself shows the result.
    EXPECT_TRUE(snackText().isEmpty());

    // Rows already on screen must change their texts too, including the word that joins the worker
    // to his foreman.
    setLanguage(QLocale::English);
    EXPECT_EQ(rowOf(panel, u"admin@veltrano.demo"_s)->roleBadge()->label(), u"Admin"_s);
    EXPECT_EQ(telo->detailText()->sourceText(), u"telo@veltrano.demo · With Jorin Vorarbeiter"_s);
    EXPECT_EQ(panel->addButton()->text(), u"Add account"_s);
}

TEST_F(AccountsPanelTest, OnACompactWindowBadgePillAndMenuGoToASecondLine) {
    signInAdmin();
    // At 600 the trailing parts go below the name. Widening the same window to 1000 must bring
    // them back up, without opening the panel anew.
    auto* panel = showPanel(600);
    EXPECT_TRUE(panel->rows().first()->trailingBelow());
    window->resize(1000, 900);
    drainEvents();
    EXPECT_FALSE(panel->rows().first()->trailingBelow());
}

TEST_F(AccountsPanelTest, AFailedReloadKeepsTheAccountsAndSaysTheyMayBeOutOfDate) {
    signInAdmin();
    auto* panel = showPanel();
    // The notice exists from the start and is merely hidden, so the pointer stays usable for the
    // whole test.
    auto* stale = panel->findChild<ui::Text*>(u"accountsStale"_s);
    ASSERT_NE(stale, nullptr);
    EXPECT_FALSE(stale->isVisible());
    // Sends an error down the list stream in place of a new list. The last good list must stay,
    // with a notice above or below it as the only change.
    auth->listFailures.add(u"offline"_s);
    drainEvents();
    EXPECT_EQ(panel->rows().size(), 3) << "the accounts stay";
    ASSERT_TRUE(stale->isVisible());
    EXPECT_EQ(stale->sourceText(), u"Die Liste konnte nicht aktualisiert werden und ist vielleicht nicht aktuell."_s);

    // Any change to an account makes the repository send a full list again, and that is what
    // clears the notice.
    await(auth->inner->setStatus(u"user-vorarbeiter"_s, MembershipStatus::blocked));
    ASSERT_TRUE(waitUntil([&] { return !stale->isVisible(); })) << "a fresh list is current again";
    EXPECT_EQ(panel->rows().size(), 3);
}

TEST_F(AccountsPanelTest, TheAddAccountDialogChecksOnSaveAndCreatesALinkedAccount) {
    signInAdmin();
    auto* panel = showPanel();
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    auto* dialog = openDialog<AccountDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Konto hinzufügen"_s);
    // A new account is a worker's unless another role is chosen.
    EXPECT_EQ(dialog->chosenRole(), UserRole::worker);
    EXPECT_EQ(dialog->saveButton()->text(), u"Speichern"_s);
    EXPECT_EQ(dialog->cancelButton()->text(), u"Abbrechen"_s);

    // Nothing is checked while typing; Save shows every message and sends nothing.
    typeInto(dialog->emailField()->edit(), u"nora@firma"_s);
    // Five characters, one short of the minimum. The address lacks its ending and the name is left
    // empty, so each of the three fields has something to complain about.
    typeInto(dialog->passwordField()->edit(), u"12345"_s);
    EXPECT_TRUE(dialog->emailField()->errorText().isEmpty());
    // One press checks the three fields together and does not stop at the first error.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(dialog->nameField()->errorText(), u"Pflichtfeld"_s);
    EXPECT_EQ(dialog->emailField()->errorText(), u"Gültige E-Mail eingeben"_s);
    EXPECT_EQ(dialog->passwordField()->errorText(), u"Mindestens 6 Zeichen"_s);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(panel->rows().size(), 3);

    // Six blanks are a password; the name gets its capitals.
    typeInto(dialog->nameField()->edit(), u"nora neu"_s);
    // The leading blank and the capitals must not survive: the account is found below under its
    // trimmed, lower-case address.
    typeInto(dialog->emailField()->edit(), u" Nora@Firma.ch"_s);
    // A password is taken exactly as typed. Trimming it would leave nothing here and bring back
    // the required-field message.
    typeInto(dialog->passwordField()->edit(), u"      "_s);
    // The second segment is the foreman.
    dialog->roleChoice()->segment(1)->click();
    EXPECT_EQ(dialog->chosenRole(), UserRole::foreman);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The dialog has to be gone as an object and not merely hidden, or the next search for one
    // would find it.
    ASSERT_TRUE(waitUntil([&] { return window->findChild<AccountDialog*>() == nullptr; }));
    // The fourth row comes through the accounts stream, which may be later than the closing of the
    // dialog.
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 4; }));
    auto* nora = rowOf(panel, u"nora@firma.ch"_s);
    ASSERT_NE(nora, nullptr);
    EXPECT_EQ(nora->nameText()->sourceText(), u"Nora Neu"_s);
    EXPECT_EQ(nora->roleBadge()->label(), u"Vorarbeiter"_s);
    // Creating the account has to leave a linked employee as well, added at the end of the list.
    const Employee linked = employees->rows().last();
    EXPECT_EQ(linked.email, u"nora@firma.ch"_s);
    EXPECT_TRUE(linked.hasAccount);
    // The new account signs in with the six blanks.
    EXPECT_EQ(await(auth->inner->signIn(u"nora@firma.ch"_s, u"      "_s)).fullName, u"Nora Neu"_s);
}

TEST_F(AccountsPanelTest, ATakenAddressKeepsTheDialogOpenAndSaysWhy) {
    signInAdmin();
    auto* panel = showPanel();
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    auto* dialog = openDialog<AccountDialog>();
    ASSERT_NE(dialog, nullptr);
    // The demo worker's address: its account is linked to an employee.
    typeInto(dialog->nameField()->edit(), u"Telo Zwei"_s);
    typeInto(dialog->emailField()->edit(), u"telo@veltrano.demo"_s);
    typeInto(dialog->passwordField()->edit(), u"secret1"_s);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // This error comes from the repository and not from a field check, so it is told in a snack
    // bar and not under the address.
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Diese E-Mail ist bereits registriert"_s);
    // The dialog stays with what was typed, and Save is enabled again, so the user can correct the
    // address and retry.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->nameField()->text(), u"Telo Zwei"_s);
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    // The refusal comes before any employee is added.
    EXPECT_EQ(employees->rows().size(), 3);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return window->findChild<AccountDialog*>() == nullptr; }));
}

TEST_F(AccountsPanelTest, ARoleChangeShowsTheNewRoleEvenWhenTheListIsNotPushedAgain) {
    // Must be set before the panel starts to listen. With no second list coming, the new role can
    // only show if the panel sees to it itself.
    auth->listsOnce = true;
    signInAdmin();
    auto* panel = showPanel();
    auto* telo = rowOf(panel, u"telo@veltrano.demo"_s);
    ASSERT_EQ(telo->action(Action::role)->text(), u"Zum Vorarbeiter machen"_s);
    telo->action(Action::role)->trigger();
    // The row is looked up at each try and checked for null, since the panel may replace its rows
    // while the test waits.
    ASSERT_TRUE(waitUntil([&] {
        auto* row = rowOf(panel, u"telo@veltrano.demo"_s);
        return row && row->roleBadge()->label() == u"Vorarbeiter"_s;
    }));
    EXPECT_EQ(rowOf(panel, u"telo@veltrano.demo"_s)->action(Action::role)->text(), u"Zum Mitarbeiter machen"_s);
    EXPECT_TRUE(snackText().isEmpty());

    // A refusal is told in the account failure's words.
    auth->roleFailure = std::make_exception_ptr(AuthException(AuthFailure::notAllowed));
    rowOf(panel, u"telo@veltrano.demo"_s)->action(Action::role)->trigger();
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Das eigene Konto kann nicht geändert werden"_s);
}

TEST_F(AccountsPanelTest, AFailedStatusChangeIsToldInsteadOfLookingDone) {
    signInAdmin();
    // Approving is offered only for a waiting account, so the worker is put into that state first.
    await(auth->inner->setStatus(u"user-telo"_s, MembershipStatus::pending));
    auto* panel = showPanel();
    // Not an account failure, so the user gets the general message and none of the exception's own
    // text.
    auth->statusFailure = std::make_exception_ptr(std::runtime_error("profiles refused"));
    for (const Action action : {Action::approve}) {
        rowOf(panel, u"telo@veltrano.demo"_s)->action(action)->trigger();
        ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
        EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
        // Without this the next wait would be met by the old message, before the second action has
        // failed.
        ui::hideSnackBars(window.get());
    }
    rowOf(panel, u"jorin@veltrano.demo"_s)->action(Action::block)->trigger();
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    // Both rows still show the state before the attempts: the worker is waiting and the foreman
    // has no pill.
    EXPECT_TRUE(rowOf(panel, u"telo@veltrano.demo"_s)->statusPill()->isVisible());
    EXPECT_FALSE(rowOf(panel, u"jorin@veltrano.demo"_s)->statusPill()->isVisible());
}

TEST_F(AccountsPanelTest, ANewPasswordIsCheckedSetAndItsOutcomeTold) {
    signInAdmin();
    auto* panel = showPanel();
    auto* telo = rowOf(panel, u"telo@veltrano.demo"_s);
    // One way through the password dialog. An empty message means that no snack bar may appear;
    // `sent` lists the passwords that reached the repository, refused ones included.
    struct Case {
        const char* what;
        QString typed;
        QString button;  // empty: Enter in the field
        std::exception_ptr failure;
        QString message;
        QStringList sent;
    };
    // Here the dialog closes even when the password is too short or missing, and the complaint
    // comes as a snack bar, with nothing sent. The blanks around " spaced " must reach the
    // repository untouched.
    const QList<Case> cases{
        {"cancelled", u"geheim1"_s, u"Abbrechen"_s, {}, {}, {}},
        {"too short", u"12345"_s, u"Speichern"_s, {}, u"Mindestens 6 Zeichen"_s, {}},
        {"empty", {}, u"Speichern"_s, {}, u"Pflichtfeld"_s, {}},
        {"saved with Enter", u"geheim1"_s, {}, {}, u"Gespeichert"_s, {u"geheim1"_s}},
        {"refused", u" spaced "_s, u"Speichern"_s, std::make_exception_ptr(std::runtime_error("admin-users down")),
         u"Etwas ist schiefgelaufen"_s, {u" spaced "_s}},
        {"refused by the service", u"geheim2"_s, u"Speichern"_s,
         std::make_exception_ptr(AuthException(AuthFailure::notAllowed)),
         u"Das eigene Konto kann nicht geändert werden"_s, {u"geheim2"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The message, the recorded passwords and the planted failure are reset, so that no case
        // passes on what the one before left behind.
        ui::hideSnackBars(window.get());
        auth->passwords.clear();
        auth->passwordFailure = c.failure;
        panel->trigger(telo, Action::password);
        auto* dialog = openDialog<PasswordDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"Passwort setzen"_s);
        EXPECT_TRUE(dialog->field()->edit()->echoMode() == QLineEdit::Password);
        // Sent key by key to the password field; the empty case types nothing.
        if (!c.typed.isEmpty()) QTest::keyClicks(dialog->field()->edit(), c.typed);
        if (c.button.isEmpty()) {
            QTest::keyClick(dialog->field()->edit(), Qt::Key_Return);
        } else {
            ASSERT_TRUE(pressInDialog(c.button));
        }
        // Holds for each case, whatever the outcome.
        ASSERT_TRUE(waitUntil([&] { return window->findChild<PasswordDialog*>() == nullptr; }));
        // Waiting for a message makes sense only where one is expected. For the cancelled case the
        // events are drained instead, which gives an unwanted message the chance to show up before
        // the comparison.
        if (!c.message.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
        }
        drainEvents();
        EXPECT_EQ(snackText(), c.message);
        EXPECT_EQ(auth->passwords, c.sent);
    }
}

TEST_F(AccountsPanelTest, ASignInCodeIsShownOrTheFailureTold) {
    signInAdmin();
    auto* panel = showPanel();
    rowOf(panel, u"telo@veltrano.demo"_s)->action(Action::code)->trigger();
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    // The code differs from run to run, so only its form is checked: six digits after the address,
    // with nothing before or after. The dot in the address is escaped to match only itself.
    EXPECT_TRUE(QRegularExpression(u"^Code für telo@veltrano\\.demo: \\d{6}$"_s).match(snackText()).hasMatch())
        << snackText().toStdString();

    // This account failure has no wording of its own here and ends in the general message.
    auth->codeFailure = std::make_exception_ptr(AuthException(AuthFailure::codeDeliveryFailed));
    // Clears the message with the code, which would otherwise satisfy the wait below.
    ui::hideSnackBars(window.get());
    rowOf(panel, u"telo@veltrano.demo"_s)->action(Action::code)->trigger();
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
}

TEST_F(AccountsPanelTest, DeletingAsksFirstAndARefusalIsTold) {
    signInAdmin();
    auto* panel = showPanel();
    // Only the question opens at this point; the account is removed once it is confirmed.
    panel->trigger(rowOf(panel, u"telo@veltrano.demo"_s), Action::remove);
    ASSERT_TRUE(pressInDialog(u"Abbrechen"_s));
    drainEvents();
    // Checked after draining the events, so a deletion started in spite of the cancel would have
    // had time to show.
    EXPECT_EQ(panel->rows().size(), 3);

    // The user confirms, but the repository refuses: the row must stay and the reason be told.
    auth->deleteFailure = std::make_exception_ptr(AuthException(AuthFailure::notAllowed));
    panel->trigger(rowOf(panel, u"telo@veltrano.demo"_s), Action::remove);
    ASSERT_TRUE(pressInDialog(u"Löschen"_s));
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Das eigene Konto kann nicht geändert werden"_s);
    EXPECT_EQ(panel->rows().size(), 3);

    // With the failure lifted, the same steps go through. The row is looked up afresh for this
    // attempt, and the count falls from three to two.
    auth->deleteFailure = {};
    panel->trigger(rowOf(panel, u"telo@veltrano.demo"_s), Action::remove);
    ASSERT_TRUE(pressInDialog(u"Löschen"_s));
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 2; }));
    EXPECT_EQ(rowOf(panel, u"telo@veltrano.demo"_s), nullptr);
}

}  // namespace
