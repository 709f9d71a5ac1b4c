/*
 * Drives the measure editor with mouse clicks and key presses, then checks the widgets, the
 * working copy behind `sheet()` and what the in-memory store holds. The screen sits in the
 * fixture's `window` while navigation only moves the fixture's router, so `e` stays usable after a
 * save has led to "/measure", until `window` is reset. `measures` counts saves and can hold or
 * refuse them, and its held stream decides when the screen learns of stored sheets. Loads and
 * saves finish through the event loop, so a test has to drain events or wait before it looks at a
 * result.
 */
#include "measures_fixture.h"

#include "core/widgets/decimal_filter.h"
#include "core/widgets/number_input.h"
#include "support/typed_numbers.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/page_header.h"
#include "features/entries/presentation/photo_grid.h"
#include "features/measures/data/providers.h"
#include "features/measures/presentation/measure_editor_screen.h"
#include "features/measures/presentation/widgets/photo_annotator.h"
#include "support/stored_version_dialog.h"
#include "ui/dialog.h"
#include "ui/text.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace measure_screens;
using measure_editor_detail::parseSide;
using ItemCard = MeasureEditorScreen::ItemCard;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace measure_editor_screen_test {
namespace {

// Shortcuts for opening the editor and looking into the store. The screens belong to `window`, so
// a pointer from an earlier `openNew` or `openSheet` dangles once another screen is shown or
// `window` is reset.
class EditorScreenTest : public MeasureScreenTest {
protected:
    // No id means a sheet that is not stored yet; the editor can be filled in at once, without
    // waiting for the list.
    MeasureEditorScreen* openNew() { return show(new MeasureEditorScreen(*container, std::nullopt)); }
    MeasureEditorScreen* openSheet(const QString& id) { return show(new MeasureEditorScreen(*container, id)); }
    // Clicks and lets pending events run, but does not wait for the store. A test that needs the
    // finished save waits for the location to change afterwards.
    static void save(MeasureEditorScreen* e) {
        QTest::mouseClick(e->saveButton(), Qt::LeftButton);
        drainEvents();
    }
    // Reads the store afresh on each call and bypasses the screen's providers, so the result is
    // what was really written. It is empty for an unknown id; tests that dereference it directly
    // rely on the sheet being there.
    std::optional<MeasureSheet> storedSheet(const QString& id) {
        for (const MeasureSheet& s : stored())
            if (s.id == id) return s;
        return std::nullopt;
    }
};

// Covers the two halves of number entry without a screen: `parseSide` turns text into metres, and
// `DecimalFilter` decides which characters may stay in the field at all.
TEST(SideParsing, CommaOrPointAndNothingElse) {
    struct Case {
        const char* text;
        double value;
    };
    // With both separators present the last one is the decimal mark and the earlier one is
    // dropped: "3,5.1" reads as 35.1 and "1.234,5" as 1234.5. A lone separator and the empty text
    // give 0, and so does a doubled point as in "1..2".
    const Case cases[] = {
        {"3,5", 3.5}, {"3.5", 3.5},   {".5", 0.5},  {"5.", 5.0},     {"5", 5.0},   {"", 0.0},
        {".", 0.0},   {",", 0.0},     {"3,5.1", 35.1}, {"1..2", 0},  {"12,50", 12.5}, {"1.234,5", 1234.5},
        {"0", 0.0},   {"007", 7.0},
    };
    for (const auto& tc : cases) EXPECT_EQ(parseSide(QString::fromUtf8(tc.text)), tc.value) << tc.text;
    // 400 nines are about 1e400, beyond the largest double of roughly 1.8e308. The result has to
    // be 0 and not infinity, which would spread into the area and the total.
    EXPECT_EQ(parseSide(QString(400, u'9')), 0.0) << "a number no double holds";

    // The field's filter drops every other character and keeps the cursor in step.
    DecimalFilter filter;
    // Of the four characters before the cursor only "a" is dropped, so the cursor moves from 4 to
    // 3. The blank, "m" and "²" stand after it and do not shift it.
    QString typed = u"3a,5 m²"_s;
    int cursor = 4;  // after "3a,5"
    EXPECT_EQ(filter.validate(typed, cursor), QValidator::Acceptable);
    EXPECT_EQ(typed, u"3,5"_s);
    EXPECT_EQ(cursor, 3);

    // A side takes one separator: a second one typed goes, and of a pasted
    // number only the decimal mark (the last one) stays.
    const DecimalFilter one(nullptr, true);
    // The cursor tells typing from pasting. In "1,.2" it stands at 3, right behind the point, so
    // that point is the newcomer and goes, although it is the last separator. In "1.234,5" it
    // stands behind a digit, so the last separator stays and the point before it goes, which moves
    // the cursor from 7 to 6.
    const struct {
        QString input;
        int cursor;
        QString kept;
        int keptCursor;
    } sides[] = {
        {u"1.2."_s, 4, u"1.2"_s, 3},           // "." typed after "1.2"
        {u"1,.2"_s, 3, u"1,2"_s, 2},           // "." typed beside ","
        {u"1.234,5"_s, 7, u"1234,5"_s, 6},     // pasted
        {u"1.234.567,25 m"_s, 14, u"1234567,25"_s, 10},
        {u"12,5"_s, 4, u"12,5"_s, 4},
    };
    for (const auto& c : sides) {
        // `validate` changes both arguments in place, so each row works on copies and the
        // originals remain for the failure message.
        QString text = c.input;
        int at = c.cursor;
        EXPECT_EQ(one.validate(text, at), QValidator::Acceptable);
        EXPECT_EQ(text, c.kept) << c.input.toStdString();
        EXPECT_EQ(at, c.keptCursor) << c.input.toStdString();
    }
}

TEST_F(EditorScreenTest, SidesReadTypedNumbersOneWay) {
    auto* e = openNew();
    ASSERT_EQ(e->mode(), MeasureEditorScreen::Mode::editing);
    ASSERT_EQ(e->cards().size(), 1);
    // The value is passed as a function because it has to be read again after each text the shared
    // check types; a number taken here would show only the state before typing.
    testing_support::checkTypedNumbers(e->cards()[0]->firstSide()->input(),
                                       [&] { return e->sheet().items[0].lengthM; }, "first side");
    testing_support::checkTypedNumbers(e->cards()[0]->secondSide()->input(),
                                       [&] { return e->sheet().items[0].heightM; }, "second side");
    // A side that is too large is not saved.
    auto* side = e->cards()[0]->firstSide();
    // The shared check leaves text in the field, so it is selected first and the new digits
    // replace it instead of being appended.
    side->edit()->selectAll();
    // Two billion still fits a double, so this is a limit of the editor and not of parsing. The
    // refusal shows as a message at the field itself.
    QTest::keyClicks(side->edit(), u"2000000000"_s);
    save(e);
    EXPECT_EQ(e->mode(), MeasureEditorScreen::Mode::editing);
    EXPECT_EQ(side->input()->message(), u"Zahl zu groß"_s);
}

// Follows a new sheet from the blank form to the store. The sums are 12.5 × 8 = 100 for the first
// surface and 9 × 8 = 72 for the second, together 172.
TEST_F(EditorScreenTest, ANewSheetWithTwoSurfacesIsSavedWithItsTotal) {
    auto* e = openNew();
    ASSERT_EQ(e->mode(), MeasureEditorScreen::Mode::editing);
    EXPECT_EQ(e->titleText()->sourceText(), u"Neue Berechnung"_s);
    ASSERT_EQ(e->cards().size(), 1);
    // `isHidden` asks whether the button itself was hidden, regardless of whether its parents are
    // on screen. The button appears on both cards as soon as there are two.
    EXPECT_TRUE(e->cards()[0]->removeButton()->isHidden()) << "one surface: no remove";
    EXPECT_EQ(e->cards()[0]->areaText(), u"0.0 m²"_s);
    EXPECT_EQ(e->totalText(), u"0.0 m²"_s);

    typeInto(e->nameField(), u"Rruga Agim Ramadani 15"_s);
    typeInto(e->cards()[0]->labelField(), u"Nordwand"_s);
    typeInto(e->cards()[0]->firstSide()->edit(), u"12,5"_s);
    typeInto(e->cards()[0]->secondSide()->edit(), u"8"_s);
    // The text keeps its comma although the working copy holds 12.5. Rewriting the field during
    // typing would disturb the cursor and half-typed numbers.
    EXPECT_EQ(e->cards()[0]->firstSide()->edit()->text(), u"12,5"_s) << "shown as typed";
    EXPECT_EQ(e->cards()[0]->areaText(), u"100.0 m²"_s);
    EXPECT_EQ(e->totalText(), u"100.0 m²"_s);

    QTest::mouseClick(e->addItemButton(), Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(e->cards().size(), 2);
    ItemCard* second = e->cards()[1];
    // The added surface starts with an empty field and not with "0", so typing needs no deleting
    // first.
    EXPECT_TRUE(second->firstSide()->edit()->text().isEmpty());
    EXPECT_EQ(second->firstSide()->labelText(), u"Länge (m)"_s);
    EXPECT_EQ(second->secondSide()->labelText(), u"Höhe (m)"_s);
    EXPECT_EQ(second->numberText(), u"2"_s);
    EXPECT_FALSE(e->cards()[0]->removeButton()->isHidden());
    EXPECT_FALSE(second->removeButton()->isHidden());
    typeInto(second->firstSide()->edit(), u"9"_s);
    typeInto(second->secondSide()->edit(), u"8"_s);
    EXPECT_EQ(e->totalText(), u"172.0 m²"_s);
    // A third, blank surface is dropped on save.
    QTest::mouseClick(e->addItemButton(), Qt::LeftButton);
    drainEvents();
    e->descriptionField()->setPlainText(u"Fassade"_s);

    // The id exists before the first save, and the stored sheet is looked up by it afterwards.
    const QString id = e->sheet().id;
    save(e);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/measure"_s; }));
    const auto saved = storedSheet(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, u"Rruga Agim Ramadani 15"_s);
    EXPECT_EQ(saved->description, u"Fassade"_s);
    // Three cards were on screen, but the last had no label and no sides. Two stored items prove
    // that it was left out.
    ASSERT_EQ(saved->items.size(), 2);
    EXPECT_EQ(saved->items[0].label, u"Nordwand"_s);
    EXPECT_EQ(saved->totalArea(), 172.0);
    // A new sheet takes its month from the current date; nothing in the form asks for it.
    EXPECT_EQ(saved->year, today.year());
    EXPECT_EQ(saved->month, today.month());
}

// Shows that the filter works inside the real field, for typing as well as pasting, and that the
// working copy follows each change.
TEST_F(EditorScreenTest, SidesTakeDigitsAndSeparatorsOnly) {
    auto* e = openNew();
    QLineEdit* side = e->cards()[0]->firstSide()->edit();
    typeInto(side, u"3,5"_s);
    // These keys go in without selecting first, unlike in `typeInto`, because the "3,5" already
    // there has to survive them.
    QTest::keyClicks(side, u"abc"_s);
    EXPECT_EQ(side->text(), u"3,5"_s) << "letters leave the field unchanged";
    EXPECT_EQ(e->sheet().items[0].lengthM, 3.5);

    // Filtering joins what is left: "x", the blank and "m" go, so "1" and "2.5" become "12.5".
    QApplication::clipboard()->setText(u"x1 2.5m"_s);
    side->selectAll();
    side->paste();
    EXPECT_EQ(side->text(), u"12.5"_s);
    EXPECT_EQ(e->sheet().items[0].lengthM, 12.5);

    // An emptied field counts as 0 in the working copy, so the area falls back to 0.0 and does not
    // keep the value of 12.5.
    typeInto(side, u""_s);
    EXPECT_EQ(e->sheet().items[0].lengthM, 0.0);
    EXPECT_EQ(e->cards()[0]->areaText(), u"0.0 m²"_s);

    // Choosing a dimension names the side; the area stays.
    typeInto(side, u"2"_s);
    typeInto(e->cards()[0]->secondSide()->edit(), u"3"_s);
    // Index 1 is the width entry of the menu. Only the name of the side changes: 2 × 3 is still
    // 6.0.
    e->cards()[0]->firstSide()->menu()->actions()[1]->trigger();
    drainEvents();
    EXPECT_EQ(e->sheet().items[0].firstDimension, MeasureDimension::width);
    EXPECT_EQ(e->cards()[0]->firstSide()->labelText(), u"Breite (m)"_s);
    EXPECT_TRUE(e->cards()[0]->firstSide()->menu()->actions()[1]->isChecked());
    EXPECT_EQ(e->cards()[0]->areaText(), u"6.0 m²"_s);
}

// The table and the cards are two views of the same working copy. Switching destroys the cards and
// later builds new ones, so card pointers must be fetched again through `cards()` after each
// toggle.
TEST_F(EditorScreenTest, TheTableShowsTheSurfacesAndTheCardsComeBackAnew) {
    auto* e = openNew();
    typeInto(e->cards()[0]->firstSide()->edit(), u"3,5"_s);
    QTest::mouseClick(e->addItemButton(), Qt::LeftButton);
    drainEvents();
    typeInto(e->cards()[1]->labelField(), u"Decke"_s);
    typeInto(e->cards()[1]->firstSide()->edit(), u"12.5"_s);
    typeInto(e->cards()[1]->secondSide()->edit(), u"8.0"_s);

    QTest::mouseClick(e->viewToggle(), Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(e->tableMode());
    EXPECT_EQ(e->viewToggle()->text(), u"Als Karten anzeigen"_s);
    EXPECT_TRUE(e->addItemButton()->isHidden());
    EXPECT_TRUE(e->cards().isEmpty());
    // The columns are label, first side, second side and area. A missing label shows as a dash and
    // a missing side as 0.0, so the row with only 3.5 filled in has the area 0.0, and the other
    // has 12.5 × 8.0 = 100.0.
    EXPECT_EQ(e->table()->rows(), (QList<QStringList>{{u"—"_s, u"3.5"_s, u"0.0"_s, u"0.0"_s},
                                                       {u"Decke"_s, u"12.5"_s, u"8.0"_s, u"100.0"_s}}));

    QTest::mouseClick(e->viewToggle(), Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(e->cards().size(), 2);
    EXPECT_EQ(e->viewToggle()->text(), u"Als Tabelle anzeigen"_s);
    // The comma typed earlier is gone because the new field is filled from the number 3.5 and not
    // from the old text.
    EXPECT_EQ(e->cards()[0]->firstSide()->edit()->text(), u"3.5"_s) << "built anew in number text";
    EXPECT_EQ(e->cards()[0]->secondSide()->edit()->text(), u""_s) << "a side of 0 shows empty";

    // Removing the first surface leaves one, which cannot be removed.
    QTest::mouseClick(e->cards()[0]->removeButton(), Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(e->cards().size(), 1);
    // The remaining card has to be the second surface, renumbered from 2 to 1. This catches a
    // removal that takes the wrong item or leaves the old number standing.
    EXPECT_EQ(e->cards()[0]->labelField()->text(), u"Decke"_s);
    EXPECT_EQ(e->cards()[0]->numberText(), u"1"_s);
    EXPECT_TRUE(e->cards()[0]->removeButton()->isHidden());
}

// The held stream lets the test step through what the editor sees: nothing, an error, the list,
// then later lists that contradict the edits.
TEST_F(EditorScreenTest, AStoredSheetWaitsForTheListAndAnUnknownOneIsNotFound) {
    // Has to be set before the screen opens, since the flag is read when the list is subscribed
    // to; `held` exists only from then on.
    measures->holdList = true;
    auto* e = openSheet(u"sheet-1"_s);
    EXPECT_EQ(e->mode(), MeasureEditorScreen::Mode::loading);
    EXPECT_FALSE(e->saveButton()->isEnabled());
    // A failure before any list keeps the spinner.
    measures->held->addError(std::make_exception_ptr(std::runtime_error("offline")));
    drainEvents();
    EXPECT_EQ(e->mode(), MeasureEditorScreen::Mode::loading);
    measures->held->add({sheetOf(u"sheet-1"_s, 2025, 3, u"Haus C"_s, {{2, 2}})});
    ASSERT_TRUE(waitUntil([&] { return e->mode() == MeasureEditorScreen::Mode::editing; }));
    EXPECT_EQ(e->titleText()->sourceText(), u"Berechnung bearbeiten"_s);
    EXPECT_EQ(e->nameField()->text(), u"Haus C"_s);
    ASSERT_TRUE(e->key());
    EXPECT_EQ(e->key()->year, 2025);
    EXPECT_EQ(e->key()->month, 3);
    // One surface of 2 × 2.
    EXPECT_EQ(e->totalText(), u"4.0 m²"_s);

    // Renamed or deleted elsewhere: the unsaved edits stay.
    typeInto(e->nameField(), u"Haus C, hinten"_s);
    // Once the editor has its working copy, later lists no longer replace it. The first list here
    // brings another name and no surfaces, the second no sheet at all, and both the typed name and
    // the one surface remain.
    measures->held->add({sheetOf(u"sheet-1"_s, 2025, 3, u"Anders"_s, {})});
    drainEvents();
    measures->held->add({});
    drainEvents();
    EXPECT_EQ(e->nameField()->text(), u"Haus C, hinten"_s);
    EXPECT_EQ(e->sheet().id, u"sheet-1"_s);
    EXPECT_EQ(e->sheet().items.size(), 1);

    // The old screen is destroyed before the next one is built. `show` alone would do it the other
    // way round, since its argument is constructed first.
    window.reset();
    drainEvents();
    measures->holdList = false;
    auto* missing = openSheet(u"no-such-sheet"_s);
    // Not found can be told only once a list has arrived; until then an unknown id looks the same
    // as one still loading.
    ASSERT_TRUE(waitUntil([&] { return missing->mode() == MeasureEditorScreen::Mode::notFound; }));
    EXPECT_FALSE(missing->saveButton()->isEnabled());
    EXPECT_FALSE(missing->findChild<EmptyState*>()->message().isEmpty());
    EXPECT_EQ(measures->saves, 0);
}

// Two answers to the question about a changed sheet are tried in turn: cancelling, which must
// write nothing, and overwriting, which must still not lose the other device's surface.
TEST_F(EditorScreenTest, ASheetChangedMeanwhileIsOverwrittenOnlyWhenAskedAndKeepsSurfacesAddedElsewhere) {
    auto* e = openSheet(u"sheet-1"_s);
    ASSERT_TRUE(waitUntil([&] { return e->mode() == MeasureEditorScreen::Mode::editing; }));
    ASSERT_EQ(e->cards().size(), 2);
    // Meanwhile another device adds a surface.
    MeasureSheet elsewhere = *storedSheet(u"sheet-1"_s);
    elsewhere.items.append(MeasureItem{.id = u"item-9"_s, .label = u"Westwand"_s, .lengthM = 4, .heightM = 3});
    // Writing to `inner` plays the other device. It goes round the wrapper, so it is not counted
    // in `saves`, which keeps the checks for 0 below meaningful.
    await(measures->inner.save(elsewhere));
    // The save should meet a list that already carries the change, hence the wait for three
    // surfaces. While the list is still loading, `valueOr` gives an empty one and `value(0)` a
    // default sheet, so the condition is simply false.
    ASSERT_TRUE(waitUntil([&] { return container->read(allSheetsProvider).valueOr({}).value(0).items.size() == 3; }));
    typeInto(e->nameField(), u"Haus B"_s);

    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(testing_support::answerStoredVersion(e, u"storedVersionCancel"_s));
    drainEvents();
    // Cancelling keeps the typed name and stays in the editor, so the second click starts from the
    // same edits.
    EXPECT_EQ(measures->saves, 0);
    EXPECT_EQ(e->nameField()->text(), u"Haus B"_s);

    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(testing_support::answerStoredVersion(e, u"storedVersionOverwrite"_s));
    ASSERT_TRUE(waitUntil([&] { return location() == u"/measure"_s; }));
    const MeasureSheet saved = *storedSheet(u"sheet-1"_s);
    EXPECT_EQ(saved.name, u"Haus B"_s);
    // The editor only ever had two cards. `saveEdited` receives the loaded sheet beside the edited
    // one, and item-9 is in neither, which sets it apart from a surface the user removed.
    ASSERT_EQ(saved.items.size(), 3) << "a surface added elsewhere is not removed here";
    EXPECT_EQ(saved.items[2].id, u"item-9"_s);
}

// The third answer drops the edits. Both the sheet's name and a surface's label are changed
// elsewhere, so the test sees that the plain fields and the cards are refilled alike.
TEST_F(EditorScreenTest, ReloadingShowsTheStoredSheetWithFreshCards) {
    auto* e = openSheet(u"sheet-1"_s);
    ASSERT_TRUE(waitUntil([&] { return e->mode() == MeasureEditorScreen::Mode::editing; }));
    MeasureSheet elsewhere = *storedSheet(u"sheet-1"_s);
    elsewhere.name = u"Haus Nord"_s;
    elsewhere.items[0].label = u"Nordwand unten"_s;
    await(measures->inner.save(elsewhere));
    ASSERT_TRUE(waitUntil(
        [&] { return container->read(allSheetsProvider).valueOr({}).value(0).name == u"Haus Nord"_s; }));
    typeInto(e->cards()[0]->labelField(), u"Anders benannt"_s);

    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(testing_support::answerStoredVersion(e, u"storedVersionReload"_s));
    drainEvents();
    EXPECT_EQ(measures->saves, 0);
    EXPECT_EQ(e->nameField()->text(), u"Haus Nord"_s);
    ASSERT_EQ(e->cards().size(), 2);
    EXPECT_EQ(e->cards()[0]->labelField()->text(), u"Nordwand unten"_s);

    // Saving again right after the reload must not ask again: the reloaded sheet is now the one
    // that the stored version is compared with.
    save(e);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/measure"_s; }));
    EXPECT_EQ(testing_support::storedVersionDialog(e), nullptr);
    // Reloading wrote nothing, so this save is the only one counted.
    EXPECT_EQ(measures->saves, 1);
}

// The first part refuses the write, the second holds it open, so that the state during a running
// save can be looked at.
TEST_F(EditorScreenTest, AFailedSaveStaysWithWhatWasTypedAndNothingIsTypedDuringASave) {
    auto* e = openSheet(u"sheet-1"_s);
    ASSERT_TRUE(waitUntil([&] { return e->mode() == MeasureEditorScreen::Mode::editing; }));
    typeInto(e->nameField(), u"Neu"_s);
    measures->failWrites = true;
    save(e);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_TRUE(e->saveButton()->isEnabled());
    EXPECT_EQ(e->nameField()->text(), u"Neu"_s);
    // The router still stands at its starting page, which shows that a failed save does not leave
    // the editor.
    EXPECT_EQ(location(), u"/"_s);

    measures->failWrites = false;
    // The gate must be in place before the click, because a save looks for it as soon as it
    // starts.
    measures->hold();
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    drainEvents();
    // The refused write changed nothing in the store, so the retry must not take the sheet for one
    // changed elsewhere.
    EXPECT_EQ(testing_support::storedVersionDialog(e), nullptr);
    EXPECT_TRUE(e->isBusy());
    EXPECT_FALSE(e->saveButton()->isEnabled());
    EXPECT_FALSE(e->body()->isEnabled()) << "the fields take nothing while the save runs";
    EXPECT_FALSE(e->addPhotoButton()->isEnabled());
    measures->release();
    ASSERT_TRUE(waitUntil([&] { return location() == u"/measure"_s; }));
    EXPECT_EQ(storedSheet(u"sheet-1"_s)->name, u"Neu"_s);
    // Attempts are counted before they can fail: one refused and one successful make 2.
    EXPECT_EQ(measures->saves, 2);
}

// Follows one photo from the picker through the annotator into the store, and shows at each stage
// how far it has got: the working copy first, the store only with the sheet's own save.
TEST_F(EditorScreenTest, PhotosAreAddedAnnotatedAndRemoved) {
    auto* e = openSheet(u"sheet-1"_s);
    ASSERT_TRUE(waitUntil([&] { return e->mode() == MeasureEditorScreen::Mode::editing; }));
    picker->files = {pictureFile(u"wall.png"_s, {400, 300})};
    QTest::mouseClick(e->addPhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return e->sheet().photos.size() == 1; }));
    EXPECT_FALSE(e->isBusy());
    ASSERT_EQ(e->photoGrid()->tiles().size(), 1);
    EXPECT_EQ(e->photoGrid()->badgeAt(0), u""_s);

    e->annotate(0);
    PhotoAnnotator* page = nullptr;
    // Finding the page is not enough. The click positions below come from `imageRect`, which
    // depends on the picture's proportions, so the wait goes on until the canvas has an aspect.
    ASSERT_TRUE(waitUntil([&] { return (page = window->findChild<PhotoAnnotator*>()) && page->canvas()->aspect(); }));
    EXPECT_EQ(page->canvas()->badge(), u"Gesamt: 172.0 m²"_s);
    const QRectF box = page->canvas()->imageRect();
    // The positions are fractions of the picture, at 20 % and 80 % of its width and half its
    // height. The two clicks set the ends of one line, and the second brings up the dialog for its
    // length.
    QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, annotator::pointIn(box, 0.2, 0.5).toPoint());
    QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, annotator::pointIn(box, 0.8, 0.5).toPoint());
    ASSERT_TRUE(waitUntil([&] { return page->measurementDialog() != nullptr; }));
    QTest::keyClicks(page->measurementDialog()->findChild<QLineEdit*>(), u"4,2 m"_s);
    QTest::keyClick(page->measurementDialog()->findChild<QLineEdit*>(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->lines().size() == 1; }));
    typeInto(page->captionField(), u"Nordwand"_s);
    // Runs only when the variable names a directory: after a short wait for painting, a picture of
    // the window is written there. No check depends on it.
    if (const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !dir.isEmpty()) {
        QTest::qWait(100);
        window->grab().save(dir + u"/annotator-on-editor.png"_s);
    }
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return e->sheet().photos[0].lines.size() == 1; }));
    EXPECT_EQ(e->sheet().photos[0].attachment.caption, u"Nordwand"_s);
    // The label keeps the comma and the unit as typed; unlike a side it is text and is not turned
    // into a number.
    EXPECT_EQ(e->sheet().photos[0].lines[0].label, u"4,2 m"_s);
    // The badge on the tile counts the lines: it was empty with none and shows "1" with the first.
    ASSERT_TRUE(waitUntil([&] { return e->photoGrid()->badgeAt(0) == u"1"_s; }));
    EXPECT_TRUE(storedSheet(u"sheet-1"_s)->photos.isEmpty()) << "stored only with the sheet";

    save(e);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/measure"_s; }));
    const auto saved = storedSheet(u"sheet-1"_s);
    ASSERT_EQ(saved->photos.size(), 1);
    EXPECT_EQ(saved->photos[0].lines.size(), 1);

    // Removing asks nothing.
    auto* close = e->photoGrid()->findChild<QAbstractButton*>(u"photoRemove"_s);
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    drainEvents();
    // Only the working copy is looked at here; the removal would reach the store with another
    // save.
    EXPECT_TRUE(e->sheet().photos.isEmpty());
}

// The annotator lies over the editor in the same window, so ordinary tabbing could reach the
// fields beneath. The test checks that Tab stays within the page, that focus set from outside
// returns, and that the page can be finished by keyboard.
TEST_F(EditorScreenTest, TheKeyboardStaysInsideTheAnnotatorWhileItShows) {
    auto* e = openSheet(u"sheet-1"_s);
    ASSERT_TRUE(waitUntil([&] { return e->mode() == MeasureEditorScreen::Mode::editing; }));
    picker->files = {pictureFile(u"wall.png"_s, {400, 300})};
    QTest::mouseClick(e->addPhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return e->sheet().photos.size() == 1; }));
    window->activateWindow();
    // `QApplication::focusWidget` names a widget only while a window of the application is active,
    // so the whole test depends on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    e->annotate(0);
    PhotoAnnotator* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = window->findChild<PhotoAnnotator*>()) && page->canvas()->aspect(); }));
    const QRectF box = page->canvas()->imageRect();
    QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, annotator::pointIn(box, 0.2, 0.5).toPoint());
    QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, annotator::pointIn(box, 0.8, 0.5).toPoint());
    ASSERT_TRUE(waitUntil([&] { return page->measurementDialog() != nullptr; }));
    QTest::keyClicks(page->measurementDialog()->findChild<QLineEdit*>(), u"4,2 m"_s);
    QTest::keyClick(page->measurementDialog()->findChild<QLineEdit*>(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->lines().size() == 1; }));
    // The dialog for the length had the keyboard until now, so the window is made active again and
    // a focus widget awaited before any key is sent to it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));

    // Round and round in both directions: every stop is the page's own, and
    // every control of the page is reached.
    const QList<QWidget*> controls{page->closeButton(), page->chips()[0]->removeButton(), page->captionField(),
                                   page->cancelButton(), page->saveButton()};
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // Collected anew for each direction, so that Tab cannot cover for a control which Backtab
        // misses.
        QSet<QWidget*> reached;
        // Sixteen presses for five listed controls leave room to go round more than once and to
        // pass other stops of the page.
        for (int i = 0; i < 16; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget* now = QApplication::focusWidget();
            // Stops the test at the first stray step, since the next key goes to whatever has the
            // focus and would then act on the editor. The message copes with no focus at all.
            ASSERT_TRUE(now == page || page->isAncestorOf(now))
                << "step " << i << " reached " << (now ? now->metaObject()->className() : "nothing");
            reached << now;
        }
        for (QWidget* control : controls) EXPECT_TRUE(reached.contains(control)) << control->objectName().toStdString();
    }

    // Focus sent under the page by other means comes back.
    e->saveButton()->setFocus(Qt::OtherFocusReason);
    drainEvents();
    EXPECT_TRUE(QApplication::focusWidget() == page || page->isAncestorOf(QApplication::focusWidget()));

    // Nothing under the page ran: the sheet still waits for the annotator.
    EXPECT_TRUE(e->sheet().photos[0].lines.isEmpty());
    EXPECT_EQ(location(), u"/"_s);
    page->captionField()->setFocus();
    // From the caption the first Tab leads to the cancel button and the second to the save button,
    // the same order as in `controls`.
    QTest::keyClick(page->captionField(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->saveButton());
    QTest::keyClick(page->saveButton(), Qt::Key_Space);
    // The line arrives in the editor's working copy only now, through the annotator's save button;
    // the unchanged location shows that the editor's own save was not triggered as well.
    ASSERT_TRUE(waitUntil([&] { return e->sheet().photos[0].lines.size() == 1; }));
    EXPECT_EQ(location(), u"/"_s) << "the sheet itself is not saved";
}

// An error and a cancelled panel both add no photo, but only the error is reported.
TEST_F(EditorScreenTest, AFailedPickSaysSoAndClearsBusy) {
    auto* e = openNew();
    picker->fail = true;
    QTest::mouseClick(e->addPhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_FALSE(e->isBusy());
    EXPECT_TRUE(e->addPhotoButton()->isEnabled());
    EXPECT_TRUE(e->sheet().photos.isEmpty());

    // Cancelling the panel adds nothing.
    picker->fail = false;
    // An empty answer stands for a cancelled panel.
    picker->files = {};
    QTest::mouseClick(e->addPhotoButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(e->sheet().photos.isEmpty());
}

// Guards against a stale list: an editor filled from the copy read before the save would bring the
// old name back and write it again with the next save.
TEST_F(EditorScreenTest, ASheetReopenedRightAfterItsSaveShowsWhatWasSaved) {
    // The sheet list stays open (as the list screen keeps it) and is read
    // again only when the test says so: the re-read that follows a write
    // comes a moment after it.
    measures->holdList = true;
    auto keepList = container->listen(allSheetsProvider, [](const state::AsyncValue<QList<MeasureSheet>>&) {});
    measures->held->add(stored());
    auto* e = openSheet(u"sheet-1"_s);
    ASSERT_TRUE(waitUntil([&] { return e->mode() == MeasureEditorScreen::Mode::editing; }));
    typeInto(e->nameField(), u"Haus Nord"_s);
    save(e);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/measure"_s; }));
    // Without this the first editor would still be alive while the second is built.
    window.reset();
    drainEvents();

    auto* again = openSheet(u"sheet-1"_s);
    drainEvents();
    EXPECT_EQ(again->mode(), MeasureEditorScreen::Mode::loading) << "the list's copy is from before the save";
    // Plays the late re-read. With the new name in it the list has caught up with the save, and
    // the editor leaves the loading state.
    measures->held->add(stored());
    ASSERT_TRUE(waitUntil([&] { return again->mode() == MeasureEditorScreen::Mode::editing; }));
    EXPECT_EQ(again->nameField()->text(), u"Haus Nord"_s);

    again->descriptionField()->setPlainText(u"Sockel"_s);
    save(again);
    // The location is still "/measure" from the first save, so it cannot show that the second one
    // happened; the count of 2 does.
    ASSERT_TRUE(waitUntil([&] { return location() == u"/measure"_s && measures->saves == 2; }));
    EXPECT_EQ(storedSheet(u"sheet-1"_s)->name, u"Haus Nord"_s) << "the second save does not write the old name back";
    EXPECT_EQ(storedSheet(u"sheet-1"_s)->description, u"Sockel"_s);
}

// Going back drops the edits without writing anything, and opening the sheet again must start from
// the stored one.
TEST_F(EditorScreenTest, BackLeavesWithoutSaving) {
    auto* e = openSheet(u"sheet-1"_s);
    ASSERT_TRUE(waitUntil([&] { return e->mode() == MeasureEditorScreen::Mode::editing; }));
    typeInto(e->nameField(), u"Verworfen"_s);
    QTest::mouseClick(e->header()->backButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(location(), u"/measure"_s);
    EXPECT_EQ(measures->saves, 0);
    window.reset();
    drainEvents();
    // The working copy went with the screen.
    auto* again = openSheet(u"sheet-1"_s);
    ASSERT_TRUE(waitUntil([&] { return again->mode() == MeasureEditorScreen::Mode::editing; }));
    EXPECT_NE(again->nameField()->text(), u"Verworfen"_s);
}

}  // namespace
}  // namespace measure_editor_screen_test
