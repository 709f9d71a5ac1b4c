/*
 * Drives the set-up wizard through its widgets, with a fixture that supplies the profile stream, a
 * recording store, a logo picker, a router and the language. A delivered profile makes the wizard
 * appear and becomes its working copy; clicks on tiles and swatches change that copy, and the name
 * is typed into a field of its own. Nothing reaches the store's saved profiles until the last
 * primary button or the "later" button is pressed, which also leads to the home route. A logo
 * takes a separate path and is stored as soon as it is picked. Tests therefore call open() first,
 * walk with toStep(), and then compare what the store recorded.
 */
#include "company_screen_fixture.h"

#include "core/widgets/choice_grid.h"
#include "core/widgets/wizard_scaffold.h"
#include "features/auth/presentation/auth_field.h"
#include "features/company/presentation/company_logo.h"
#include "features/company/presentation/company_setup_screen.h"
#include "support/log_capture.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace company_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

// A firm just registered: a name, the sign-up's answers, no colour.
Company newFirm() {
    Company c;
    c.name = u"Malerei Berisha"_s;
    c.industry = u"Malerei"_s;
    c.teamSize = u"Ich allein"_s;
    c.website = u"https://berisha.de"_s;
    c.setupDone = false;
    return c;
}

// An empty result means that no tile is checked; tests use this to show that a stored answer
// matches none of the labels in the current language.
QString selectedTile(ChoiceGrid* grid) {
    for (QAbstractButton* tile : grid->tiles())
        if (tile->isChecked()) return tile->text();
    return {};
}

// A missing label is recorded as a failure and gives null, which click() catches with its own
// check instead of crashing.
QAbstractButton* tile(ChoiceGrid* grid, const QString& label) {
    for (QAbstractButton* t : grid->tiles())
        if (t->text() == label) return t;
    ADD_FAILURE() << "no tile " << label.toStdString();
    return nullptr;
}

class CompanySetupScreenTest : public CompanyScreenTest {
protected:
    // Closes the window of an earlier call first, so a test can loop over cases and get a fresh
    // screen each time. With std::nullopt no profile is delivered, and the test itself decides
    // when the first one arrives.
    CompanySetupScreen* open(std::optional<Company> company = newFirm(), int width = 1000) {
        closeWindow();
        auto* screen = show(new CompanySetupScreen(*container), width);
        if (company) deliver(*company);
        return screen;
    }

    // A click as the user makes it, on a shown button (enabled or not);
    // quick clicks in a row are not taken for a double click.
    static void click(QAbstractButton* button) {
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
        // line.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
        // Qt ignores click() on a disabled button, so a click on one passes silently here and
        // shows up in the checks that follow.
        button->click();
        drainEvents();
    }
    static void primary(CompanySetupScreen* s) { click(s->wizard()->primaryButton()); }
    static void fillLater(CompanySetupScreen* s) { click(s->wizard()->secondaryButton()); }
    static void back(CompanySetupScreen* s) { click(s->wizard()->backButton()); }
    // Moves forward with the primary button and does nothing when the step is already reached; use
    // back() for the other way. Keep the target at 3 or below: on step 3 the primary button saves
    // instead of advancing.
    void toStep(CompanySetupScreen* s, int step) {
        while (s->step() < step) primary(s);
    }
};

TEST_F(CompanySetupScreenTest, StartsWithTheFirstProfileAndKeepsItsWorkingCopy) {
    auto* screen = open(std::nullopt);
    profiles.addError(std::make_exception_ptr(std::runtime_error("offline")));
    drainEvents();
    EXPECT_FALSE(screen->showsWizard()) << "a failure before any profile keeps the spinner";

    deliver(newFirm());
    ASSERT_TRUE(screen->showsWizard());
    EXPECT_EQ(screen->step(), 0);
    EXPECT_EQ(screen->nameField()->text(), u"Malerei Berisha"_s);
    EXPECT_EQ(selectedTile(screen->tradeGrid()), u"Malerei"_s);

    // The second profile differs in name, trade and logo, which separates what the first delivery
    // fixes (name and trade) from what keeps following the stream (the logo).
    Company update = newFirm();
    update.name = u"Anders"_s;
    update.industry = u"Bau"_s;
    update.logo = pngBytes(Qt::magenta);
    deliver(update);
    EXPECT_EQ(screen->nameField()->text(), u"Malerei Berisha"_s);
    EXPECT_EQ(screen->workingCopy()->industry, u"Malerei"_s);
    EXPECT_EQ(selectedTile(screen->tradeGrid()), u"Malerei"_s);
    // Polled instead of checked at once, so the test does not rely on the picture being ready when
    // deliver() returns.
    EXPECT_TRUE(testing_support::waitUntil([&] { return screen->lookLogo()->showsImage(); }))
        << "the logo squares follow the stored profile";
}

TEST_F(CompanySetupScreenTest, StepsMoveForwardAndBackWithoutChangingAnything) {
    auto* screen = open();
    EXPECT_FALSE(screen->wizard()->backButton()->isVisibleTo(screen));
    EXPECT_EQ(screen->wizard()->options().title, u"Was für ein Betrieb sind Sie?"_s);
    // The secondary button moves on just as the primary one does, here from step 0 to step 1.
    fillLater(screen);
    EXPECT_EQ(screen->step(), 1);
    EXPECT_EQ(screen->workingCopy(), newFirm()) << "\"Später ausfüllen\" leaves the answers as loaded";
    EXPECT_EQ(selectedTile(screen->teamSizeGrid()), u"Ich allein"_s);

    primary(screen);
    primary(screen);
    EXPECT_EQ(screen->step(), 3);
    EXPECT_EQ(screen->wizard()->options().title, u"Alles bereit"_s);
    EXPECT_EQ(screen->wizard()->primaryButton()->text(), u"Loslegen"_s);
    EXPECT_FALSE(screen->wizard()->secondaryButton()->isVisibleTo(screen));
    back(screen);
    EXPECT_EQ(screen->step(), 2);
    // The wizard's currentStep uses the same count from zero as step(), so 2 out of 4 is the third
    // page.
    EXPECT_EQ(screen->wizard()->options().currentStep, 2);
    EXPECT_EQ(screen->wizard()->options().stepCount, 4);
    EXPECT_TRUE(store->savedProfiles.isEmpty()) << "nothing is saved between steps";
}

TEST_F(CompanySetupScreenTest, SwatchesStoreLowerCaseHexAndMatchExactly) {
    QStringList values;
    for (const QColor& c : CompanySetupScreen::accentColors()) values << ColorSwatch(c).storedValue();
    // The order is part of the check: "#0f766e" is the second value, and the clicks on
    // swatches()[1] below expect exactly that text.
    EXPECT_EQ(values, (QStringList{u"#1d4ed8"_s, u"#0f766e"_s, u"#b4402c"_s, u"#6b4fa8"_s, u"#0e7490"_s, u"#1f2937"_s}));

    Company upper = newFirm();
    // The same colour as the second swatch, but in capitals. Swatches are matched by text, so
    // "#0F766E" does not equal "#0f766e" and no swatch may appear chosen.
    upper.accentColor = u"#0F766E"_s;
    auto* screen = open(upper);
    toStep(screen, 2);
    for (ColorSwatch* s : screen->swatches()) EXPECT_FALSE(s->isChecked()) << s->storedValue().toStdString();

    click(screen->swatches()[1]);
    EXPECT_EQ(screen->workingCopy()->accentColor, u"#0f766e"_s);
    // Comparing each swatch with the clicked one proves both halves at once: the clicked one is
    // checked and the others are not.
    for (ColorSwatch* s : screen->swatches()) EXPECT_EQ(s->isChecked(), s == screen->swatches()[1]);
    click(screen->swatches()[1]);
    EXPECT_TRUE(screen->swatches()[1]->isChecked()) << "tapping the chosen swatch keeps it";

    toStep(screen, 3);
    primary(screen);
    ASSERT_EQ(store->savedProfiles.size(), 1);
    EXPECT_EQ(store->savedProfiles.first().accentColor, u"#0f766e"_s);
}

TEST_F(CompanySetupScreenTest, DoThisLaterSavesTheChoicesButKeepsTheLoadedName) {
    auto* screen = open();
    click(tile(screen->tradeGrid(), u"Zimmerei"_s));
    primary(screen);
    click(tile(screen->teamSizeGrid(), u"6–15"_s));
    primary(screen);
    ASSERT_EQ(screen->step(), 2);
    typeInto(screen->nameField()->edit(), u"Ganz Neuer Name"_s);
    click(screen->laterButton());

    ASSERT_EQ(store->savedProfiles.size(), 1);
    // The name is not among the changes, so the expected profile still says "Malerei Berisha"
    // although "Ganz Neuer Name" was typed. The trade and team size clicked on the way are kept,
    // and the set-up counts as done.
    const Company expected =
        newFirm().copyWith({.setupDone = true, .industry = u"Zimmerei"_s, .teamSize = u"6–15"_s});
    EXPECT_EQ(store->savedProfiles.first(), expected);
    EXPECT_EQ(router->current().name, u"home"_s);
    EXPECT_FALSE(screen->busy());
}

TEST_F(CompanySetupScreenTest, GetStartedSavesTheTypedNameOrElseTheLoadedOne) {
    struct Case {
        QString typed, saved;
    };
    // An empty name or one of spaces alone falls back to the loaded name. Other text is saved as
    // typed: " Berisha Bau " keeps its outer spaces.
    const Case cases[] = {{u""_s, u"Malerei Berisha"_s},
                          {u"   "_s, u"Malerei Berisha"_s},
                          {u" Berisha Bau "_s, u" Berisha Bau "_s}};
    for (const Case& c : cases) {
        // The store and the router outlive a round of the loop. Without clearing, the count of 1
        // would fail in the second round; without going back to "/setup", the check for "home"
        // would pass on the place left by the round before.
        store->savedProfiles.clear();
        router->go(u"/setup"_s);
        auto* screen = open();
        toStep(screen, 2);
        screen->nameField()->edit()->setText(c.typed);
        toStep(screen, 3);
        primary(screen);
        ASSERT_EQ(store->savedProfiles.size(), 1) << c.typed.toStdString();
        EXPECT_EQ(store->savedProfiles.first().name, c.saved);
        EXPECT_TRUE(store->savedProfiles.first().setupDone);
        EXPECT_EQ(store->savedProfiles.first().website, u"https://berisha.de"_s);
        EXPECT_EQ(router->current().name, u"home"_s);
    }
}

TEST_F(CompanySetupScreenTest, ATradeChosenInEnglishIsStoredInEnglish) {
    setLanguage(QLocale::English);
    auto* screen = open();
    // An answer is stored as the text of its tile, so "Malerei" finds no partner among the English
    // labels.
    EXPECT_EQ(selectedTile(screen->tradeGrid()), QString()) << "the German answer matches no English tile";
    click(tile(screen->tradeGrid(), u"Painting"_s));
    EXPECT_EQ(screen->workingCopy()->industry, u"Painting"_s);
    // Changing the language in the middle of the wizard relabels the tiles but leaves the answer
    // alone: the copy still holds "Painting", which no German tile carries.
    setLanguage(QLocale::German);
    EXPECT_EQ(selectedTile(screen->tradeGrid()), QString());
    EXPECT_EQ(screen->wizard()->options().body, screen->tradeGrid());
    EXPECT_EQ(screen->laterButton()->text(), u"Später erledigen"_s);
    // The remaining steps are walked without choosing again, so the save has to carry the English
    // text although the wizard is now German.
    toStep(screen, 3);
    primary(screen);
    ASSERT_EQ(store->savedProfiles.size(), 1);
    EXPECT_EQ(store->savedProfiles.first().industry, u"Painting"_s);
}

TEST_F(CompanySetupScreenTest, TheSummaryShowsTheTypedNameAndTheAnswersGiven) {
    struct Case {
        QString industry, teamSize, typed, name, details;
    };
    // The summary capitalises words ("Berisha bau" becomes "Berisha Bau") and uses the loaded name
    // when none is typed. Details join the answers with a dot and leave out blank ones, so a
    // missing trade leaves "Mehr als 15" without a separator, and a trade of one space counts as
    // blank.
    const Case cases[] = {
        {u"Bau"_s, u"2–5"_s, u"Berisha bau"_s, u"Berisha Bau"_s, u"Bau · 2–5"_s},
        {u""_s, u"Mehr als 15"_s, u""_s, u"Malerei Berisha"_s, u"Mehr als 15"_s},
        {u" "_s, u""_s, u"X"_s, u"X"_s, u""_s},
    };
    for (const Case& c : cases) {
        auto* screen = open(newFirm().copyWith({.industry = c.industry, .teamSize = c.teamSize}));
        toStep(screen, 2);
        typeInto(screen->nameField()->edit(), c.typed);
        toStep(screen, 3);
        EXPECT_EQ(screen->summaryName(), c.name) << c.typed.toStdString();
        EXPECT_EQ(screen->summaryDetails(), c.details) << c.typed.toStdString();
        EXPECT_EQ(screen->summaryLogo()->logoSize(), 52);
        // The expected letter is worked out from the field and not from summaryName(): "Berisha
        // bau" is trimmed, cut to "B" and put in capitals.
        EXPECT_EQ(screen->summaryLogo()->letter(), screen->nameField()->text().trimmed().left(1).toUpper())
            << "the logo square shows the name as typed";
    }
}

TEST_F(CompanySetupScreenTest, AnUploadedLogoIsStoredAtOnceAndShownInTheSummary) {
    auto* screen = open();
    store->current = newFirm();
    toStep(screen, 2);
    pickerGives(Qt::darkGreen);
    click(screen->uploadLogoButton());
    // Both conditions are needed: the store may have recorded the logo while the screen is still
    // busy with the rest of the upload.
    ASSERT_TRUE(waitUntil([&] { return store->savedLogos.size() == 1 && !screen->busy(); }));
    drainEvents();
    EXPECT_EQ(snackText(), u"Gespeichert"_s);
    // The logo went through its own call; the profile as a whole is still unsaved at this point.
    EXPECT_TRUE(store->savedProfiles.isEmpty());
    EXPECT_TRUE(testing_support::waitUntil([&] { return screen->lookLogo()->showsImage(); }));
    toStep(screen, 3);
    EXPECT_TRUE(testing_support::waitUntil([&] { return screen->summaryLogo()->showsImage(); }));

    // Failures are told with their text; the wizard stays on its step.
    back(screen);
    picker->fail = true;
    click(screen->uploadLogoButton());
    // The message of the successful upload may still be showing, so the test waits until it has
    // been replaced before reading the text.
    ASSERT_TRUE(waitUntil([&] { return !snackText().startsWith(u"Gespeichert"_s); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen — no permission to read the pictures"_s);
    picker->fail = false;
    store->failLogo = true;
    click(screen->uploadLogoButton());
    // The message before this one was a failure too, so its beginning tells nothing; the ending
    // "logo refused" identifies the new one.
    ASSERT_TRUE(waitUntil([&] { return snackText().endsWith(u"logo refused"_s) && !screen->busy(); }))
        << snackText().toStdString();
    EXPECT_EQ(screen->step(), 2);
    EXPECT_TRUE(screen->uploadLogoButton()->isEnabled());
}

TEST_F(CompanySetupScreenTest, AFailedFinishSaysSoAndCanBeRepeated) {
    // Set up before the failing save so that the entry written by it is caught.
    testing_support::LogCapture log;
    auto* screen = open();
    toStep(screen, 2);
    typeInto(screen->nameField()->edit(), u"Berisha"_s);
    toStep(screen, 3);
    store->failSave = true;
    primary(screen);
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_EQ(screen->step(), 3);
    EXPECT_FALSE(screen->busy());
    // The typed name has to survive the failure, because the second attempt below saves it without
    // typing again.
    EXPECT_EQ(screen->nameField()->text(), u"Berisha"_s);
    EXPECT_EQ(router->current().name, u"companySetup"_s);
    ASSERT_FALSE(log.entries.isEmpty());
    EXPECT_EQ(log.entries.last().message, u"finishing the set-up failed"_s);

    store->failSave = false;
    primary(screen);
    // One saved profile after two attempts: the refused save left no record in the store.
    ASSERT_EQ(store->savedProfiles.size(), 1);
    EXPECT_EQ(store->savedProfiles.first().name, u"Berisha"_s);
    EXPECT_EQ(router->current().name, u"home"_s);
}

TEST_F(CompanySetupScreenTest, WhileFinishingEveryActionIsDisabled) {
    auto* screen = open();
    toStep(screen, 2);
    // The gate holds the save open, so the busy state lasts long enough to be looked at. It must
    // be set before the click that starts the save.
    store->gate = std::make_shared<Gate>();
    click(screen->laterButton());
    EXPECT_TRUE(screen->busy());
    EXPECT_FALSE(screen->laterButton()->isEnabled());
    EXPECT_FALSE(screen->uploadLogoButton()->isEnabled());
    EXPECT_FALSE(screen->wizard()->primaryButton()->isEnabled());
    EXPECT_FALSE(screen->wizard()->backButton()->isEnabled());
    EXPECT_FALSE(screen->wizard()->secondaryButton()->isEnabled());
    store->gate->open();
    ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
    // Opening the gate lets the held save finish, and it is recorded once.
    EXPECT_EQ(store->savedProfiles.size(), 1);
}

}  // namespace
