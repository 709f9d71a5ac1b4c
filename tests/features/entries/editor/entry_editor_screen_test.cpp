// The row editor's form offscreen over the in-memory stores.
#include "editor_fixture.h"

#include "async/stream.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/page_header.h"
#include "features/employees/presentation/worker_name_field.h"
#include "features/entries/presentation/entry_editor_screen.h"
#include "features/entries/presentation/entry_form_fields.h"
#include "features/entries/presentation/person_card.h"
#include "features/entries/presentation/photo_grid.h"
#include "support/stored_version_dialog.h"
#include "ui/date_time_pickers.h"
#include "ui/suggestion_field.h"

#include <QCalendarWidget>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace entry_editor_screen_test {
namespace {

using namespace entry_editor_tests;
using testing_support::waitUntil;

// Its row "entry-1", with two people, is the stored row that the tests below edit.
const QString firstSite = u"site-1"_s;  // the first demo site

// Answers every pick with the files it was given, or fails.
class FakePicker final : public PhotoPicker {
public:
    QStringList files;
    bool fail = false;
    // Source and flag are ignored. As this is a coroutine, the error does not leave the call
    // itself but is raised where the result is awaited, like that of a real picker that fails
    // late.
    QCoro::Task<QStringList> pickImages(PhotoSource, bool) override {
        if (fail) throw PhotoPickerError("no permission to read the pictures");
        QStringList answer = files;
        co_return answer;
    }
};

class EntryEditorScreenTest : public EditorTest {
protected:
    // Both a form and a missing row end the wait, so a test that needs one of them still checks
    // view(). The screen belongs to the fixture's window.
    EntryEditorScreen* open(EntryEditorArgs args, int width = 1280) {
        auto* screen = show(new EntryEditorScreen(*container, args), width);
        EXPECT_TRUE(waitUntil([&] { return screen->view() != EntryEditorScreen::View::loading; }));
        return screen;
    }
    // A foreman may change the site name and the people, which a worker may not.
    void makeManager(QList<state::Override> extra = {}) { makeContainer(userWithRole(UserRole::foreman), extra); }

    // Sends single key presses at the cursor, so the field's own handling of input runs, such as
    // capitals and refused characters. Text already there stays.
    static void type(QWidget* field, const QString& text) {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // The Backspace is needed for an empty `text`: keyClicks would then send nothing, and the old
    // content would merely stay selected.
    static void clearAndType(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Works for a manager's cards alone: on a worker's cards nameField() is null.
    QLineEdit* nameOf(PersonCard* card) { return card->nameField()->field()->edit(); }
    // The row as the editor holds it now, whether it has been saved or not.
    EntryDraft draft(const EntryEditorScreen* screen) { return container->read(entryEditorProvider(screen->args())); }

    // Taps a time field and answers the picker with `time`.
    void pickTime(entry_form::TapField* field, QTime time) {
        // A click lands where the field is shown: scroll it into view first.
        testing_support::drainEvents();
        if (auto* form = window->findChild<QScrollArea*>(u"entryForm"_s)) form->ensureWidgetVisible(field);
        testing_support::drainEvents();
        QTest::mouseClick(field, Qt::LeftButton);
        ui::TimePickerDialog* dialog = nullptr;
        // The dialog may open some events after the click, so the window is searched until it
        // turns up. The assignment inside the condition keeps the pointer that was found.
        ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<ui::TimePickerDialog*>()) != nullptr; }));
        dialog->setTime(time);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The closed dialog must be gone before this returns, or the next call's search could find
        // it in place of its own.
        ASSERT_TRUE(waitUntil([&] { return window->findChild<ui::TimePickerDialog*>() == nullptr; }));
        testing_support::drainEvents();
    }
};

TEST_F(EntryEditorScreenTest, AManagerWritesANewRowOnANewSiteAndLandsOnItsLog) {
    makeManager();
    // The store starts with demo sites, so the new one is checked against this count.
    const qsizetype sitesBefore = allSites().size();
    auto* screen = open(thisMonth());
    ASSERT_EQ(screen->view(), EntryEditorScreen::View::form);
    EXPECT_EQ(screen->title(), u"Neue Zeile"_s);
    EXPECT_FALSE(screen->siteNameField()->isReadOnly());
    EXPECT_FALSE(screen->siteNameField()->placeholderText().isEmpty()) << "an example site as hint";
    ASSERT_EQ(screen->personCards().size(), 1);
    PersonCard* first = screen->personCards().first();
    EXPECT_EQ(nameOf(first)->text(), u"Jorin Test"_s);
    EXPECT_FALSE(first->removeButton()->isVisibleTo(screen)) << "one person: nothing to remove";
    EXPECT_EQ(first->startField()->text(), u"08:00"_s);
    EXPECT_EQ(first->endField()->text(), u"17:00"_s);
    EXPECT_EQ(first->breakField()->text(), u"30"_s);
    EXPECT_EQ(first->numberText(), u"1"_s);
    // 08:00 to 17:00 is 540 minutes; less the break of 30 that leaves 510, or 8 hours 30.
    EXPECT_EQ(screen->totalText(), u"8 Std. 30 Min."_s);
    EXPECT_EQ(screen->dateField()->text(), formatShortDate(AppL10nDe(), QDate::currentDate()));

    type(screen->siteNameField(), u"hofgasse 3, Graz"_s);
    EXPECT_EQ(screen->siteNameField()->text(), u"Hofgasse 3, Graz"_s) << "sentence capitals";
    QTest::mouseClick(screen->addPersonButton(), Qt::LeftButton);
    // The card list is read again after the click, since the second card may appear some events
    // later.
    ASSERT_TRUE(waitUntil([&] { return screen->personCards().size() == 2; }));
    testing_support::drainEvents();
    for (PersonCard* card : screen->personCards()) EXPECT_TRUE(card->removeButton()->isVisibleTo(screen));
    PersonCard* second = screen->personCards()[1];
    EXPECT_EQ(second->numberText(), u"2"_s);
    type(nameOf(second), u"ana krasniqi"_s);
    pickTime(second->startField(), QTime(7, 0));
    clearAndType(second->breakField(), u"45"_s);
    type(second->noteField(), u"fugen gespachtelt. fenster abgeklebt"_s);
    EXPECT_EQ(second->noteField()->toPlainText(), u"Fugen gespachtelt. Fenster abgeklebt"_s);
    // The end is still 17:00, so 07:00 to 17:00 gives 600 minutes, and 600 - 45 = 555, or 9 hours
    // 15. With the first person's 510 the total below is 1065 minutes, or 17 hours 45.
    EXPECT_EQ(second->workedText(), u"9 Std. 15 Min."_s);
    EXPECT_EQ(screen->totalText(), u"17 Std. 45 Min."_s) << "all people counted";
    type(screen->descriptionField(), u"estrich vorbereitet"_s);

    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    // The move to the site's page marks the end of the save; the stores are read only after it.
    ASSERT_TRUE(waitUntil([&] { return router->current().name == u"site"_s; }));
    const QList<Site> after = allSites();
    ASSERT_EQ(after.size(), sitesBefore + 1);
    const Site made = after.last();
    EXPECT_EQ(made.name, u"Hofgasse 3, Graz"_s);
    EXPECT_EQ(made.month, QDate::currentDate().month());
    // After a save the path carries no month or year, unlike the one the back button leads to.
    EXPECT_EQ(location(), u"/plan/site/"_s + made.id) << "the site's log of the current month";
    const WorkEntry row = allRows().last();
    EXPECT_EQ(row.siteId, made.id);
    ASSERT_EQ(row.shifts.size(), 2);
    EXPECT_EQ(row.shifts[1].workerName, u"Ana Krasniqi"_s);
    // Times are stored as minutes since midnight: 7 * 60 = 420.
    EXPECT_EQ(row.shifts[1].startMinutes, 420);
    EXPECT_EQ(row.shifts[1].breakMinutes, 45);
    EXPECT_EQ(row.shifts[1].note, u"Fugen gespachtelt. Fenster abgeklebt"_s);
    EXPECT_EQ(row.description, u"Estrich vorbereitet"_s);
    // Exactly one save, with the flag for a new row set.
    EXPECT_EQ(entries->notifies, QList<bool>{true});
    // Both names are registered in one call, in the order of the cards and with the capitals the
    // field gave them.
    EXPECT_EQ(employees->ensured, (QList<QStringList>{{u"Jorin Test"_s, u"Ana Krasniqi"_s}}));
}

TEST_F(EntryEditorScreenTest, AManagerRemovesAPersonDownToTheLastOne) {
    makeManager();
    auto* screen = open(thisMonth(firstSite, u"entry-1"_s));
    ASSERT_EQ(screen->personCards().size(), 2);
    // The pointer is kept to show later that this very card survives, not a new one with the same
    // content.
    PersonCard* kept = screen->personCards()[1];
    // Typing goes in at the cursor, so it is moved behind the stored text first.
    kept->noteField()->moveCursor(QTextCursor::End);
    type(kept->noteField(), u" und Ecken"_s);
    QTest::mouseClick(screen->personCards()[0]->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->personCards().size() == 1; }));
    testing_support::drainEvents();
    EXPECT_EQ(screen->personCards().first(), kept) << "the other card stays as it is";
    // The card was number 2 and moves up when the one before it goes.
    EXPECT_EQ(kept->numberText(), u"1"_s);
    EXPECT_EQ(kept->noteField()->toPlainText(), u"Bewehrung gebunden, aufgeräumt und Ecken"_s);
    EXPECT_FALSE(kept->removeButton()->isVisibleTo(screen)) << "the last person stays";
    // The draft has to lose the same person as the form. Had the removal dropped the wrong index,
    // the card would look right while the other person's shift was saved.
    ASSERT_EQ(draft(screen).entry.shifts.size(), 1);
    EXPECT_EQ(draft(screen).entry.shifts.first().workerName, u"Orvena Kelmadi"_s);
    EXPECT_EQ(screen->totalText(), u"8 Std. 30 Min."_s);
}

// A worker gets the same form with the site and the names locked, while times, break and notes
// stay open. The save then has to change the stored row in place and touch nothing about people.
TEST_F(EntryEditorScreenTest, AWorkerEditsTimesButNotTheSiteOrThePeople) {
    makeContainer(userWithRole(UserRole::worker));
    auto* screen = open(thisMonth(firstSite, u"entry-1"_s));
    ASSERT_EQ(screen->view(), EntryEditorScreen::View::form);
    EXPECT_EQ(screen->title(), u"Zeile bearbeiten"_s);
    EXPECT_TRUE(screen->siteNameField()->isReadOnly());
    EXPECT_EQ(screen->siteNameField()->text(), u"Rruga Agim Ramadani 15, Prishtinë"_s);
    EXPECT_FALSE(screen->siteNameField()->actions().isEmpty()) << "a lock";
    EXPECT_FALSE(screen->addPersonButton()->isVisibleTo(screen));
    ASSERT_EQ(screen->personCards().size(), 2);
    for (PersonCard* card : screen->personCards()) {
        // A worker's card has no suggestion field at all; the name stands in a plain field that
        // cannot be edited.
        EXPECT_EQ(card->nameField(), nullptr);
        ASSERT_NE(card->readOnlyName(), nullptr);
        EXPECT_TRUE(card->readOnlyName()->isReadOnly());
        EXPECT_FALSE(card->removeButton()->isVisibleTo(screen));
    }
    EXPECT_EQ(screen->personCards()[0]->readOnlyName()->text(), u"Telo Quarnet"_s);
    EXPECT_EQ(screen->personCards()[0]->noteField()->toPlainText(), u"Schalung Ostwand"_s);

    PersonCard* card = screen->personCards()[0];
    pickTime(card->endField(), QTime(17, 0));
    clearAndType(card->breakField(), u"15"_s);
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router->current().name == u"site"_s; }));
    EXPECT_EQ(location(), u"/plan/site/"_s + firstSite);
    // The edited row is still the first in the store: it was changed where it stood, not added
    // again.
    const WorkEntry row = allRows().first();
    EXPECT_EQ(row.id, u"entry-1"_s);
    // 17:00 is 17 * 60 = 1020 minutes.
    EXPECT_EQ(row.shifts[0].endMinutes, 1020);
    EXPECT_EQ(row.shifts[0].breakMinutes, 15);
    // An edit goes through saveEdited, which records false, and a single entry shows that it was
    // stored once.
    EXPECT_EQ(entries->notifies, QList<bool>{false});
    // The names cannot have changed, so none are registered.
    EXPECT_TRUE(employees->ensured.isEmpty());
}

TEST_F(EntryEditorScreenTest, ASiteNameAnotherSiteOfTheMonthHasIsRefusedInTheUsersLanguage) {
    makeManager();
    auto* screen = open(thisMonth(firstSite, u"entry-1"_s));
    ASSERT_EQ(screen->view(), EntryEditorScreen::View::form);
    const QString other = allSites()[1].name;
    const QString before = location();
    // Typed in lower case, the name comes out of the field with capitals of its own, so it differs
    // from the stored one in case alone.
    clearAndType(screen->siteNameField(), other.toLower());
    const QString typed = screen->siteNameField()->text();  // as the field wrote it
    // Makes sure that the case really differs. With equal texts the test would pass even if names
    // were compared exactly.
    ASSERT_NE(typed, other);
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->errorText().isEmpty(); }));
    // The message quotes the name as typed, not as the other site has it.
    EXPECT_EQ(screen->errorText(), u"In diesem Monat gibt es schon eine Baustelle „"_s + typed + u"“."_s);
    EXPECT_EQ(location(), before) << "the editor stays";
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    // The refused name must not have reached the site, and no row may have been saved on the way.
    EXPECT_EQ(allSites()[0].id, firstSite);
    EXPECT_NE(allSites()[0].name.toLower(), other.toLower());
    EXPECT_TRUE(entries->notifies.isEmpty());

    // The error is already on screen when the language changes, so its text has to be built anew,
    // with the typed name put into the other sentence.
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(screen->errorText(), u"Këtë muaj ka tashmë një punishte me emrin “"_s + typed + u"”."_s);
}

// Reads through the container rather than the store, so it shows the rows as far as they have
// reached the editor's providers. While nothing is loaded, or when the id is not among the first
// site's rows, the result is an empty row.
WorkEntry storedRow(state::ProviderContainer& c, const QString& id) {
    for (const WorkEntry& row : c.read(siteEntriesStreamProvider(firstSite)).valueOr({}))
        if (row.id == id) return row;
    return {};
}

// The editor holds the row as it was when opened, and the store then gets a third person. A save
// now has to ask first: cancel stores nothing and keeps the typed text, overwrite stores the edit
// but leaves the added person in.
TEST_F(EntryEditorScreenTest, ARowChangedMeanwhileIsOverwrittenOnlyWhenAskedAndKeepsPeopleAddedElsewhere) {
    makeManager();
    auto* screen = open(thisMonth(firstSite, u"entry-1"_s));
    ASSERT_EQ(screen->view(), EntryEditorScreen::View::form);
    // Meanwhile another device adds a person to the row.
    WorkEntry elsewhere = storedRow(*container, u"entry-1"_s);
    elsewhere.shifts.append(WorkerShift{.id = u"added"_s, .workerName = u"Besnik Gashi"_s, .startMinutes = 480,
                                        .endMinutes = 960});
    testing_support::await(entries->save(elsewhere));
    // The write above went through the recording store as well and would otherwise count as a save
    // of the editor.
    entries->notifies.clear();
    // The change has to arrive in the provider before the save, or the test would depend on
    // timing.
    ASSERT_TRUE(waitUntil([&] { return storedRow(*container, u"entry-1"_s).shifts.size() == 3; }));
    screen->descriptionField()->moveCursor(QTextCursor::End);
    type(screen->descriptionField(), u" und Estrich"_s);

    // The task is started but not awaited yet: it stops at the dialog, and awaiting it before the
    // dialog is answered would never end.
    auto cancelled = screen->save();
    ASSERT_TRUE(testing_support::answerStoredVersion(screen, u"storedVersionCancel"_s));
    testing_support::await(std::move(cancelled));
    EXPECT_TRUE(entries->notifies.isEmpty()) << "nothing stored";
    EXPECT_TRUE(screen->descriptionField()->toPlainText().endsWith(u" und Estrich"_s));

    // The draft is still the one left by the cancelled save, with two people and the longer
    // description, so the same question comes up again.
    auto overwritten = screen->save();
    ASSERT_TRUE(testing_support::answerStoredVersion(screen, u"storedVersionOverwrite"_s));
    testing_support::await(std::move(overwritten));
    ASSERT_TRUE(waitUntil([&] { return router->current().name == u"site"_s; }));
    // The page may change before the stored row has come back through the stream, so the row is
    // waited for on its own.
    ASSERT_TRUE(waitUntil([&] { return storedRow(*container, u"entry-1"_s).description.endsWith(u" und Estrich"_s); }));
    const WorkEntry saved = storedRow(*container, u"entry-1"_s);
    ASSERT_EQ(saved.shifts.size(), 3) << "a person added elsewhere is not removed here";
    // The form knew two people and the store three. The third keeps its id, so it is the shift
    // added elsewhere and not a copy.
    EXPECT_EQ(saved.shifts[2].id, u"added"_s);
}

TEST_F(EntryEditorScreenTest, ReloadingShowsTheStoredRowInAFreshForm) {
    makeManager();
    auto* screen = open(thisMonth(firstSite, u"entry-1"_s));
    ASSERT_EQ(screen->view(), EntryEditorScreen::View::form);
    WorkEntry elsewhere = storedRow(*container, u"entry-1"_s);
    elsewhere.description = u"Estrich gegossen"_s;
    testing_support::await(entries->save(elsewhere));
    entries->notifies.clear();
    ASSERT_TRUE(waitUntil([&] { return storedRow(*container, u"entry-1"_s).description == u"Estrich gegossen"_s; }));
    // An edit that is not saved, to show that reloading throws it away.
    clearAndType(nameOf(screen->personCards()[0]), u"Jemand anders"_s);

    auto reloading = screen->save();
    ASSERT_TRUE(testing_support::answerStoredVersion(screen, u"storedVersionReload"_s));
    testing_support::await(std::move(reloading));
    EXPECT_TRUE(entries->notifies.isEmpty()) << "nothing stored";
    // The form now shows the other device's text, and further down the stored name is back in
    // place of the typed one.
    EXPECT_EQ(screen->descriptionField()->toPlainText(), u"Estrich gegossen"_s);
    ASSERT_EQ(screen->personCards().size(), 2);
    EXPECT_EQ(nameOf(screen->personCards()[0])->text(), u"Telo Quarnet"_s);

    // Reloading also makes the stored row the one that later saves are compared with, so this save
    // finds no difference and asks nothing.
    auto saving = screen->save();
    testing_support::await(std::move(saving));
    EXPECT_EQ(testing_support::storedVersionDialog(screen), nullptr);
    // The save above is the only one: reloading itself stored nothing.
    EXPECT_EQ(entries->notifies, QList<bool>{false});
}

TEST_F(EntryEditorScreenTest, ABlankSiteComesFirstThenABlankPerson) {
    makeManager();
    auto* screen = open(thisMonth());
    // The first card starts with the user's own name, so it has to be emptied to get a row without
    // people.
    clearAndType(nameOf(screen->personCards().first()), {});
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    // Read straight after the click, without waiting: the check of the fields answers before
    // anything is stored. Site and person are both blank here, and the site's message is the one
    // shown.
    EXPECT_EQ(screen->errorText(), u"Pflichtfeld"_s);
    type(screen->siteNameField(), u"Hof"_s);
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    EXPECT_EQ(screen->errorText(), u"Mindestens eine Person hinzufügen"_s);
    // Spaces alone count as blank, so the message stays the same as for an empty name.
    type(nameOf(screen->personCards().first()), u"   "_s);
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    EXPECT_EQ(screen->errorText(), u"Mindestens eine Person hinzufügen"_s) << "blank is no name";
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(screen->errorText(), u"Shtoni të paktën një person"_s);
    // None of the refused saves may have left the editor.
    EXPECT_EQ(location(), u"/plan/row"_s);
    EXPECT_TRUE(entries->notifies.isEmpty()) << "nothing stored";
}

TEST_F(EntryEditorScreenTest, AFailingStoreKeepsTheFormAndLetsTheUserTryAgain) {
    makeManager();
    auto* screen = open(thisMonth());
    type(screen->siteNameField(), u"Hofgasse 3"_s);
    type(screen->descriptionField(), u"Estrich"_s);
    // One failure with a delay of 50 ms: the delay leaves time to see the form busy, and the count
    // is used up by the first save, so the second can succeed.
    entries->failSaves = 1;
    entries->delayMs = 50;
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    // Checked right after the click, while the store is still in its delay. The button is off
    // meanwhile, so a second click cannot start another save.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->saveButton()->isEnabled()) << "busy while saving";
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(screen->errorText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    // What was typed has to survive the failure, as the next save is made from it.
    EXPECT_EQ(screen->siteNameField()->text(), u"Hofgasse 3"_s);
    EXPECT_EQ(screen->descriptionField()->toPlainText(), u"Estrich"_s);
    EXPECT_EQ(location(), u"/plan/row"_s);

    // Nothing is typed again: the second try saves the form as the failure left it.
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router->current().name == u"site"_s; }));
    EXPECT_EQ(allRows().last().description, u"Estrich"_s);
}

TEST_F(EntryEditorScreenTest, WorkedTimeRunsPastMidnightAndNeverBelowZero) {
    makeManager();
    auto* screen = open(thisMonth());
    PersonCard* card = screen->personCards().first();
    const AppL10nDe de;
    // Start, end and break as entered, with the worked minutes expected from them.
    struct Case {
        QTime start, end;
        QString pause;
        int minutes;
    };
    // An end at or before the start belongs to the next day: 22:00 to 06:00 is 480 minutes, less
    // 30 is 450, and 08:00 to 08:00 is a full day of 1440. In the last case 480 - 600 would be
    // -120, which is shown as 0.
    for (const Case& c : {Case{QTime(22, 0), QTime(6, 0), u"30"_s, 450}, Case{QTime(8, 0), QTime(8, 0), u"0"_s, 1440},
                          Case{QTime(8, 0), QTime(16, 0), u"600"_s, 0}}) {
        pickTime(card->startField(), c.start);
        pickTime(card->endField(), c.end);
        clearAndType(card->breakField(), c.pause);
        EXPECT_EQ(card->workedText(), formatHoursMinutes(c.minutes, de));
    }
    EXPECT_EQ(card->workedText(), u"0 Std."_s);

    // Digits only; no digits is no break.
    QTest::keyClicks(card->breakField(), u"ab"_s);
    EXPECT_EQ(card->breakField()->text(), u"600"_s);
    clearAndType(card->breakField(), {});
    // An empty break field counts as 0 in the draft, so the full 08:00 to 16:00 of the last case
    // is worked time: 480 minutes, or 8 hours.
    EXPECT_EQ(draft(screen).entry.shifts.first().breakMinutes, 0);
    EXPECT_EQ(card->workedText(), u"8 Std."_s);
}

TEST_F(EntryEditorScreenTest, TheDateIsPickedWithinTwoYearsOfTheEditorsYear) {
    makeManager();
    auto* screen = open({.year = 2026, .month = 3});
    EXPECT_EQ(draft(screen).entry.date, QDate(2026, 3, 1));
    EXPECT_EQ(screen->weekdayText(), u"Sonntag"_s);
    QTest::mouseClick(screen->dateField(), Qt::LeftButton);
    ui::DatePickerDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<ui::DatePickerDialog*>()) != nullptr; }));
    // The range covers whole years on both sides of the editor's year: 2026 - 2 gives 1 January
    // 2024 and 2026 + 2 gives 31 December 2028.
    EXPECT_EQ(dialog->calendar()->minimumDate(), QDate(2024, 1, 1));
    EXPECT_EQ(dialog->calendar()->maximumDate(), QDate(2028, 12, 31));
    EXPECT_EQ(dialog->date(), QDate(2026, 3, 1));
    // The date is chosen in the dialog first and handed over by the confirm button, so the draft
    // is waited for after that click.
    dialog->pick(QDate(2026, 3, 18));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return draft(screen).entry.date == QDate(2026, 3, 18); }));
    EXPECT_EQ(screen->weekdayText(), u"Mittwoch"_s);
    EXPECT_EQ(screen->dateField()->text(), formatShortDate(AppL10nDe(), QDate(2026, 3, 18)));
}

TEST_F(EntryEditorScreenTest, TheEditorWaitsForTheSiteAndItsRowsAndKnowsAMissingRow) {
    // Stands in for the site's rows and stays silent until the test adds some, which holds the
    // editor in its loading state for as long as needed.
    async::StreamController<QList<WorkEntry>> rows;
    makeManager({siteEntriesStreamProvider.overrideWith(
        [&rows](state::Ref&, const QString&) { return rows.stream(); })});
    // Uses show and not open, because open waits for loading to end and no rows have come yet.
    auto* screen = show(new EntryEditorScreen(*container, thisMonth(firstSite, u"entry-1"_s)));
    testing_support::drainEvents();
    EXPECT_EQ(screen->view(), EntryEditorScreen::View::loading) << "a spinner until the rows are there";
    // Without a form there is no save button either, so a row cannot be saved before it is loaded.
    EXPECT_EQ(screen->saveButton(), nullptr);
    WorkEntry row{.id = u"entry-1"_s, .siteId = firstSite, .date = QDate::currentDate(),
                  .shifts = {WorkerShift{.id = u"s1"_s, .workerName = u"Ravin Venmoor"_s, .startMinutes = 540,
                                         .endMinutes = 900, .breakMinutes = 30}},
                  .description = u"Lieferung"_s};
    // The first event of the stream is what lets the editor find its row and build the form.
    rows.add({row});
    ASSERT_TRUE(waitUntil([&] { return screen->view() == EntryEditorScreen::View::form; }));
    EXPECT_EQ(screen->descriptionField()->toPlainText(), u"Lieferung"_s);
    EXPECT_EQ(screen->personCards().size(), 1);

    // Closes the first editor before the second is built; show would drop it only after the new
    // screen exists.
    window.reset();
    auto* missing = open(thisMonth(firstSite, u"not-there"_s));
    // The rows are known but none has this id, so the editor says so instead of loading on.
    EXPECT_EQ(missing->view(), EntryEditorScreen::View::notFound);
    EXPECT_EQ(missing->saveButton(), nullptr);
}

TEST_F(EntryEditorScreenTest, CustomColumnsAreFilledAsTyped) {
    // Stored before the container is made, so the columns are there by the time the editor asks
    // for them.
    testing_support::await(columns->saveAll({CustomColumn{.id = u"c1"_s, .label = u"Material"_s, .sortIndex = 0},
                                             CustomColumn{.id = u"c2"_s, .label = u"Fläche m²"_s,
                                                          .type = CustomColumnType::number, .sortIndex = 1}}));
    makeManager();
    auto* screen = open(thisMonth());
    // The columns come through a stream, so their fields may appear after the form itself.
    ASSERT_TRUE(waitUntil([&] { return screen->customLabels().size() == 2; }));
    EXPECT_EQ(screen->customLabels(), (QStringList{u"Material"_s, u"Fläche m²"_s}));
    type(screen->customField(u"c1"_s), u"Gips"_s);
    // The comma is accepted as a decimal sign, while the x is refused as it is typed.
    type(screen->customField(u"c2"_s), u"12,5x"_s);
    EXPECT_EQ(screen->customField(u"c2"_s)->text(), u"12,5"_s) << "a number column takes numbers";
    EXPECT_TRUE(screen->customField(u"c2"_s)->inputMethodHints() & Qt::ImhFormattedNumbersOnly);
    const auto values = draft(screen).entry.customValues;
    EXPECT_EQ(values.value(u"c1"_s), u"Gips"_s);
    // The value is kept as text, comma included, and not turned into a number.
    EXPECT_EQ(values.value(u"c2"_s), u"12,5"_s) << "stored as typed";
}

TEST_F(EntryEditorScreenTest, PhotosArePickedIntoTheGridAndAFailedPickSaysSo) {
    // The test keeps its own pointer to the picker, so it can switch it to failing after the
    // service has been handed over.
    auto picker = std::make_shared<FakePicker>();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString file = dir.filePath(u"p.png"_s);
    ASSERT_TRUE(image.save(file));
    // The same file twice gives two photos: equal picks are not merged.
    picker->files = {file, file};
    makeManager({photoServiceProvider.overrideWithValue(std::make_shared<PhotoService>(picker))});
    auto* screen = open(thisMonth());
    ASSERT_TRUE(screen->addPhotoTile()->isEnabled());
    QTest::mouseClick(screen->addPhotoTile(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->photoGrid()->photos().size() == 2; }));
    // The busy state has to end with the pick, or the form could not be saved.
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(screen->photoGrid()->tileSize(), 92);

    // The next click goes to the same picker, which now throws when it is awaited. The editor has
    // to catch that, show the general message and leave the tile usable.
    picker->fail = true;
    QTest::mouseClick(screen->addPhotoTile(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->errorText().isEmpty(); }));
    EXPECT_EQ(screen->errorText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_TRUE(screen->addPhotoTile()->isEnabled());
    // The failed pick must not cost the photos already in the draft.
    EXPECT_EQ(draft(screen).entry.photos.size(), 2);
}

// The same form is opened at 1280 and at 600 pixels. The cards choose their arrangement from the
// room they get, so the window's width is the one thing that differs.
TEST_F(EntryEditorScreenTest, CompactWindowsPutTheBreakBelowTheTimes) {
    makeManager();
    auto* wide = open(thisMonth());
    EXPECT_TRUE(wide->personCards().first()->breakBesideTimes());
    // The wide editor goes first, so that just one editor of these arguments exists at a time.
    window.reset();
    auto* narrow = open(thisMonth(), 600);
    EXPECT_FALSE(narrow->personCards().first()->breakBesideTimes());
}

TEST_F(EntryEditorScreenTest, BackLeadsToTheMonthsOrToTheSite) {
    makeManager();
    auto* screen = open(thisMonth());
    // Without a site there is no log to go back to, so the way leads to the list of months.
    QTest::mouseClick(screen->header()->backButton(), Qt::LeftButton);
    EXPECT_EQ(location(), u"/plan"_s);
    window.reset();
    auto* onSite = open(thisMonth(firstSite, u"entry-1"_s));
    QTest::mouseClick(onSite->header()->backButton(), Qt::LeftButton);
    const QDate today = QDate::currentDate();
    // The month and year of the editor go along in the query, so the site opens on the month the
    // user came from: for March 2026 it ends in "?month=3&year=2026".
    EXPECT_EQ(location(), u"/plan/site/site-1?month=%1&year=%2"_s.arg(today.month()).arg(today.year()));
}

}  // namespace
}  // namespace entry_editor_screen_test
