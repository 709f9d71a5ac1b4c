/*
 * Walks the sign-up wizard from the address to the password and checks its step rules, the account
 * it creates and the company answers it saves. Steps 0 to 4 take the address, trade, team size,
 * names and password; submitting then either signs the user in or leads to a code page first. A
 * shared in-progress flag is raised during each registration call and must drop again on success
 * and on failure. Tests wait for that flag together with the result, because saving continues
 * after the account exists, even when the page is gone.
 */
#include "screen_fixture.h"

#include "core/widgets/choice_grid.h"
#include "core/widgets/wizard_scaffold.h"
#include "features/auth/presentation/auth_controller.h"
#include "features/auth/presentation/auth_field.h"
#include "features/auth/presentation/code_step.h"
#include "features/auth/presentation/otp_input.h"
#include "features/auth/presentation/sign_up_screen.h"
#include "ui/text.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace auth_screens;

namespace {

class SignUp : public ScreenTest {
protected:
    SignUpScreen* open(std::optional<QString> email = std::nullopt) {
        return show(new SignUpScreen(*container, std::move(email)));
    }
    bool inProgress() { return container->read(signUpInProgressProvider); }
    // The same button moves on in steps 0 to 3 and creates the account in step 4.
    void primary(SignUpScreen* s) { QTest::mouseClick(s->wizard()->primaryButton(), Qt::LeftButton); }

    // Walks to the password step with the given answers.
    void fillUpTo4(SignUpScreen* s, const QString& email, const QString& firm = u"  Maler Berg  "_s) {
        typeInto(s->emailField()->edit(), email);
        primary(s);
        primary(s);  // no trade
        primary(s);  // no team size
        typeInto(s->firmNameField()->edit(), firm);
        typeInto(s->fullNameField()->edit(), u"Ana Berg"_s);
        primary(s);
        ASSERT_EQ(s->step(), 4);
    }
};

TEST_F(SignUp, TheRouteAddressIsTrimmedIntoTheFirstField) {
    // A blank address, a null string and no address at all must each leave the field empty.
    const struct {
        std::optional<QString> query;
        QString field;
    } cases[] = {{u"  ana@firm.de "_s, u"ana@firm.de"_s}, {u"   "_s, {}}, {QString(), {}}, {std::nullopt, {}}};
    for (const auto& c : cases) {
        auto* s = open(c.query);
        EXPECT_EQ(s->emailField()->text(), c.field);
        EXPECT_TRUE(s->emailField()->edit()->hasFocus());
    }
    // Goes through the page factory this time, which has to take the address from the route's
    // "email" parameter.
    router::RouteMatch match;
    match.queryParams.insert(u"email"_s, u" x@y.de"_s);
    // This page is never put into the fixture's window, so the test owns it and frees it itself.
    std::unique_ptr<QWidget> page(makeSignUpScreen(*container, match));
    EXPECT_EQ(static_cast<SignUpScreen*>(page.get())->emailField()->text(), u"x@y.de"_s);
}

TEST_F(SignUp, StepChecksBlockWithTheirTexts) {
    auto* s = open();
    EXPECT_FALSE(s->wizard()->backButton()->isVisible());
    EXPECT_TRUE(s->signInButton()->isVisible());
    EXPECT_EQ(s->wizard()->primaryButton()->text(), u"Weiter"_s);
    primary(s);
    EXPECT_EQ(s->step(), 0);
    EXPECT_EQ(s->errorText(), u"Pflichtfeld"_s);
    EXPECT_EQ(s->wizard()->errorText()->sourceText(), u"Pflichtfeld"_s);
    typeInto(s->emailField()->edit(), u"ana.firm.de"_s);
    // Return in the address field runs the same check as the button, and the error text changes
    // from missing to malformed.
    QTest::keyClick(s->emailField()->edit(), Qt::Key_Return);
    EXPECT_EQ(s->errorText(), u"Gültige E-Mail eingeben"_s);
    typeInto(s->emailField()->edit(), u"ana@firm.de"_s);
    primary(s);
    EXPECT_EQ(s->step(), 1);
    EXPECT_TRUE(s->errorText().isEmpty());
    EXPECT_TRUE(s->wizard()->backButton()->isVisible());
    EXPECT_FALSE(s->signInButton()->isVisible());
    // Trade and team size are optional, so two clicks without a choice pass steps 1 and 2.
    primary(s);
    primary(s);
    EXPECT_EQ(s->step(), 3);
    // A name made of blanks counts as missing.
    typeInto(s->fullNameField()->edit(), u"   "_s);
    primary(s);
    EXPECT_EQ(s->step(), 3);
    EXPECT_EQ(s->errorText(), u"Pflichtfeld"_s);
    // The field raises the first letter of each word while typing, so "ana berg" reads "Ana Berg"
    // before the step is left.
    typeInto(s->fullNameField()->edit(), u"ana berg"_s);
    EXPECT_EQ(s->fullNameField()->text(), u"Ana Berg"_s);
    primary(s);
    EXPECT_EQ(s->step(), 4);
    EXPECT_EQ(s->wizard()->primaryButton()->text(), u"Konto erstellen"_s);
    // Five characters are refused on the page itself, and the controller is not started.
    typeInto(s->passwordField()->edit(), u"12345"_s);
    primary(s);
    EXPECT_EQ(s->step(), 4);
    EXPECT_FALSE(s->errorText().isEmpty());
    EXPECT_FALSE(container->read(authControllerProvider).isLoading());

    // Back keeps everything typed.
    QTest::mouseClick(s->wizard()->backButton(), Qt::LeftButton);
    QTest::mouseClick(s->wizard()->backButton(), Qt::LeftButton);
    QTest::mouseClick(s->wizard()->backButton(), Qt::LeftButton);
    QTest::mouseClick(s->wizard()->backButton(), Qt::LeftButton);
    EXPECT_EQ(s->step(), 0);
    EXPECT_EQ(s->emailField()->text(), u"ana@firm.de"_s);
    EXPECT_EQ(s->fullNameField()->text(), u"Ana Berg"_s);
    EXPECT_EQ(s->passwordField()->text(), u"12345"_s);
}

TEST_F(SignUp, AStoredTradeInAnotherLanguageHighlightsNoTile) {
    setLanguage(QLocale::English);
    auto* s = open();
    typeInto(s->emailField()->edit(), u"ana@firm.de"_s);
    primary(s);
    QTest::mouseClick(s->tradeGrid()->tiles()[0], Qt::LeftButton);
    // The trade is kept as the tile's text in the language of the moment, not as an index.
    EXPECT_EQ(s->trade(), u"Painting"_s);
    EXPECT_TRUE(s->tradeGrid()->tiles()[0]->isChecked());
    setLanguage(QLocale::German);
    pump();
    EXPECT_EQ(s->tradeGrid()->tiles()[0]->text(), u"Malerei"_s);
    // Tiles are matched by text, and "Painting" equals none of the German labels. The answer
    // itself stays as it was chosen, so a language change does not lose or translate it.
    for (QAbstractButton* tile : s->tradeGrid()->tiles()) EXPECT_FALSE(tile->isChecked());
    EXPECT_EQ(s->trade(), u"Painting"_s);
}

TEST_F(SignUp, AFirmOwnerSignsUpAndTheAnswersAreSaved) {
    auto* s = open();
    typeInto(s->emailField()->edit(), u"ana@firm.de"_s);
    primary(s);
    QTest::mouseClick(s->tradeGrid()->tiles()[1], Qt::LeftButton);
    primary(s);
    QTest::mouseClick(s->teamSizeGrid()->tiles()[1], Qt::LeftButton);
    primary(s);
    typeInto(s->firmNameField()->edit(), u"  Bau Berg  "_s);
    typeInto(s->fullNameField()->edit(), u"Ana Berg"_s);
    primary(s);
    typeInto(s->passwordField()->edit(), u"geheim1"_s);

    QList<bool> flags;
    // The subscription reports changes and not the value at the start, so one registration gives
    // exactly true, then false. It has to stay in scope until the flags are compared.
    auto sub = container->listen(signUpInProgressProvider, [&](bool v) { flags << v; });
    QTest::keyClick(s->passwordField()->edit(), Qt::Key_Return);  // Return submits
    // The flag is up as soon as the key press returns, before any answer, so the wait below cannot
    // succeed on the idle state.
    EXPECT_TRUE(inProgress());
    // A user alone is not enough: the session exists before the company answers are saved, and the
    // flag drops after both.
    ASSERT_TRUE(settle([&] { return !inProgress() && currentUser().has_value(); }));
    EXPECT_TRUE(currentUser()->isCompanyOwner);
    ASSERT_EQ(company->saved.size(), 1);
    EXPECT_EQ(company->saved[0].industry, u"Bau"_s);
    EXPECT_EQ(company->saved[0].name, u"Bau Berg"_s);
    EXPECT_EQ(company->saved[0].teamSize, u"2–5"_s);
    EXPECT_EQ(flags, (QList<bool>{true, false}));
    EXPECT_TRUE(s->errorText().isEmpty());
}

TEST_F(SignUp, SkippedChoicesAndABlankFirmNameAreSavedEmpty) {
    auto* s = open();
    fillUpTo4(s, u"ana@firm.de"_s, u"   "_s);
    typeInto(s->passwordField()->edit(), u"geheim1"_s);
    primary(s);
    ASSERT_TRUE(settle([&] { return company->saved.size() == 1; }));
    // Qt treats a null and an empty string as equal, so these checks accept either one for an
    // answer that was not given.
    EXPECT_EQ(company->saved[0].industry, QString());
    EXPECT_EQ(company->saved[0].name, QString());
    EXPECT_EQ(company->saved[0].teamSize, QString());
}

TEST_F(SignUp, FailuresShowTheirTextAndReleaseTheFlag) {
    // A registered address; then a follow-up that fails after the account
    // exists; then a profile that cannot be saved.
    const struct {
        // The first address is written partly in capitals, so the lookup for an existing account
        // has to ignore case.
        QString email;
        bool failWelcome;
        bool failSave;
        QString text;
    } cases[] = {
        {u"JORIN@veltrano.demo"_s, false, false, u"Diese E-Mail ist bereits registriert"_s},
        {u"new1@firm.de"_s, true, false, u"Etwas ist schiefgelaufen"_s},
        {u"new2@firm.de"_s, false, true, u"Etwas ist schiefgelaufen"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email.toStdString());
        // Both switches are set in each round, so a failure asked for by one case does not carry
        // over into the next.
        auth->failWelcome = c.failWelcome;
        company->fail = c.failSave;
        auto* s = open();
        fillUpTo4(s, c.email);
        typeInto(s->passwordField()->edit(), u"geheim1"_s);
        primary(s);
        // The error text alone could appear while the flag is still raised. Both are awaited,
        // since a flag left up would keep the registration marked as running.
        ASSERT_TRUE(settle([&] { return !inProgress() && !s->errorText().isEmpty(); }));
        EXPECT_EQ(s->errorText(), c.text);
        EXPECT_EQ(s->wizard()->errorText()->sourceText(), c.text);
        EXPECT_EQ(s->step(), 4);
        // The second and third cases fail after the account was created and may leave a session
        // behind, which must not reach the next round.
        async::spawn(auth->signOut());
        settle([&] { return !currentUser().has_value(); });
    }
}

TEST_F(SignUp, AConfirmationCodeLeadsThroughTheCodePage) {
    auth->confirmSignUpByCode = true;
    auto* s = open();
    fillUpTo4(s, u"  ana@firm.de "_s);
    typeInto(s->passwordField()->edit(), u"geheim1"_s);
    primary(s);
    ASSERT_TRUE(settle([&] { return s->codeStep() != nullptr; }));
    EXPECT_EQ(s->codeAddress(), u"ana@firm.de"_s);
    EXPECT_EQ(s->codePage()->subtitleText()->sourceText(),
              u"Wir haben einen 6-stelligen Code an ana@firm.de geschickt."_s);
    // The flag also drops while the page waits for the code. At this point there is neither a
    // session nor a saved company, as both depend on the code.
    ASSERT_TRUE(settle([&] { return !inProgress(); }));
    EXPECT_FALSE(currentUser().has_value());
    EXPECT_TRUE(company->saved.isEmpty());

    // Back returns to the password step with everything kept.
    QTest::mouseClick(s->codeStep()->backButton(), Qt::LeftButton);
    pump();
    EXPECT_FALSE(s->codeAddress().has_value());
    EXPECT_EQ(s->step(), 4);
    EXPECT_EQ(s->passwordField()->text(), u"geheim1"_s);
    EXPECT_TRUE(s->wizard()->isVisible());

    // The account exists now: a second attempt fails and stays on the wizard.
    primary(s);
    ASSERT_TRUE(settle([&] { return !s->errorText().isEmpty(); }));
    EXPECT_EQ(s->errorText(), u"Diese E-Mail ist bereits registriert"_s);
}

TEST_F(SignUp, TheCodePageVerifiesAndSavesTheAnswers) {
    auth->confirmSignUpByCode = true;
    auto* s = open();
    fillUpTo4(s, u"ana@firm.de"_s);
    typeInto(s->passwordField()->edit(), u"geheim1"_s);
    primary(s);
    // The code page can appear before the first call has finished. Waiting for the flag keeps that
    // call's change to false out of the list recorded below.
    ASSERT_TRUE(settle([&] { return s->codeStep() != nullptr && !inProgress(); }));
    const QString code = auth->lastCode;
    CodeStep* step = s->codeStep();

    // A wrong code empties the boxes; its text waits for the wizard.
    const QString wrong = code.left(5) + QString::number((code.right(1).toInt() + 1) % 10);
    QList<bool> flags;
    auto sub = container->listen(signUpInProgressProvider, [&](bool v) { flags << v; });
    typeCode(step->input(), wrong);
    // The boxes still hold six digits right after typing, so this cannot pass before the code has
    // been refused.
    ASSERT_TRUE(settle([&] { return step->code().isEmpty() && !inProgress(); }));
    EXPECT_EQ(flags, (QList<bool>{true, false}));
    EXPECT_EQ(s->errorText(), u"Der Code stimmt nicht"_s);
    // The wizard's error text is the one place for this failure; a snack bar would show it twice.
    EXPECT_TRUE(ui::snackBarsOf(s).isEmpty());

    // One wrong try does not use up the code, so the right one works without asking for another.
    typeCode(step->input(), code);
    ASSERT_TRUE(settle([&] { return company->saved.size() == 1 && !inProgress() && currentUser().has_value(); }));
    EXPECT_EQ(currentUser()->email, u"ana@firm.de"_s);
    EXPECT_EQ(company->saved[0].name, u"Maler Berg"_s);
}

TEST_F(SignUp, TheAnswersAreSavedWhenThePageIsGoneBeforeTheAccountArrives) {
    // The router replaces the page as soon as the new account's session
    // arrives; the registration goes on without it.
    auto* s = open();
    fillUpTo4(s, u"ana@firm.de"_s, u" Bau Berg "_s);
    typeInto(s->passwordField()->edit(), u"geheim1"_s);
    primary(s);
    // Destroys the page while the registration is running. From here on s must not be used until
    // open() assigns it again.
    window.reset();
    ASSERT_TRUE(settle([&] { return company->saved.size() == 1 && !inProgress(); }));
    EXPECT_EQ(company->saved[0].name, u"Bau Berg"_s);

    // The same after a confirmation code.
    async::spawn(auth->signOut());
    pump();
    auth->confirmSignUpByCode = true;
    s = open();
    fillUpTo4(s, u"cora@firm.de"_s, u"Cora Bau"_s);
    typeInto(s->passwordField()->edit(), u"geheim1"_s);
    primary(s);
    ASSERT_TRUE(settle([&] { return s->codeStep() != nullptr && !inProgress(); }));
    typeCode(s->codeStep()->input(), auth->lastCode);
    // This time the page goes while the code is being verified, so the answers must no longer
    // depend on its fields.
    window.reset();
    // The record of the first run is still in the list, so the second save makes it two and is
    // found at index 1.
    ASSERT_TRUE(settle([&] { return company->saved.size() == 2 && !inProgress(); }));
    EXPECT_EQ(company->saved[1].name, u"Cora Bau"_s);
}

TEST_F(SignUp, SignInLinkLeadsToTheSignInPage) {
    auto* s = open();
    // Starts from the sign-up route, so that the name checked at the end can only come from the
    // click.
    router->goNamed(u"signUp"_s);
    QTest::mouseClick(s->signInButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(router->current().name, u"signIn"_s);
}

}  // namespace
