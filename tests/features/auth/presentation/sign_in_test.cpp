/*
 * Drives the sign-in page with simulated clicks and keys and checks what it shows, what reaches
 * the auth service and who ends up signed in. A test opens a page on the fixture's container, acts
 * on its widgets and then lets settle run until the asynchronous answer is in. Outcomes are read
 * from snack bar and field texts, the controller's loading state and the current user. The resend
 * countdown and the expiry of a code move by advancing the fixture's clock rather than by waiting.
 */
#include "screen_fixture.h"

#include "features/auth/data/demo_accounts.h"
#include "core/widgets/language_menu.h"
#include "features/auth/presentation/auth_field.h"
#include "features/auth/presentation/auth_scaffold.h"
#include "features/auth/presentation/code_step.h"
#include "features/auth/presentation/otp_input.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "ui/controls.h"
#include "ui/text.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace auth_screens;

namespace {

class SignIn : public ScreenTest {
protected:
    // The default of 800 pixels lies below the 940 at which the page splits in two, so tests that
    // give no width see the narrow layout.
    SignInScreen* open(int width = 800) { return show(new SignInScreen(*container), width); }

    // Expects the password method to be selected. It returns right after the click while the
    // request may still be running, so callers settle before they look at the outcome.
    void signInWith(SignInScreen* s, const QString& email, const QString& password) {
        typeInto(s->emailField()->edit(), email);
        typeInto(s->passwordField()->edit(), password);
        QTest::mouseClick(s->primaryButton(), Qt::LeftButton);
    }

    // Switches to the code method and requests a code for `email`.
    void requestCode(SignInScreen* s, const QString& email) {
        QTest::mouseClick(s->methodSelector()->segment(1), Qt::LeftButton);
        typeInto(s->emailField()->edit(), email);
        QTest::mouseClick(s->primaryButton(), Qt::LeftButton);
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // with a null code step.
        ASSERT_TRUE(settle([s] { return s->codeStep() != nullptr; }));
    }

    // Needs an open code step. The namespace has to be spelled out because this member hides the
    // free function of the same name.
    void typeCode(SignInScreen* s, const QString& code) { auth_screens::typeCode(s->codeStep()->input(), code); }
};

TEST_F(SignIn, EachDemoAccountSignsInWithItsPassword) {
    const auto pw = demo_accounts::Passwords::fromEnvironment();
    const struct {
        const char* email;
        QString password;
        const char* id;
    } accounts[] = {{demo_accounts::adminEmail, pw.admin, "user-admin"},
                    {demo_accounts::foremanEmail, pw.foreman, "user-vorarbeiter"},
                    {demo_accounts::workerEmail, pw.worker, "user-telo"}};
    for (const auto& a : accounts) {
        SCOPED_TRACE(a.email);
        auto* s = open();
        // Blanks and capitals around the address are the service's to trim.
        signInWith(s, u"  "_s + QString::fromLatin1(a.email).toUpper() + u" "_s, a.password);
        ASSERT_TRUE(settle([&] { return currentUser().has_value(); }));
        EXPECT_EQ(currentUser()->id, QString::fromLatin1(a.id));
        EXPECT_TRUE(snackText().isEmpty());
        // Without signing out, the next round's wait for a user would be met at once by the
        // account from this round.
        async::spawn(auth->signOut());
        ASSERT_TRUE(settle([&] { return !currentUser().has_value(); }));
    }
}

TEST_F(SignIn, FailuresShowTheirTextInEachLanguage) {
    const struct {
        QLocale::Language language;
        QString wrongPassword;
        QString unknownEmail;
    } cases[] = {
        {QLocale::German, u"Falsche E-Mail oder falsches Passwort"_s, u"Diese E-Mail ist nicht registriert"_s},
        {QLocale::English, u"Wrong email or password"_s, u"This email is not registered"_s},
        {QLocale::Albanian, u"Email ose fjalëkalim i gabuar"_s, u"Ky email nuk është i regjistruar"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrongPassword.toStdString());
        setLanguage(c.language);
        auto* s = open();
        signInWith(s, QString::fromLatin1(demo_accounts::foremanEmail), u"wrong-password"_s);
        // The click puts the controller into loading before it returns, so this wait cannot pass
        // on the idle state from before the attempt.
        ASSERT_TRUE(settle([&] { return !container->read(authControllerProvider).isLoading(); }));
        EXPECT_EQ(snackText(), c.wrongPassword);
        // With the password method an unknown address gets the same text as a wrong password. The
        // code method further down does tell the two apart.
        signInWith(s, u"nobody@veltrano.demo"_s, u"whatever"_s);
        ASSERT_TRUE(settle([&] { return !container->read(authControllerProvider).isLoading(); }));
        EXPECT_EQ(snackText(), c.wrongPassword);
        // Two attempts have failed by now, yet a single snack bar is left: a new failure must not
        // pile up on the old one.
        EXPECT_EQ(ui::snackBarsOf(s).size(), 1);

        QTest::mouseClick(s->methodSelector()->segment(1), Qt::LeftButton);
        typeInto(s->emailField()->edit(), u"nobody@veltrano.demo"_s);
        QTest::mouseClick(s->primaryButton(), Qt::LeftButton);
        // The bar may still hold the password text from before, so the wait is for the new text
        // itself and not just for some text.
        ASSERT_TRUE(settle([&] { return snackText() == c.unknownEmail; }));
        // A refused request must leave no code address behind, since that would mean a code is
        // awaited for an unregistered account.
        EXPECT_FALSE(s->codeAddress().has_value());
        EXPECT_FALSE(currentUser().has_value());
    }
}

TEST_F(SignIn, ARetryShowsThePreviousFailureAgainAsItStarts) {
    auto* s = open();
    signInWith(s, QString::fromLatin1(demo_accounts::foremanEmail), u"wrong-password"_s);
    ASSERT_TRUE(settle([&] { return !snackText().isEmpty(); }));
    // Clears the first failure from view, so that text found after the next click can only have
    // been shown by the retry.
    ui::hideSnackBars(s);
    pump();
    ASSERT_TRUE(snackText().isEmpty());
    QTest::mouseClick(s->primaryButton(), Qt::LeftButton);
    // Still running: the loading state carries the earlier failure.
    EXPECT_TRUE(container->read(authControllerProvider).isLoading());
    EXPECT_FALSE(s->primaryButton()->isEnabled());
    // Both ways off the form are locked while the attempt runs, which rules out a second request
    // or a change of page in the middle of it.
    EXPECT_FALSE(s->signUpButton()->isEnabled());
    EXPECT_EQ(snackText(), u"Falsche E-Mail oder falsches Passwort"_s);
    ASSERT_TRUE(settle([&] { return !container->read(authControllerProvider).isLoading(); }));
    EXPECT_TRUE(s->primaryButton()->isEnabled());
}

TEST_F(SignIn, InvalidFieldsShowTheirTextsAndSendNothing) {
    auto* s = open();
    // Both fields are wrong at once: the address has no @ and the password has just five
    // characters. Each must report its own error, so the check may not stop at the first bad
    // field.
    signInWith(s, u"no-at-sign"_s, u"12345"_s);
    pump();
    EXPECT_EQ(s->emailField()->errorText(), u"Gültige E-Mail eingeben"_s);
    EXPECT_FALSE(s->passwordField()->errorText().isEmpty());
    // Neither loading nor failed means the controller was not started, so the errors come from the
    // form's own checks.
    EXPECT_FALSE(container->read(authControllerProvider).isLoading());
    EXPECT_FALSE(container->read(authControllerProvider).hasError());

    QTest::mouseClick(s->methodSelector()->segment(1), Qt::LeftButton);
    // typeInto replaces the old content, so empty text leaves the field blank. That yields the
    // text for a missing value rather than the one for a malformed address.
    typeInto(s->emailField()->edit(), {});
    QTest::mouseClick(s->primaryButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(s->emailField()->errorText(), u"Pflichtfeld"_s);
    EXPECT_EQ(auth->codeRequests, 0);
}

TEST_F(SignIn, SwitchingTheMethodKeepsWhatWasTyped) {
    auto* s = open();
    typeInto(s->passwordField()->edit(), u"secret1"_s);
    EXPECT_EQ(s->primaryButton()->text(), u"Anmelden"_s);
    EXPECT_FALSE(s->hintBox()->isVisible());

    QTest::mouseClick(s->methodSelector()->segment(1), Qt::LeftButton);
    EXPECT_EQ(s->method(), SignInScreen::SignInMethod::code);
    EXPECT_TRUE(s->hintBox()->isVisible());
    EXPECT_FALSE(s->passwordField()->isVisible());
    EXPECT_EQ(s->primaryButton()->text(), u"Code senden"_s);

    // Going back must show the same password again, so switching may hide the field but not clear
    // it.
    QTest::mouseClick(s->methodSelector()->segment(0), Qt::LeftButton);
    EXPECT_TRUE(s->passwordField()->isVisible());
    EXPECT_EQ(s->passwordField()->text(), u"secret1"_s);
}

TEST_F(SignIn, ReturnInTheEmailFieldRequestsACodeOnlyInCodeMode) {
    auto* s = open();
    typeInto(s->emailField()->edit(), QString::fromLatin1(demo_accounts::workerEmail));
    // In password mode Return moves the focus on to the password field and sends nothing, although
    // the address is already valid.
    QTest::keyClick(s->emailField()->edit(), Qt::Key_Return);
    pump();
    EXPECT_EQ(auth->codeRequests, 0);
    EXPECT_TRUE(s->passwordField()->edit()->hasFocus());
    EXPECT_FALSE(container->read(authControllerProvider).isLoading());

    QTest::mouseClick(s->methodSelector()->segment(1), Qt::LeftButton);
    // The same key in the same field now requests a code. The count of exactly 1 also shows that
    // one key press does not send two requests.
    QTest::keyClick(s->emailField()->edit(), Qt::Key_Return);
    ASSERT_TRUE(settle([s] { return s->codeStep() != nullptr; }));
    EXPECT_EQ(auth->codeRequests, 1);
}

TEST_F(SignIn, CodeStepCountsDownResendsAndGoesBack) {
    auto* s = open();
    // The blanks around the address must be gone from the subtitle checked below and from the
    // address the step keeps.
    requestCode(s, u"  telo@veltrano.demo  "_s);
    EXPECT_EQ(s->scaffold()->titleText()->sourceText(), u"Code eingeben"_s);
    EXPECT_EQ(s->scaffold()->subtitleText()->sourceText(),
              u"Wir haben einen 6-stelligen Code an telo@veltrano.demo geschickt."_s);
    CodeStep* step = s->codeStep();
    EXPECT_EQ(step->resendButton()->text(), u"Erneut senden in 30s"_s);
    EXPECT_FALSE(step->resendButton()->isEnabled());
    clock->advance(1s);
    EXPECT_EQ(step->resendButton()->text(), u"Erneut senden in 29s"_s);
    // The wait starts at 30 seconds: 1 second leaves 29, and these 29 more leave 0, where the
    // label loses its number and the button opens up.
    clock->advance(29s);
    EXPECT_EQ(step->resendButton()->text(), u"Code erneut senden"_s);
    EXPECT_TRUE(step->resendButton()->isEnabled());
    // The countdown has to stop its timer at zero instead of ticking on.
    EXPECT_EQ(clock->pendingTimers(), 0);

    // A new code goes to the address shown, and the wait starts again.
    const QString first = auth->lastCode;
    // Alters the form behind the open code step. Resending must still use the address the first
    // code went to, while the form keeps the new text for the way back.
    typeInto(s->emailField()->edit(), u"changed@veltrano.demo"_s);
    QTest::mouseClick(step->resendButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return step->secondsLeft() == 30; }));
    EXPECT_EQ(auth->codeRequests, 2);
    EXPECT_EQ(step->resendButton()->text(), u"Erneut senden in 30s"_s);
    EXPECT_EQ(s->codeAddress(), u"telo@veltrano.demo"_s);

    // Only the newer code is accepted.
    if (first != auth->lastCode) {
        typeCode(s, first);
        ASSERT_TRUE(settle([&] { return snackText() == u"Der Code stimmt nicht"_s; }));
    }

    QTest::mouseClick(step->backButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(s->codeStep(), nullptr);
    EXPECT_FALSE(s->codeAddress().has_value());
    EXPECT_EQ(s->method(), SignInScreen::SignInMethod::code);
    EXPECT_EQ(s->emailField()->text(), u"changed@veltrano.demo"_s);
    EXPECT_EQ(s->scaffold()->titleText()->sourceText(), u"Willkommen zurück"_s);
}

TEST_F(SignIn, WrongExpiredAndRightCodes) {
    auto* s = open();
    requestCode(s, QString::fromLatin1(demo_accounts::workerEmail));
    const QString code = auth->lastCode;
    ASSERT_EQ(code.size(), 6);
    CodeStep* step = s->codeStep();

    // Five digits are not enough to confirm.
    typeCode(s, code.left(5));
    EXPECT_FALSE(step->confirmButton()->isEnabled());

    // A wrong sixth digit submits at once and is refused.
    const QString wrong = code.left(5) + QString::number((code.right(1).toInt() + 1) % 10);
    QTest::keyClicks(step->input()->box(5), wrong.right(1));
    ASSERT_TRUE(settle([&] { return snackText() == u"Der Code stimmt nicht"_s; }));
    // A refused code empties the boxes and puts the focus back into the first, ready for another
    // try on the same step object.
    ASSERT_TRUE(settle([&] { return step->code().isEmpty(); }));
    EXPECT_EQ(step->input()->code(), QString());
    EXPECT_EQ(step->input()->focusedBox(), 0);
    EXPECT_EQ(step->secondsLeft(), 30);  // the wait keeps running
    EXPECT_FALSE(currentUser().has_value());

    // The right code, entered after it has expired.
    clock->advance(301s);
    typeCode(s, code);
    ASSERT_TRUE(settle([&] { return snackText() == u"Der Code ist abgelaufen"_s; }));
    EXPECT_FALSE(currentUser().has_value());

    // A fresh code signs in.
    QTest::mouseClick(step->resendButton(), Qt::LeftButton);
    // Waits for the request to be counted and for the controller to be idle again, so that the new
    // code is not typed into a request still under way.
    ASSERT_TRUE(settle([&] { return auth->codeRequests == 2 && !container->read(authControllerProvider).isLoading(); }));
    // Removes the expiry text, otherwise the last check would find it even after a clean sign-in.
    ui::hideSnackBars(s);
    typeCode(s, auth->lastCode);
    ASSERT_TRUE(settle([&] { return currentUser().has_value(); }));
    EXPECT_EQ(currentUser()->id, u"user-telo"_s);
    EXPECT_TRUE(snackText().isEmpty());
}

TEST_F(SignIn, SignUpButtonOpensTheWizardWithoutAnAddress) {
    auto* s = open();
    typeInto(s->emailField()->edit(), u"someone@firm.de"_s);
    QTest::mouseClick(s->signUpButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(router->current().name, u"signUp"_s);
    // The typed address is deliberately absent from the route: the wizard starts blank when it is
    // opened from here.
    EXPECT_TRUE(router->current().queryParams.isEmpty());
}

TEST_F(SignIn, SplitsIntoTwoPanesFrom940) {
    // The two widths on either side of the limit: 939 must stay narrow and 940 must already be
    // wide.
    for (const int width : {939, 940}) {
        SCOPED_TRACE(width);
        auto* s = open(width);
        const bool wide = width >= 940;
        EXPECT_EQ(s->scaffold()->isWide(), wide);
        EXPECT_EQ(s->scaffold()->pitchPane()->isVisible(), wide);
        EXPECT_EQ(s->scaffold()->narrowHeader()->isVisible(), !wide);
        const QWidget* menu = s->scaffold()->languageMenu();
        // QRect::right() is the last column inside the rectangle. At 940 it is 927, which leaves
        // columns 928 to 939 free, a gap of 12 pixels that matches the 12 at the top.
        EXPECT_EQ(menu->geometry().right(), width - 13);
        EXPECT_EQ(menu->y(), 12);
    }
}

}  // namespace
