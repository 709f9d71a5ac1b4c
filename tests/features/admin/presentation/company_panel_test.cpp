/*
 * Drives the panel for the firm's name, logo and protocol mails in a shown window. Profiles reach
 * the panel through the company stream, which the tests feed with deliver(); what the panel writes
 * is recorded by the fixture's store, and the picker supplies logo files. The usual order is sign
 * in, show the panel, deliver a profile, because the fields do not exist before that. Results are
 * read from the recorded calls and from the snack bar text. Much of the code is about when a new
 * profile may replace what the fields hold: after a plain update it may not, after a firm switch
 * it must.
 */
#include "admin_fixture.h"

#include "core/widgets/error_view.h"
#include "features/admin/presentation/company_panel.h"
#include "features/auth/presentation/auth_field.h"
#include "features/company/presentation/company_logo.h"
#include "ui/controls.h"
#include "ui/text.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace admin_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

// Makes a profile that always has setupDone set. Callers pass {} as the address for a firm without
// a recipient.
Company firm(const QString& name, const QString& address, bool notifications) {
    Company c;
    c.name = name;
    c.notificationEmail = address;
    c.notificationsEnabled = notifications;
    c.setupDone = true;
    return c;
}

class CompanyPanelTest : public AdminTest {
protected:
    // The width decides the layout: at the default of 1000 the logo stands beside the name, at 600
    // above it.
    CompanyPanel* showPanel(int width = 1000) {
        auto* panel = show(new CompanyPanel(*container), width, 900);
        return panel;
    }
};

TEST_F(CompanyPanelTest, TheFieldsWaitForTheProfileAndAreFilledFromIt) {
    signInAdmin();
    auto* panel = showPanel();
    // Until a profile arrives there is a spinner and nameField() is null, so tests must deliver
    // before they touch a field.
    EXPECT_TRUE(panel->showsSpinner());
    EXPECT_EQ(panel->nameField(), nullptr) << "no field exists before the profile";
    deliver(firm(u"Bau Kovač"_s, u"buero@kovac.at"_s, true));
    ASSERT_TRUE(panel->showsFields());
    EXPECT_EQ(panel->nameField()->text(), u"Bau Kovač"_s);
    EXPECT_EQ(panel->recipientField()->text(), u"buero@kovac.at"_s);
    EXPECT_TRUE(panel->notificationsSwitch()->isChecked());
    EXPECT_EQ(panel->logo()->logoSize(), 76);
    // The letter is taken from the firm's name: B for the first profile, A once "Andere Firma"
    // arrives below.
    EXPECT_EQ(panel->logo()->letter(), u"B"_s);

    // A later profile does not overwrite what is typed, but the logo follows it.
    typeInto(panel->nameField()->edit(), u"Bau Kovac Neu"_s);
    // No invalidate comes before this profile, so it counts as an update of the same firm. Even
    // the recipient field, which nobody typed in, keeps its first value.
    deliver(firm(u"Andere Firma"_s, u"x@andere.at"_s, true));
    EXPECT_EQ(panel->nameField()->text(), u"Bau Kovac Neu"_s);
    EXPECT_EQ(panel->recipientField()->text(), u"buero@kovac.at"_s);
    EXPECT_EQ(panel->logo()->letter(), u"A"_s);
}

TEST_F(CompanyPanelTest, WhileTheProfileReloadsAfterAFirmSwitchNoStaleNameIsOffered) {
    signInAdmin();
    // Listening here keeps the provider in use before any panel exists, so the first firm's
    // profile is already held when the switch happens.
    auto keep = container->listen(companyStreamProvider, [](const state::AsyncValue<Company>&) {}, true);
    drainEvents();
    deliver(firm(u"Eigene Firma"_s, u"eigen@firma.at"_s, true));
    ASSERT_TRUE(container->read(companyStreamProvider).hasValue());
    // The firm switch: the stream starts again and still carries the old firm.
    container->invalidate(companyStreamProvider);
    auto* panel = showPanel();
    // The provider is loading and carries the old value at the same time. A panel that asked just
    // for a value would fill its fields from the wrong firm, so loading has to win.
    ASSERT_TRUE(container->read(companyStreamProvider).isLoading());
    EXPECT_TRUE(panel->showsSpinner());
    deliver(firm(u"Gesehene Firma"_s, u"gesehen@firma.at"_s, false));
    ASSERT_TRUE(panel->showsFields());
    EXPECT_EQ(panel->nameField()->text(), u"Gesehene Firma"_s);
    EXPECT_EQ(panel->recipientField()->text(), u"gesehen@firma.at"_s);

    // Switching the mails on then writes the viewed firm's address, not a blank.
    panel->notificationsSwitch()->click();
    // The write is asynchronous, so the recorded calls are read after the message has confirmed
    // it.
    ASSERT_TRUE(waitUntil([&] { return snackText() == u"Gespeichert"_s; }));
    ASSERT_EQ(store->notifications.size(), 1);
    // The profile came with mails off, so one click turns the switch to true, paired with the
    // address of the firm now in view.
    EXPECT_EQ(store->notifications[0], (std::pair{u"gesehen@firma.at"_s, true}));
}

TEST_F(CompanyPanelTest, AFirmSwitchUnderTheShownFieldsFillsThemFromTheFirmNowInView) {
    signInAdmin();
    auto* panel = showPanel();
    deliver(firm(u"Gesehene Firma"_s, u"gesehen@firma.at"_s, true));
    ASSERT_TRUE(panel->showsFields());
    // Unsaved text is put in on purpose: a plain update would keep it, but a firm switch has to
    // drop it.
    typeInto(panel->nameField()->edit(), u" getippt"_s);
    AuthField* name = panel->nameField();

    // Back to the own firm: the profile starts again, carrying the viewed one.
    container->invalidate(companyStreamProvider);
    drainEvents();
    EXPECT_TRUE(panel->showsSpinner()) << "the viewed firm's values are not offered meanwhile";
    // The button still exists behind the spinner, so the click is possible and must have no
    // effect. Draining events afterwards gives an unwanted write the time to show up before the
    // list is checked.
    QTest::mouseClick(panel->saveNameButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(store->names.isEmpty()) << "nothing is written while the firm changes";

    deliver(firm(u"Eigene Firma"_s, u"eigen@firma.at"_s, false));
    ASSERT_TRUE(panel->showsFields());
    // The field widgets survive the switch and get new text, so pointers to them stay valid across
    // a reload.
    EXPECT_EQ(panel->nameField(), name) << "the same fields, filled again";
    EXPECT_EQ(panel->nameField()->text(), u"Eigene Firma"_s);
    EXPECT_EQ(panel->recipientField()->text(), u"eigen@firma.at"_s);
    EXPECT_FALSE(panel->notificationsSwitch()->isChecked());

    // The new profile turned the switch off, so this click turns it on and must send the new
    // firm's address.
    panel->notificationsSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return store->notifications.size() == 1; }));
    EXPECT_EQ(store->notifications[0], (std::pair{u"eigen@firma.at"_s, true}));
    QTest::mouseClick(panel->saveNameButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return store->names.size() == 1; }));
    // The name written is the delivered one, which shows that the typed text did not survive out
    // of sight.
    EXPECT_EQ(store->names[0], u"Eigene Firma"_s);
}

TEST_F(CompanyPanelTest, AProfileThatFailsFirstShowsTheErrorWithARetry) {
    signInAdmin();
    auto* panel = showPanel();
    // The error is the first thing the stream reports, so there is no earlier profile to fall back
    // on and no field is built.
    profiles.addError(std::make_exception_ptr(std::runtime_error("companies unreachable")));
    drainEvents();
    ASSERT_NE(panel->errorView(), nullptr);
    EXPECT_TRUE(panel->errorView()->isVisible());
    EXPECT_EQ(panel->nameField(), nullptr);
    QTest::mouseClick(panel->errorView()->retryButton(), Qt::LeftButton);
    // Events run between the retry and the next profile, which gives the panel time to listen
    // again.
    drainEvents();
    deliver(firm(u"Bau Kovač"_s, {}, true));
    EXPECT_TRUE(panel->showsFields());
}

TEST_F(CompanyPanelTest, TheNameIsSavedAsTypedAndTheOutcomeTold) {
    signInAdmin();
    auto* panel = showPanel();
    deliver(firm(u"Bau Kovač"_s, {}, true));
    // The blanks at both ends are deliberate: the panel hands the text to the store without
    // trimming it.
    typeInto(panel->nameField()->edit(), u" Maler Gashi "_s);
    QTest::mouseClick(panel->saveNameButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Gespeichert"_s);
    EXPECT_EQ(store->names, QStringList{u" Maler Gashi "_s});

    // Enter saves too; a refused save keeps the text and says so.
    store->failing = true;
    // The old message has to go first, or the wait below would end at once on "Gespeichert".
    ui::hideSnackBars(window.get());
    QTest::keyClick(panel->nameField()->edit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_EQ(panel->nameField()->text(), u" Maler Gashi "_s);
    // The store records a name even when it then refuses it, so the count is 2 and proves that
    // Enter reached it.
    EXPECT_EQ(store->names.size(), 2);
}

TEST_F(CompanyPanelTest, TheProtocolMailsFollowTheSwitchAndTheAddress) {
    signInAdmin();
    auto* panel = showPanel();
    deliver(firm(u"Bau Kovač"_s, {}, false));
    EXPECT_FALSE(panel->notificationsSwitch()->isChecked());
    // The hint can be in the widget tree while hidden, so both its wording and its visibility have
    // to match.
    const auto hintShown = [&] {
        for (auto* t : panel->recipientField()->findChildren<ui::Text*>())
            if (t->sourceText() == u"Es werden keine Mails verschickt."_s && t->isVisible()) return true;
        return false;
    };
    EXPECT_TRUE(hintShown());

    // Turning it on saves at once with the address in the field.
    typeInto(panel->recipientField()->edit(), u"buero@kovac.at"_s);
    // The save button is not pressed here; the click on the switch alone has to cause the write.
    panel->notificationsSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return snackText() == u"Gespeichert"_s; }));
    ASSERT_EQ(store->notifications.size(), 1);
    EXPECT_EQ(store->notifications[0], (std::pair{u"buero@kovac.at"_s, true}));
    EXPECT_TRUE(panel->notificationsSwitch()->isChecked());

    // A blank address is saved with the switch value, also before the new
    // profile has come back.
    ui::hideSnackBars(window.get());
    typeInto(panel->recipientField()->edit(), u""_s);
    QTest::mouseClick(panel->saveNotificationsButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return snackText() == u"Gespeichert"_s; }));
    ASSERT_EQ(store->notifications.size(), 2);
    EXPECT_EQ(store->notifications[1], (std::pair{QString(), true}));
    // The hint belongs to the switch, which is on now, and not to the address.
    EXPECT_TRUE(waitUntil([&] { return !hintShown(); }));

    // A refused switch goes back to what is stored and says so.
    store->failing = true;
    ui::hideSnackBars(window.get());
    panel->notificationsSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    // The stored value is on and the click turned the switch off; after the refusal it must be on
    // again, or the panel would show a setting that was never saved.
    EXPECT_TRUE(panel->notificationsSwitch()->isChecked());
}

TEST_F(CompanyPanelTest, ALogoIsPickedStoredAndRemoved) {
    signInAdmin();
    auto* panel = showPanel();
    deliver(firm(u"Bau Kovač"_s, {}, true));
    EXPECT_FALSE(panel->removeLogoButton()->isVisible()) << "no logo, nothing to remove";

    // Cancelling the choice changes nothing and leaves the panel usable.
    picker->files.clear();
    QTest::mouseClick(panel->changeLogoButton(), Qt::LeftButton);
    drainEvents();
    // A cancelled choice must also end the busy state, or the next click on the button could not
    // start a new one.
    EXPECT_FALSE(panel->isBusy());
    EXPECT_TRUE(store->logos.isEmpty());

    pickerGives(Qt::red);
    QTest::mouseClick(panel->changeLogoButton(), Qt::LeftButton);
    // Checked right after the click with no events run in between, so busy has to be set inside
    // the click handler, before the picture is read. The other save buttons are locked from that
    // moment.
    EXPECT_TRUE(panel->isBusy());
    EXPECT_FALSE(panel->saveNameButton()->isEnabled());
    // Both conditions are needed: the store may have the logo while the panel is still finishing
    // its work.
    ASSERT_TRUE(waitUntil([&] { return !store->logos.isEmpty() && !panel->isBusy(); }));
    // An entry with a value is a stored picture, and an entry without one, as in the second call
    // below, is a removal.
    ASSERT_TRUE(store->logos[0].has_value());
    EXPECT_FALSE(store->logos[0]->isEmpty());
    ASSERT_TRUE(waitUntil([&] { return panel->logo()->showsImage(); }));
    EXPECT_TRUE(panel->removeLogoButton()->isVisible());
    EXPECT_TRUE(panel->saveNameButton()->isEnabled());
    // A stored logo is not announced by a message; the picture itself is the feedback.
    EXPECT_TRUE(snackText().isEmpty());

    QTest::mouseClick(panel->removeLogoButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return store->logos.size() == 2; }));
    EXPECT_FALSE(store->logos[1].has_value());
    ASSERT_TRUE(waitUntil([&] { return !panel->removeLogoButton()->isVisible(); }));

    // A refused store clears busy and says so.
    store->failing = true;
    QTest::mouseClick(panel->changeLogoButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    // If the failing path left busy set, the save buttons would stay locked as they are during an
    // upload.
    EXPECT_FALSE(panel->isBusy());
}

TEST_F(CompanyPanelTest, OnACompactWindowTheLogoStandsAboveTheName) {
    signInAdmin();
    auto* panel = showPanel(600);
    deliver(firm(u"Bau Kovač"_s, {}, true));
    EXPECT_TRUE(panel->logoAbove());
    // The window is resized under the same panel, so the layout has to change live and not just
    // when the panel is built.
    window->resize(1000, 900);
    drainEvents();
    EXPECT_FALSE(panel->logoAbove());
}

}  // namespace
