/*
 * Drives the receipt editor with mouse clicks and entered text against test doubles for the
 * receipt store and the photo picker, then checks what was saved and where the app went. A click
 * on save does not settle the outcome, so the tests wait afterwards for a new location, a message
 * or the end of the busy state. receipts->saved collects what the editor writes, while
 * receipts->inner holds the stored rows and is also written directly to play another device. The
 * switches that delay or fail an operation must be set before the action they are meant for.
 */
#include "receipt_screens_fixture.h"
#include "support/typed_numbers.h"

#include "core/utils/date_format.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/page_header.h"
#include "core/widgets/error_view.h"
#include "features/entries/presentation/photo_grid.h"
#include "features/receipts/data/providers.h"
#include "features/receipts/presentation/receipt_editor_screen.h"
#include "support/stored_version_dialog.h"
#include "ui/controls.h"
#include "ui/date_time_pickers.h"

#include <QCalendarWidget>

#include <QAbstractButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>


using namespace Qt::StringLiterals;
using namespace receipt_screens;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace receipt_editor_screen_test {
namespace {

class ReceiptEditorTest : public ReceiptScreenTest {
protected:
    // Without an id there is no stored receipt to wait for, so the form is expected at once.
    ReceiptEditorScreen* openNew() { return show(new ReceiptEditorScreen(*container, std::nullopt)); }
    // Waits until the spinner is gone, which happens for the form, the not-found view and the
    // error view alike, so the caller has to check which one is showing. The result of the wait is
    // not checked here.
    ReceiptEditorScreen* openEdit(const QString& id) {
        auto* editor = show(new ReceiptEditorScreen(*container, id));
        waitUntil([&] { return !editor->showsSpinner(); });
        return editor;
    }
    // Only clicks and lets pending events run. A save may still be under way, have failed or be
    // asking a question when this returns, so callers wait for the outcome they expect.
    void save(ReceiptEditorScreen* editor) {
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        drainEvents();
    }
    // Gives the picker one file and waits until the grid has grown by exactly one and the editor
    // is free again. Waiting for the photo alone would not do, because the save button is disabled
    // while the editor is busy. The count is taken before the click, as the grid may already hold
    // photos.
    void addPhoto(ReceiptEditorScreen* editor, const QString& file) {
        picker->files = {photoFile(file)};
        const qsizetype before = editor->photoGrid()->photos().size();
        QTest::mouseClick(editor->addPhotoTile(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return editor->photoGrid()->photos().size() == before + 1 && !editor->isBusy(); }));
    }
};

}  // namespace

TEST_F(ReceiptEditorTest, RecordsANewReceiptWithAPhoto) {
    auto* editor = openNew();
    EXPECT_EQ(editor->title(), u"Neuer Beleg"_s);
    ASSERT_TRUE(editor->showsForm());
    EXPECT_EQ(editor->saveButton()->text(), u"Speichern"_s);
    EXPECT_EQ(editor->header()->backButton()->toolTip(), u"Zurück"_s);
    EXPECT_EQ(editor->kindSelector()->selected(), 0);
    EXPECT_EQ(editor->kindSelector()->segment(0)->text(), u"Ausgabe"_s);
    EXPECT_EQ(editor->kindSelector()->segment(1)->text(), u"Einnahme"_s);
    EXPECT_EQ(editor->grossField()->text(), QString()) << "a gross of 0 starts empty";
    EXPECT_EQ(editor->vatBox()->currentText(), u"20 %"_s);
    EXPECT_EQ(editor->dateField()->text(), formatShortDate(AppL10nDe(), today));
    EXPECT_TRUE(editor->busyLine()->isHidden());
    EXPECT_TRUE(editor->photoGrid()->photos().isEmpty());

    QTest::mouseClick(editor->kindSelector()->segment(1), Qt::LeftButton);
    typeInto(editor->titleField(), u"anzahlung. rest folgt"_s);
    EXPECT_EQ(editor->titleField()->text(), u"Anzahlung. Rest folgt"_s) << "sentences start with a capital";
    typeInto(editor->supplierField(), u"familie berisha"_s);
    EXPECT_EQ(editor->supplierField()->text(), u"Familie Berisha"_s);
    typeInto(editor->grossField(), u"1.234,50"_s);
    // Setting the index from code does not send activated, which Qt emits only for a choice made
    // by the user. The signal is therefore emitted by hand, so that the editor takes over the
    // rate; index 2 is saved as 10.
    editor->vatBox()->setCurrentIndex(2);
    Q_EMIT editor->vatBox()->activated(2);
    editor->noteField()->setPlainText(u" bar bezahlt "_s);
    addPhoto(editor, u"paper.jpg"_s);
    EXPECT_EQ(picker->picks, 1);
    save(editor);

    ASSERT_TRUE(waitUntil([&] { return location() == u"/receipts"_s; }));
    ASSERT_EQ(receipts->saved.size(), 1);
    const Receipt r = receipts->saved[0];
    EXPECT_EQ(r.id.size(), 36);
    EXPECT_EQ(r.kind, ReceiptKind::income);
    EXPECT_EQ(r.title, u"Anzahlung. Rest folgt"_s);
    EXPECT_EQ(r.supplier, u"Familie Berisha"_s);
    EXPECT_EQ(r.gross, 1234.5) << "read as the price fields read it";
    EXPECT_EQ(r.vatRate, 10);
    EXPECT_EQ(r.note, u" bar bezahlt "_s);
    EXPECT_EQ(r.date, today);
    EXPECT_EQ(r.authorName, u"Ana Berg"_s);
    ASSERT_EQ(r.photos.size(), 1);
    ASSERT_TRUE(r.photos[0].bytes.has_value());
    EXPECT_TRUE(r.photos[0].bytes->startsWith("\xff\xd8")) << "a JPEG, as the photo service makes it";
}

TEST_F(ReceiptEditorTest, ReadsTheGrossAsThePriceFieldsDo) {
    // A comma marks the decimals and a dot groups thousands, so 1.234,50 becomes 1234.5. Blanks
    // around the number are ignored, an empty field counts as 0 and a negative amount is accepted.
    // Two commas are refused, and so is 9999999999 although it is a number.
    const struct {
        QString typed;
        std::optional<double> gross;  // none: refused, nothing saved
    } cases[] = {{u"12,5"_s, 12.5}, {u"1.234,50"_s, 1234.5}, {u" 7 "_s, 7},       {u""_s, 0},
                 {u"1,2,3"_s, std::nullopt}, {u"-3,10"_s, -3.1}, {u"9999999999"_s, std::nullopt}};
    for (const auto& c : cases) {
        auto* editor = openNew();
        editor->grossField()->setText(c.typed);
        save(editor);
        ASSERT_TRUE(waitUntil([&] { return !editor->isBusy(); }));
        if (!c.gross) {
            EXPECT_TRUE(receipts->saved.isEmpty()) << c.typed.toStdString() << " is never saved as 0";
            EXPECT_EQ(snackText(), u"Bitte die markierten Felder korrigieren"_s) << c.typed.toStdString();
            continue;
        }
        ASSERT_FALSE(receipts->saved.isEmpty()) << c.typed.toStdString();
        EXPECT_EQ(receipts->saved.last().gross, *c.gross) << c.typed.toStdString();
        // Emptied after each accepted case, because a refused one is recognised by nothing being
        // in the list.
        receipts->saved.clear();
    }

    // The one table of typed numbers, saved each time.
    auto* editor = openNew();
    testing_support::checkTypedNumbers(
        editor->grossInput(),
        [&] {
            save(editor);
            // The editor stays open here (the app leaves it after a save), so
            // from the second save on it holds a stored receipt and may ask.
            if (testing_support::storedVersionDialog(editor)) {
                EXPECT_TRUE(testing_support::answerStoredVersion(editor, u"storedVersionOverwrite"_s));
            }
            EXPECT_TRUE(waitUntil([&] { return !editor->isBusy(); }));
            // -1 stands for nothing having been saved yet, which keeps it apart from a saved gross
            // of 0.
            return receipts->saved.isEmpty() ? -1.0 : receipts->saved.last().gross;
        },
        "gross");
}

TEST_F(ReceiptEditorTest, EditsAStoredReceiptAndKeepsItsAuthor) {
    auto* editor = openEdit(u"receipt-1"_s);
    ASSERT_TRUE(editor->showsForm());
    EXPECT_EQ(editor->title(), u"Beleg bearbeiten"_s);
    EXPECT_EQ(editor->titleField()->text(), u"Farbe und Rollen"_s);
    EXPECT_EQ(editor->supplierField()->text(), u"Baumarkt Drenova"_s);
    // The stored amount is shown with a point and two decimals, although typed amounts may use a
    // comma.
    EXPECT_EQ(editor->grossField()->text(), u"184.90"_s);
    EXPECT_EQ(editor->vatBox()->currentText(), u"20 %"_s);
    EXPECT_EQ(editor->dateField()->text(), formatShortDate(AppL10nDe(), QDate(today.year(), today.month(), 3)));

    typeInto(editor->grossField(), u"190"_s);
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/receipts"_s; }));
    // A new receipt gets a different author name in this fixture, so an editor that set the author
    // on each save would be noticed below.
    const Receipt r = receipts->saved.last();
    EXPECT_EQ(r.id, u"receipt-1"_s);
    EXPECT_EQ(r.gross, 190);
    EXPECT_EQ(r.authorName, u"Admin"_s) << "editing never changes who recorded it";
    EXPECT_EQ(r.title, u"Farbe und Rollen"_s);
}

TEST_F(ReceiptEditorTest, WaitsForTheListAndShowsAnUnknownIdAsNotFound) {
    // With the watch held, the list arrives only when the test adds it to receipts->held, so the
    // waiting state can be looked at for as long as needed.
    receipts->holdWatch = true;
    auto* editor = show(new ReceiptEditorScreen(*container, u"receipt-1"_s));
    EXPECT_TRUE(editor->showsSpinner());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Qt ignores a click on a disabled button. It is sent anyway, to show that saving cannot be
    // started this way.
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(receipts->saved.isEmpty()) << "nothing is saved before the receipt is there";
    receipts->held->add(receipts->inner.rows());
    ASSERT_TRUE(waitUntil([&] { return editor->showsForm(); }));
    EXPECT_EQ(editor->titleField()->text(), u"Farbe und Rollen"_s);
    // A later list does not replace what is being typed.
    typeInto(editor->titleField(), u"Neu"_s);
    // The new list is empty, so the receipt being edited is no longer in it. The form and the
    // typed title must stay all the same.
    receipts->held->add({});
    drainEvents();
    EXPECT_TRUE(editor->showsForm());
    EXPECT_EQ(editor->titleField()->text(), u"Neu"_s);

    // Released before the next editor is opened, whose spinner should go away without the test
    // adding a list.
    receipts->holdWatch = false;
    auto* unknown = openEdit(u"no-such-id"_s);
    EXPECT_FALSE(unknown->showsForm());
    EXPECT_FALSE(unknown->notFoundView()->isHidden());
    EXPECT_EQ(unknown->notFoundView()->message(), u"Dieser Beleg wurde nicht gefunden."_s);
    EXPECT_TRUE(unknown->saveButton()->isHidden());
    EXPECT_EQ(unknown->title(), u"Beleg bearbeiten"_s);
}

TEST_F(ReceiptEditorTest, AFailedFirstLoadShowsTheErrorWithARetry) {
    receipts->failWatch = true;
    auto* editor = openEdit(u"receipt-1"_s);
    ASSERT_NE(editor->errorView(), nullptr);
    EXPECT_FALSE(editor->errorView()->isHidden());
    // Cleared before the click, or the retry would run into the same failure.
    receipts->failWatch = false;
    QTest::mouseClick(editor->errorView()->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor->showsForm(); }));
    EXPECT_EQ(editor->titleField()->text(), u"Farbe und Rollen"_s);
}

TEST_F(ReceiptEditorTest, AFailedSaveOrPickKeepsTheFormAndSaysSo) {
    auto* editor = openNew();
    addPhoto(editor, u"a.jpg"_s);
    picker->fail = true;
    QTest::mouseClick(editor->addPhotoTile(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_EQ(editor->photoGrid()->photos().size(), 1);
    EXPECT_FALSE(editor->isBusy());

    typeInto(editor->titleField(), u"Schrauben"_s);
    receipts->failWrites = true;
    // The failed pick and the failed save show the same words. Without clearing the first message,
    // the wait below would be met by the old one and prove nothing about the save.
    ui::hideSnackBars(window.get());
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty() && !editor->isBusy(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_EQ(location(), u"/"_s) << "still on the form";
    EXPECT_EQ(editor->titleField()->text(), u"Schrauben"_s);
    EXPECT_EQ(editor->photoGrid()->photos().size(), 1);
    EXPECT_TRUE(editor->saveButton()->isEnabled());

    // The same editor saves again after the failure, so the failed attempt must have left it
    // usable and not busy.
    receipts->failWrites = false;
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/receipts"_s; }));
}

TEST_F(ReceiptEditorTest, RemovesPhotosAndIsBusyWhilePicking) {
    Receipt withPhotos = receipts->inner.rows()[0];
    withPhotos = withPhotos.copyWith({.photos = QList<Attachment>{Attachment{.id = u"p1"_s, .bytes = QByteArray("a")},
                                                                  Attachment{.id = u"p2"_s, .bytes = QByteArray("b")}}});
    // Written straight to the inner store, so the preparation does not appear in receipts->saved
    // and the check for an empty list further down stays meaningful.
    await(receipts->inner.save(withPhotos));
    auto* editor = openEdit(u"receipt-1"_s);
    ASSERT_EQ(editor->photoGrid()->photos().size(), 2);
    const auto remove = editor->photoGrid()->findChildren<QAbstractButton*>(u"photoRemove"_s);
    ASSERT_EQ(remove.size(), 2);
    // The first button belongs to the first photo, p1, so p2 is the one left over.
    QTest::mouseClick(remove[0], Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(editor->photoGrid()->photos().size(), 1);
    EXPECT_EQ(editor->draft().photos[0].id, u"p2"_s);

    // A pick that takes its time: the form is busy, saving and adding wait.
    picker->files = {photoFile(u"slow.jpg"_s)};
    // Set before the click, so the pick stays open until the test lets it go.
    picker->hold = true;
    QTest::mouseClick(editor->addPhotoTile(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor->isBusy(); }));
    EXPECT_FALSE(editor->busyLine()->isHidden());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_FALSE(editor->addPhotoTile()->isEnabled());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTest::mouseClick(editor->addPhotoTile(), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(receipts->saved.isEmpty());
    picker->hold = false;
    ASSERT_TRUE(waitUntil([&] { return editor->photoGrid()->photos().size() == 2 && !editor->isBusy(); }));
    // Still one pick: the click on the disabled tile neither started a second one nor was kept for
    // later.
    EXPECT_EQ(picker->picks, 1);
    EXPECT_TRUE(editor->busyLine()->isHidden());

    save(editor);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/receipts"_s; }));
    ASSERT_EQ(receipts->saved.last().photos.size(), 2);
    // p2 was there before the pick, so it comes first and the picked photo follows it.
    EXPECT_EQ(receipts->saved.last().photos[0].id, u"p2"_s);
}

TEST_F(ReceiptEditorTest, AReceiptChangedMeanwhileIsOverwrittenOnlyWhenAskedAndKeepsPhotosAddedElsewhere) {
    Receipt stored = receipts->inner.rows()[0];
    stored = stored.copyWith({.photos = QList<Attachment>{Attachment{.id = u"p1"_s, .bytes = QByteArray("a")}}});
    await(receipts->inner.save(stored));
    auto* editor = openEdit(u"receipt-1"_s);
    ASSERT_TRUE(editor->showsForm());
    // Meanwhile another device adds a photo.
    await(receipts->inner.save(stored.copyWith(
        {.photos = QList<Attachment>{stored.photos[0], Attachment{.id = u"p2"_s, .bytes = QByteArray("b")}}})));
    // Waits until the changed receipt has reached the provider, since a save before that could
    // still meet the old list. While there is no value, value(0) gives a default receipt without
    // photos, so the condition is simply false.
    ASSERT_TRUE(waitUntil([&] { return container->read(allReceiptsProvider).valueOr({}).value(0).photos.size() == 2; }));

    typeInto(editor->grossField(), u"190"_s);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Cancelling must leave both sides alone: nothing is written, and the typed amount stays in
    // the field for another try.
    ASSERT_TRUE(testing_support::answerStoredVersion(editor, u"storedVersionCancel"_s));
    drainEvents();
    EXPECT_TRUE(receipts->saved.isEmpty());
    EXPECT_EQ(editor->grossField()->text(), u"190"_s);

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(testing_support::answerStoredVersion(editor, u"storedVersionOverwrite"_s));
    ASSERT_TRUE(waitUntil([&] { return location() == u"/receipts"_s; }));
    // The editor was opened when only p1 existed. The stored result has to combine its new gross
    // with p2 from the store, so overwriting does not mean replacing the list of photos with the
    // editor's own.
    const Receipt saved = receipts->inner.rows()[0];
    EXPECT_EQ(saved.gross, 190);
    ASSERT_EQ(saved.photos.size(), 2);
    EXPECT_EQ(saved.photos[1].id, u"p2"_s);
}

TEST_F(ReceiptEditorTest, ReloadingShowsTheStoredReceiptAndDropsTheEdits) {
    auto* editor = openEdit(u"receipt-1"_s);
    ASSERT_TRUE(editor->showsForm());
    // The store changes the title while the form changes the gross. After reloading, the two
    // fields tell the versions apart: the title is the new one and the gross is back at 184.90.
    await(receipts->inner.save(receipts->inner.rows()[0].copyWith({.title = u"Farbe, Rollen, Band"_s})));
    ASSERT_TRUE(waitUntil(
        [&] { return container->read(allReceiptsProvider).valueOr({}).value(0).title == u"Farbe, Rollen, Band"_s; }));
    typeInto(editor->grossField(), u"190"_s);

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(testing_support::answerStoredVersion(editor, u"storedVersionReload"_s));
    drainEvents();
    EXPECT_TRUE(receipts->saved.isEmpty());
    EXPECT_EQ(editor->titleField()->text(), u"Farbe, Rollen, Band"_s);
    EXPECT_EQ(editor->grossField()->text(), u"184.90"_s);

    // What was reloaded is saved without a question.
    typeInto(editor->grossField(), u"190"_s);
    // The reloaded receipt is now the version the editor compares with. The second save therefore
    // meets no difference, and it keeps the title that came from the other side.
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/receipts"_s; }));
    EXPECT_EQ(testing_support::storedVersionDialog(editor), nullptr);
    EXPECT_EQ(receipts->inner.rows()[0].gross, 190);
    EXPECT_EQ(receipts->inner.rows()[0].title, u"Farbe, Rollen, Band"_s);
}

TEST_F(ReceiptEditorTest, PicksTheDateWithinThreeYearsBackAndTwoAhead) {
    auto* editor = openNew();
    // Clicks the date field and waits for a visible picker. Visibility is part of the condition
    // because an earlier, closed dialog may still be found under the window. The result is null
    // when none is found in time, so callers check it first.
    const auto openPicker = [&]() -> ui::DatePickerDialog* {
        QTest::mouseClick(editor->dateField(), Qt::LeftButton);
        ui::DatePickerDialog* dialog = nullptr;
        waitUntil([&] { return (dialog = window->findChild<ui::DatePickerDialog*>()) && dialog->isVisible(); });
        return dialog;
    };
    ui::DatePickerDialog* dialog = openPicker();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->date(), today);
    // The limits are whole calendar years, from 1 January three years back to 31 December two
    // years ahead, whatever the day of today is.
    EXPECT_EQ(dialog->calendar()->minimumDate(), QDate(today.year() - 3, 1, 1));
    EXPECT_EQ(dialog->calendar()->maximumDate(), QDate(today.year() + 2, 12, 31));
    // 28 February exists in each year, so the date is valid whenever the test runs, and it lies
    // well inside the limits.
    const QDate chosen(today.year() - 1, 2, 28);
    dialog->pick(chosen);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor->dateField()->text() == formatShortDate(AppL10nDe(), chosen); }));

    // Cancelling changes nothing.
    dialog = openPicker();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->date(), chosen);
    // A different day is picked before cancelling, otherwise a dialog that applied its choice on
    // cancel would go unnoticed.
    dialog->pick(today);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(editor->dateField()->text(), formatShortDate(AppL10nDe(), chosen));

    save(editor);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/receipts"_s; }));
    EXPECT_EQ(receipts->saved.last().date, chosen);
}

}  // namespace receipt_editor_screen_test
