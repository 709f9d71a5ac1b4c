/*
 * Drives the company profile form through its widgets and checks what it shows and what it hands
 * to the store. Profiles go in through the fixture's stream, clicks and typing change the form,
 * and the outcome is read from the store's recorded writes, the snack bar and the widgets. A
 * successful write is published on that same stream, so a stored change comes back to the screen
 * as a new profile. Store, picker and stream live as long as one test, while each opened screen
 * gets a provider container of its own. Effects arrive through the event loop, so events must be
 * drained or waited for before a result is read.
 */
#include "company_screen_fixture.h"

#include "core/widgets/app_card.h"
#include "core/widgets/error_view.h"
#include "core/widgets/page_header.h"
#include "features/company/presentation/company_logo.h"
#include "features/company/presentation/company_profile_screen.h"
#include "features/entries/data/photo_compression.h"
#include "features/entries/photos/photo_fixtures.h"
#include "support/log_capture.h"
#include "ui/controls.h"

#include <QImageReader>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace company_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;
using Field = CompanyProfileScreen::Field;

namespace {

// Pairs a form field with the Company member it edits, so that one loop can read or write both
// sides through a member pointer.
struct FieldCase {
    Field field;
    QString Company::*member;
};

// Lists the single-line fields. The invoice footer and the two switches are other widget types, so
// tests handle them separately; a line field left out here is skipped by every loop over this
// table.
const FieldCase lineFields[] = {
    {Field::name, &Company::name},        {Field::email, &Company::email},
    {Field::phone, &Company::phone},      {Field::street, &Company::street},
    {Field::postal, &Company::postalCode}, {Field::city, &Company::city},
    {Field::country, &Company::country},  {Field::vat, &Company::vatId},
    {Field::tax, &Company::taxNumber},    {Field::iban, &Company::iban},
    {Field::bic, &Company::bic},          {Field::bank, &Company::bankName},
    {Field::prefix, &Company::invoicePrefix}, {Field::copyEmail, &Company::documentCopyEmail},
};

class CompanyProfileScreenTest : public CompanyScreenTest {
protected:
    // Closes the previous screen first, because that step also replaces the container the new
    // screen is built on. With std::nullopt no profile is delivered and the screen stays in its
    // waiting state. The fixture's window owns the returned screen, so the pointer dangles after
    // the next open.
    CompanyProfileScreen* open(std::optional<Company> company = fullProfile(), int width = 1000) {
        closeWindow();
        auto* screen = show(new CompanyProfileScreen(*container), width);
        if (company) deliver(*company);
        return screen;
    }

    // Draining lets the store's coroutine run to its end, so the result can be checked right after
    // the call. With a gate set on the store, the save is still pending on return.
    void clickSave(CompanyProfileScreen* screen) {
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        drainEvents();
    }
};

TEST_F(CompanyProfileScreenTest, WaitsForTheProfileThenShowsItsValues) {
    auto* screen = open(std::nullopt);
    EXPECT_TRUE(screen->showsSpinner());
    EXPECT_EQ(screen->lineEdit(Field::name), nullptr) << "no field exists before the profile";

    const Company company = fullProfile();
    deliver(company);
    ASSERT_TRUE(screen->showsForm());
    for (const auto& [field, member] : lineFields) {
        // Stops the test on a missing field, since the next line dereferences the pointer.
        ASSERT_NE(screen->lineEdit(field), nullptr) << int(field);
        EXPECT_EQ(screen->lineEdit(field)->text(), company.*member) << int(field);
    }
    EXPECT_EQ(screen->footerEdit()->toPlainText(), company.invoiceFooter);
    EXPECT_TRUE(screen->smallBusinessSwitch()->isChecked());
    EXPECT_TRUE(screen->copySwitch()->isChecked());
    EXPECT_EQ(screen->logo()->letter(), u"B"_s);
    EXPECT_EQ(screen->cards().size(), 5);
    EXPECT_EQ(screen->copySubtitle(), u"Jede gesendete Rechnung und jedes Angebot geht als Blindkopie an kopie@kovac.at."_s);
}

// Applies each edit to the form and to an expected profile side by side, then compares the whole
// record, so a value the form drops or overwrites shows up as well.
TEST_F(CompanyProfileScreenTest, SaveStoresEveryFieldAndKeepsWhatTheFormDoesNotShow) {
    auto* screen = open();
    Company expected = fullProfile();
    for (const auto& [field, member] : lineFields) {
        // The field's number makes the text differ from field to field: number 3 gets "neu 3". Two
        // fields stored in each other's place would therefore fail the comparison.
        const QString typed = u"neu "_s + QString::number(int(field));
        // The copy address field can be typed into here because fullProfile has the copy switch
        // on; with the switch off from the start, the lookup gives null.
        typeInto(screen->lineEdit(field), typed);
        expected.*member = typed;
    }
    screen->footerEdit()->setPlainText(u"Neuer Fußtext"_s);
    expected.invoiceFooter = u"Neuer Fußtext"_s;
    screen->smallBusinessSwitch()->click();
    expected.isSmallBusiness = false;
    // Not an input of the form: fullProfile starts with false, and saving is what turns it on.
    expected.setupDone = true;

    clickSave(screen);
    ASSERT_EQ(store->savedProfiles.size(), 1);
    const Company& saved = store->savedProfiles.first();
    EXPECT_EQ(saved, expected) << "website, trade, team size, colour and notifications stay as loaded";
    EXPECT_EQ(saved.website, u"https://kovac.at"_s);
    EXPECT_EQ(snackText(), u"Gespeichert"_s);
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(screen->saveButton()->isEnabled());
}

TEST_F(CompanyProfileScreenTest, SavingUntouchedWritesTheLoadedValuesBackWithTheSetUpDone) {
    Company company = fullProfile();
    company.logo = pngBytes(Qt::red);
    auto* screen = open(company);
    clickSave(screen);
    ASSERT_EQ(store->savedProfiles.size(), 1);
    // The logo bytes must survive too, although the save was not about the logo; setupDone is the
    // one difference allowed.
    EXPECT_EQ(store->savedProfiles.first(), company.copyWith({.setupDone = true}));
}

TEST_F(CompanyProfileScreenTest, AFailedSaveKeepsTheInputAndSaysSo) {
    testing_support::LogCapture log;
    auto* screen = open();
    typeInto(screen->lineEdit(Field::city), u"Wien"_s);
    // The store throws before it records or publishes anything, so the list stays empty and no new
    // profile reaches the form.
    store->failSave = true;
    clickSave(screen);
    EXPECT_TRUE(store->savedProfiles.isEmpty());
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_EQ(screen->lineEdit(Field::city)->text(), u"Wien"_s);
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    ASSERT_FALSE(log.entries.isEmpty());
    EXPECT_EQ(log.entries.last().message, u"saving the company profile failed"_s);

    store->failSave = false;
    // Nothing is typed again before this second attempt, so "Wien" can reach the store only from
    // the input the form kept.
    clickSave(screen);
    ASSERT_EQ(store->savedProfiles.size(), 1);
    EXPECT_EQ(store->savedProfiles.first().city, u"Wien"_s);
}

TEST_F(CompanyProfileScreenTest, ASaveInProgressDisablesTheActionsButNotTheFields) {
    Company company = fullProfile();
    company.logo = pngBytes(Qt::red);
    auto* screen = open(company);
    // Set after the screen is open and before the click: the store looks at the gate when a write
    // begins, then suspends until it is opened.
    store->gate = std::make_shared<Gate>();
    clickSave(screen);
    EXPECT_TRUE(screen->busy());
    for (QPushButton* b : {screen->saveButton(), screen->uploadLogoButton(), screen->removeLogoButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(screen->lineEdit(Field::name)->isEnabled());
    store->gate->open();
    // Opening the gate finishes a future, and the suspended save resumes through the event loop,
    // so the end of the busy state has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
    EXPECT_TRUE(screen->removeLogoButton()->isEnabled());
}

TEST_F(CompanyProfileScreenTest, TypingSurvivesAProfileUpdateWhileTheLogoAndCopyHintFollowIt) {
    auto* screen = open();
    typeInto(screen->lineEdit(Field::name), u"Kovač & Söhne"_s);
    screen->smallBusinessSwitch()->click();

    Company update = fullProfile();
    update.name = u"Anderswo geändert"_s;
    update.street = u"Neue Gasse 1"_s;
    // Equal to the loaded value but opposite to what the click above left behind. A switch that
    // followed the update would jump back on, which the check below would catch.
    update.isSmallBusiness = true;
    update.documentCopyEmail = u"neu@kovac.at"_s;
    update.logo = pngBytes(Qt::blue);
    deliver(update);

    EXPECT_EQ(screen->lineEdit(Field::name)->text(), u"Kovač & Söhne"_s);
    // The street was not typed into, yet it keeps its loaded text: the fields are filled from the
    // first profile, not merely protected once edited.
    EXPECT_EQ(screen->lineEdit(Field::street)->text(), u"Hauptstraße 4"_s);
    EXPECT_FALSE(screen->smallBusinessSwitch()->isChecked()) << "the switches are taken once";
    EXPECT_TRUE(waitUntil([&] { return screen->logo()->showsImage(); }));
    EXPECT_TRUE(screen->removeLogoButton()->isVisibleTo(screen));
    // The hint reads the address of the latest profile, while the address field below it still
    // holds the one loaded first.
    EXPECT_TRUE(screen->copySubtitle().contains(u"neu@kovac.at"_s));
    EXPECT_EQ(screen->copySwitch()->isChecked(), true);
    EXPECT_EQ(screen->lineEdit(Field::copyEmail)->text(), u"kopie@kovac.at"_s) << "typed (here: loaded) text stays";

    clickSave(screen);
    ASSERT_EQ(store->savedProfiles.size(), 1);
    // The logo came with the update and is no form input. Starting from the profile loaded first
    // would write back a firm without a logo.
    EXPECT_EQ(store->savedProfiles.first().logo, update.logo) << "the save starts from the latest profile";
}

TEST_F(CompanyProfileScreenTest, EmailAndPhoneShareARowFromACardWidthOf520) {
    auto* screen = open(fullProfile(), 700);
    AppCard* card = screen->cards().first();
    QWidget* email = screen->lineEdit(Field::email);
    QWidget* phone = screen->lineEdit(Field::phone);
    // Crosses the limit in both directions, so going back to the stacked layout is checked as well
    // as leaving it.
    for (const int cardWidth : {519, 520, 519}) {
        // The card follows the window pixel for pixel, so the window changes by the amount the
        // card is off. With a card of 660 in a window of 700, a target of 520 gives 700 + 520 -
        // 660 = 560.
        window->resize(window->width() + cardWidth - card->width(), window->height());
        drainEvents();
        // Guards the checks below: at any other card width they would test the wrong side of the
        // limit.
        ASSERT_EQ(card->width(), cardWidth);
        const QPoint e = email->mapTo(card, QPoint(0, 0));
        const QPoint p = phone->mapTo(card, QPoint(0, 0));
        if (cardWidth < CompanyProfileScreen::sideBySideFrom) {
            EXPECT_FALSE(screen->contactSideBySide());
            EXPECT_GT(p.y(), e.y()) << "phone under e-mail";
            EXPECT_EQ(p.x(), e.x());
        } else {
            EXPECT_TRUE(screen->contactSideBySide());
            EXPECT_EQ(p.y(), e.y());
            // The gap runs from the right edge of the e-mail field to the left edge of the phone
            // field.
            EXPECT_EQ(p.x() - (e.x() + email->width()), 12);
            // An odd remaining width cannot be halved evenly, so one pixel of difference is
            // accepted.
            EXPECT_LE(std::abs(email->width() - phone->width()), 1);
        }
    }
}

TEST_F(CompanyProfileScreenTest, TheFooterFieldGrowsFromTwoToFourLines) {
    auto* screen = open();
    QPlainTextEdit* footer = screen->footerEdit();
    // The height changes with the layout, so events are drained before it is read.
    auto heightFor = [&](const QString& text) {
        footer->setPlainText(text);
        drainEvents();
        return footer->height();
    };
    const int one = heightFor(u"eins"_s);
    const int two = heightFor(u"eins\nzwei"_s);
    const int three = heightFor(u"eins\nzwei\ndrei"_s);
    const int four = heightFor(u"1\n2\n3\n4"_s);
    const int six = heightFor(u"1\n2\n3\n4\n5\n6"_s);
    // One line already takes the height of two, the lower bound; six lines stay at the height of
    // four, the upper one.
    EXPECT_EQ(one, two);
    EXPECT_GT(three, two);
    EXPECT_GT(four, three);
    EXPECT_EQ(six, four);
    EXPECT_EQ(footer->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded) << "more than four lines scroll";

    // The field says how much of the footer is printed.
    footer->setPlainText(u"Danke"_s);
    EXPECT_EQ(screen->footerCountText(), u"5 / 300 Zeichen passen in die Fußzeile"_s);
    footer->setPlainText(QString(400, u'x'));
    // The count may exceed the limit: the text is neither cut nor refused, and all 400 characters
    // are counted.
    EXPECT_EQ(screen->footerCountText(), u"400 / 300 Zeichen passen in die Fußzeile"_s);
}

TEST_F(CompanyProfileScreenTest, RemoveLogoShowsOnlyForALogoWithBytes) {
    struct Case {
        const char* what;
        std::optional<QByteArray> logo;
        bool shown;
    };
    // An optional that holds an empty array does have a value, so testing for presence alone would
    // wrongly offer the button in the second case.
    const Case cases[] = {{"no logo", std::nullopt, false}, {"empty bytes", QByteArray(), false},
                          {"a picture", pngBytes(Qt::green), true}};
    for (const Case& c : cases) {
        Company company = fullProfile();
        company.logo = c.logo;
        auto* screen = open(company);
        EXPECT_EQ(screen->removeLogoButton()->isVisibleTo(screen), c.shown) << c.what;
        // The logo decodes off the UI thread.
        if (c.shown) waitUntil([&] { return screen->logo()->showsImage(); });
        // For the cases without a picture nothing is waited for; the image must simply be absent.
        EXPECT_EQ(screen->logo()->showsImage(), c.shown) << c.what;
    }
}

namespace {

// Lifts the toolkit's allocation limit for image reading while it lives.
struct WithoutToolkitImageLimit {
    // Initialized before the constructor body runs, so it holds the limit in force before it is
    // lifted.
    int kept = QImageReader::allocationLimit();
    // Zero means no limit to QImageReader. The setting is shared by the whole process, hence the
    // restore in the destructor, which also runs when an ASSERT leaves the test early.
    WithoutToolkitImageLimit() { QImageReader::setAllocationLimit(0); }
    ~WithoutToolkitImageLimit() { QImageReader::setAllocationLimit(kept); }
};

}  // namespace

TEST_F(CompanyProfileScreenTest, ALogoThatDeclaresMorePixelsThanAPhotoMayIsNotDecoded) {
    // A few hundred bytes that declare 120 megapixels of grey, past what a
    // photo may have. The toolkit's own allocation limit varies with its
    // version and the environment (QT_IMAGEIO_MAXALLOC): the bound holds
    // without it.
    WithoutToolkitImageLimit unlimited;
    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(128);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(grey.save(&buffer, "JPEG"));
    Company company = fullProfile();
    // The picture data stays that of a 16 by 16 image; what grows is the declared size, 12000 x
    // 10000 = 120,000,000 pixels.
    company.logo = photo_fixtures::withDeclaredSize(jpeg, 12000, 10000);

    auto* screen = open(company);
    // While decoding is still under way no image is shown either, so checking earlier would pass
    // without proving a refusal.
    ASSERT_TRUE(waitUntil([&] { return !screen->logo()->isDecoding(); }));
    EXPECT_FALSE(screen->logo()->showsImage());
    EXPECT_EQ(screen->logo()->letter(), company.name.left(1).toUpper()) << "the square shows the letter instead";
}

TEST_F(CompanyProfileScreenTest, RemovingTheLogoStoresNoneAndAFailureIsTold) {
    Company company = fullProfile();
    company.logo = pngBytes(Qt::green);
    auto* screen = open(company);
    // The store builds the profile it publishes after a logo write from its current one, so that
    // must be the profile on screen.
    store->current = company;

    store->failLogo = true;
    QTest::mouseClick(screen->removeLogoButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    // The failed write published nothing, so the last profile on the stream still carries the
    // logo.
    EXPECT_TRUE(screen->removeLogoButton()->isVisibleTo(screen)) << "the logo stays as the stream reports it";

    store->failLogo = false;
    QTest::mouseClick(screen->removeLogoButton(), Qt::LeftButton);
    drainEvents();
    // One entry after two clicks: the refused attempt was not recorded.
    ASSERT_EQ(store->savedLogos.size(), 1);
    // Removal is passed on as an absent value, not as an empty byte array.
    EXPECT_FALSE(store->savedLogos.first().has_value());
    EXPECT_FALSE(screen->removeLogoButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->logo()->showsImage());
}

TEST_F(CompanyProfileScreenTest, UploadingALogo) {
    struct Case {
        const char* what;
        bool cancel, pickerFails, storeFails;
        QString message;
        bool stored;
    };
    // On a failure the message is the general text followed by the exception's own, which comes
    // from the fake picker in one case and from the store in the other. Cancelling shows no
    // message at all.
    const Case cases[] = {
        {"stored", false, false, false, u"Gespeichert"_s, true},
        {"cancelled", true, false, false, QString(), false},
        {"picker fails", false, true, false, u"Etwas ist schiefgelaufen — no permission to read the pictures"_s, false},
        {"store fails", false, false, true, u"Etwas ist schiefgelaufen — logo refused"_s, false},
    };
    for (const Case& c : cases) {
        // The store outlives the screens of this loop, so the writes of the previous case are
        // dropped before counting.
        store->savedLogos.clear();
        auto* screen = open();
        store->current = fullProfile();
        const QByteArray png = pickerGives(Qt::darkCyan);
        // Must follow pickerGives, which fills the list. An empty answer stands for a cancelled
        // dialog.
        if (c.cancel) picker->files.clear();
        // Both flags are set in each round, so a failure from the case before does not carry over.
        picker->fail = c.pickerFails;
        store->failLogo = c.storeFails;
        QTest::mouseClick(screen->uploadLogoButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !screen->busy(); })) << c.what;
        drainEvents();
        EXPECT_EQ(snackText(), c.message) << c.what;
        EXPECT_EQ(store->savedLogos.size(), c.stored ? 1 : 0) << c.what;
        if (c.stored) {
            // What is stored is the compressed picture, not the bytes as picked.
            EXPECT_EQ(store->savedLogos.first(), compressPhoto(png));
            EXPECT_TRUE(waitUntil([&] { return screen->logo()->showsImage(); }))
                << "the new logo arrives through the profile";
            EXPECT_TRUE(screen->removeLogoButton()->isVisibleTo(screen));
        }
        EXPECT_TRUE(screen->uploadLogoButton()->isEnabled()) << c.what;
    }
}

TEST_F(CompanyProfileScreenTest, TheCopyAddressFieldFollowsTheSwitch) {
    // Turned off after typing: stored off, with the address as typed.
    auto* screen = open();
    typeInto(screen->lineEdit(Field::copyEmail), u"rechnung@kovac.at"_s);
    screen->copySwitch()->click();
    // Once created, the field is hidden rather than removed, which is how the typed address can
    // still be saved below.
    EXPECT_FALSE(screen->lineEdit(Field::copyEmail)->isVisibleTo(screen));
    clickSave(screen);
    ASSERT_EQ(store->savedProfiles.size(), 1);
    EXPECT_FALSE(store->savedProfiles.last().sendDocumentCopy);
    EXPECT_EQ(store->savedProfiles.last().documentCopyEmail, u"rechnung@kovac.at"_s);

    // Never shown: the stored address is kept; turned on, the field shows it.
    Company off = fullProfile();
    off.sendDocumentCopy = false;
    screen = open(off);
    // Opened with the switch off, the form has no address field yet, so the save below has to take
    // the address from the loaded profile.
    EXPECT_EQ(screen->lineEdit(Field::copyEmail), nullptr);
    clickSave(screen);
    EXPECT_EQ(store->savedProfiles.last().documentCopyEmail, u"kopie@kovac.at"_s);
    screen->copySwitch()->click();
    ASSERT_NE(screen->lineEdit(Field::copyEmail), nullptr);
    EXPECT_TRUE(screen->lineEdit(Field::copyEmail)->isVisibleTo(screen));
    EXPECT_EQ(screen->lineEdit(Field::copyEmail)->text(), u"kopie@kovac.at"_s);
}

TEST_F(CompanyProfileScreenTest, TheCopyHintNamesTheAddressOrSaysOneIsMissing) {
    struct Case {
        QString copy, notification, email, subtitle;
    };
    // A usable copy address wins. With that empty and the notification address lacking an @, the
    // firm's own address is used, trimmed of its spaces. When none of the three has an @, the hint
    // says that an address is missing.
    const Case cases[] = {
        {u"kopie@kovac.at"_s, u"buero@kovac.at"_s, u"office@kovac.at"_s,
         u"Jede gesendete Rechnung und jedes Angebot geht als Blindkopie an kopie@kovac.at."_s},
        {u""_s, u"buero-ohne-at"_s, u"  office@kovac.at "_s,
         u"Jede gesendete Rechnung und jedes Angebot geht als Blindkopie an office@kovac.at."_s},
        {u"kopie"_s, u""_s, u"office"_s, u"Dafür fehlt noch eine E-Mail-Adresse des Betriebs."_s},
    };
    for (const Case& c : cases) {
        Company company = fullProfile();
        company.documentCopyEmail = c.copy;
        company.notificationEmail = c.notification;
        company.email = c.email;
        auto* screen = open(company);
        EXPECT_EQ(screen->copySubtitle(), c.subtitle);
    }
}

TEST_F(CompanyProfileScreenTest, ALoadingFailureOffersARetryAndALaterFailureKeepsTheForm) {
    auto* screen = open(std::nullopt);
    // Fails before any profile has arrived, so there is no form to keep and the error view takes
    // its place, with the exception's text as its message.
    profiles.addError(std::make_exception_ptr(std::runtime_error("offline")));
    drainEvents();
    ASSERT_NE(screen->errorView(), nullptr);
    EXPECT_TRUE(screen->errorView()->isVisibleTo(screen));
    EXPECT_EQ(screen->errorView()->message(), u"offline"_s);

    QTest::mouseClick(screen->errorView()->retryButton(), Qt::LeftButton);
    drainEvents();
    // Retrying goes back to waiting; the form appears with the next profile, not with the click.
    EXPECT_TRUE(screen->showsSpinner());
    deliver(fullProfile());
    EXPECT_TRUE(screen->showsForm());

    typeInto(screen->lineEdit(Field::city), u"Linz"_s);
    // The same kind of failure after a profile has arrived must not replace the form, or the typed
    // city would be lost.
    profiles.addError(std::make_exception_ptr(std::runtime_error("offline again")));
    drainEvents();
    EXPECT_TRUE(screen->showsForm());
    EXPECT_EQ(screen->lineEdit(Field::city)->text(), u"Linz"_s);
}

TEST_F(CompanyProfileScreenTest, BackLeadsToSettingsAndTextsFollowTheLanguage) {
    auto* screen = open();
    // The router starts at "/setup", so it is first moved to this screen's own location. Its pages
    // are empty widgets; the screen under test stays in the fixture's window and can still be used
    // after the navigation.
    router->go(u"/company"_s);
    QTest::mouseClick(screen->header()->backButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(router->current().name, u"settings"_s);

    // The open screen has to change its texts in place, including the accessible name and the hint
    // with the address inserted.
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(screen->saveButton()->text(), u"Ruaj"_s);
    EXPECT_EQ(screen->lineEdit(Field::vat)->accessibleName(), u"Numri i TVSH-së"_s);
    EXPECT_EQ(screen->copySubtitle(), u"Çdo faturë dhe ofertë e dërguar shkon si kopje e fshehtë te kopie@kovac.at."_s);
}

}  // namespace

// After a firm switch the profile starts again: the form waits for the new
// firm's profile and is filled from it, so Save writes only that firm's values.
TEST_F(CompanyProfileScreenTest, AFirmSwitchFillsTheFormFromTheFirmNowInView) {
    auto* screen = open();
    // typeInto selects the old text first, so the name becomes " getippt": an unsaved edit that
    // must not reach the next firm.
    typeInto(screen->lineEdit(Field::name), u" getippt"_s);

    // Sets few members on purpose: the rest differ from the previous firm's filled values, so
    // anything left over in the form shows up in the comparison.
    Company other;
    other.name = u"Elektro Kordel"_s;
    other.city = u"Linz"_s;
    other.invoiceFooter = u"Fremde Fußzeile"_s;
    other.sendDocumentCopy = false;
    // Restarts the profile stream for the open screen without delivering a profile, which leaves
    // it between two firms until deliver is called.
    container->invalidate(companyStreamProvider);
    drainEvents();
    EXPECT_TRUE(screen->showsSpinner()) << "the previous firm's values are not shown meanwhile";
    clickSave(screen);
    EXPECT_TRUE(store->savedProfiles.isEmpty()) << "nothing is written while the firm changes";

    deliver(other);
    ASSERT_TRUE(screen->showsForm());
    for (const auto& [field, member] : lineFields) {
        // This firm has the copy switch off, so the form need not have an address field to read.
        if (field == Field::copyEmail) continue;
        EXPECT_EQ(screen->lineEdit(field)->text(), other.*member) << int(field);
    }
    EXPECT_EQ(screen->footerEdit()->toPlainText(), u"Fremde Fußzeile"_s);
    EXPECT_FALSE(screen->smallBusinessSwitch()->isChecked());
    EXPECT_FALSE(screen->copySwitch()->isChecked());
    clickSave(screen);
    ASSERT_EQ(store->savedProfiles.size(), 1);
    const Company saved = store->savedProfiles.first();
    EXPECT_EQ(saved.name, u"Elektro Kordel"_s);
    // The save must start from the new firm's profile; one based on the old profile would bring
    // back its street and IBAN.
    EXPECT_EQ(saved.street, u""_s) << "nothing of the other firm";
    EXPECT_EQ(saved.iban, u""_s);
    EXPECT_EQ(saved.invoiceFooter, u"Fremde Fußzeile"_s);
    EXPECT_FALSE(saved.isSmallBusiness);
}
