/*
 * Exercises the add, edit and delete dialogs for columns with real widgets and a store whose
 * writes can be made to fail. The fixture starts a dialog as a coroutine, waits until it is
 * visible and hands it to the test, which types and clicks. Completion is seen through a flag set
 * when the dialog's task ends, and the outcome is then read from the store. A failed save is
 * reported inside the open dialog, a failed deletion in a snack bar on the window.
 */
#include "core/l10n/providers.h"
#include "core/preferences/shared_preferences.h"
#include "core/theme/app_theme.h"
#include "features/columns/data/local_custom_columns_repository.h"
#include "features/columns/data/providers.h"
#include "features/columns/presentation/column_dialogs.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/controls.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The in-memory store, with writes that fail while `failing` is set.
class FlakyColumns : public CustomColumnsRepository {
public:
    LocalCustomColumnsRepository inner;
    bool failing = false;
    // Counts attempts: save raises it before it may throw.
    int saves = 0;

    async::Stream<QList<CustomColumn>> watchColumns() override { return inner.watchColumns(); }
    QCoro::Task<QList<CustomColumn>> fetchColumns() override { return inner.fetchColumns(); }
    // As a coroutine it keeps the exception in the task, so the failure appears when the caller
    // awaits it.
    QCoro::Task<void> save(CustomColumn column) override {
        ++saves;
        if (failing) throw std::runtime_error("service down");
        co_await inner.save(column);
    }
    // Batch writes do not look at failing.
    QCoro::Task<void> saveAll(QList<CustomColumn> columns) override { return inner.saveAll(std::move(columns)); }
    QCoro::Task<void> remove(QString id) override {
        if (failing) throw std::runtime_error("service down");
        co_await inner.remove(id);
    }
    // Leaves the inner store alone, as the test still reads from it.
    void dispose() override {}
};

class ColumnDialogsTest : public ::testing::Test {
protected:
    // The theme is applied before a test creates its dialogs. Preferences live in an ini file in
    // the temporary directory, so the user's own settings are not touched.
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(
                              std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat)),
                          customColumnsRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<CustomColumnsRepository>(store))}});
        window.resize(1000, 800);
        // A child widget counts as visible only when its window is shown, and the tests wait for
        // isVisible.
        window.show();
    }
    // Dialogs were opened with a reference to the container, so they are deleted before it is
    // reset. Draining the event loop afterwards runs what is still queued while the window exists.
    void TearDown() override {
        ui::hideSnackBars(&window);
        for (auto* d : window.findChildren<QDialog*>()) delete d;
        container.reset();
        testing_support::drainEvents();
    }

    QList<CustomColumn> columns() { return testing_support::await(store->fetchColumns()); }

    // Opens the dialog through showColumnDialog; `closed` turns true when it completes.
    ColumnDialog* openDialog(std::optional<CustomColumn> column = std::nullopt) {
        // Reset on each opening, because a test may open a second dialog after the first has set
        // the flag.
        closed = false;
        // The lambda captures nothing and takes its inputs as parameters. Captures would live in
        // the temporary lambda object, which is gone once this statement ends, while parameters
        // are kept in the coroutine frame. The references point to fixture members that outlast
        // the dialog.
        task = [](state::ProviderContainer& c, QWidget* parent, std::optional<CustomColumn> column,
                  bool& closed) -> QCoro::Task<void> {
            auto shown = showColumnDialog(c, parent, std::move(column));
            co_await std::move(shown);
            closed = true;
        }(*container, &window, std::move(column), closed);
        ColumnDialog* dialog = nullptr;
        // EXPECT is used because ASSERT cannot return from a function with a result. On a timeout
        // the pointer may be null, which is why callers check it.
        EXPECT_TRUE(testing_support::waitUntil([&] {
            dialog = window.findChild<ColumnDialog*>();
            return dialog && dialog->isVisible();
        }));
        return dialog;
    }

    QTemporaryDir dir;
    std::shared_ptr<FlakyColumns> store = std::make_shared<FlakyColumns>();
    std::unique_ptr<state::ProviderContainer> container;
    QWidget window;
    bool closed = false;
    std::optional<QCoro::Task<void>> task;
};

TEST_F(ColumnDialogsTest, ANewColumnIsSavedTrimmedWithItsTypeAtTheEnd) {
    // This direct save already counts as one, so saves must still be 1 after the blank label is
    // refused.
    testing_support::await(store->save(CustomColumn{.id = u"a"_s, .label = u"Gerüst"_s, .sortIndex = 0}));
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->labelField()->text().isEmpty());
    EXPECT_EQ(dialog->chosenType(), CustomColumnType::text);
    EXPECT_EQ(dialog->saveButton()->text(), u"Speichern"_s);
    EXPECT_EQ(dialog->cancelButton()->text(), u"Abbrechen"_s);

    // An empty label is ignored and the dialog stays.
    dialog->labelField()->setText(u"   "_s);
    dialog->saveButton()->click();
    testing_support::drainEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(store->saves, 1);

    dialog->labelField()->setText(u"  Material  "_s);
    // Segment 1 is the number type; a new dialog starts on text.
    dialog->typeChoice()->segment(1)->click();
    EXPECT_EQ(dialog->chosenType(), CustomColumnType::number);
    dialog->saveButton()->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return closed; }));
    const auto stored = columns();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].label, u"Material"_s);
    EXPECT_EQ(stored[1].type, CustomColumnType::number);
    // One column was stored before, so the new one gets index 1.
    EXPECT_EQ(stored[1].sortIndex, 1);
}

// Both key presses are delivered before the test waits for the dialog to finish. The second must
// not start another save, which would show up as a second column.
TEST_F(ColumnDialogsTest, EnterTwiceQuicklyCreatesOneColumn) {
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->labelField()->setText(u"Wetter"_s);
    QTest::keyClick(dialog->labelField(), Qt::Key_Return);
    QTest::keyClick(dialog->labelField(), Qt::Key_Return);
    ASSERT_TRUE(testing_support::waitUntil([&] { return closed; }));
    EXPECT_EQ(columns().size(), 1);
}

// The stored index 4 is deliberately not what a count would give: an edit that renumbered the
// column like a new one would be noticed.
TEST_F(ColumnDialogsTest, EditingKeepsIdAndOrderAndCancelChangesNothing) {
    const CustomColumn column{.id = u"c7"_s, .label = u"Gerüst"_s, .type = CustomColumnType::text, .sortIndex = 4};
    testing_support::await(store->save(column));
    auto* dialog = openDialog(column);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelField()->text(), u"Gerüst"_s);
    dialog->typeChoice()->segment(1)->click();
    dialog->saveButton()->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return closed; }));
    auto stored = columns();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].id, u"c7"_s);
    EXPECT_EQ(stored[0].label, u"Gerüst"_s);
    EXPECT_EQ(stored[0].sortIndex, 4);
    EXPECT_EQ(stored[0].type, CustomColumnType::number);

    dialog = openDialog(stored[0]);
    dialog->labelField()->setText(u"Anders"_s);
    dialog->cancelButton()->click();
    // Cancelling completes the dialog's task too, so the same flag serves for both ways out.
    ASSERT_TRUE(testing_support::waitUntil([&] { return closed; }));
    EXPECT_EQ(columns()[0].label, u"Gerüst"_s);
}

// The input has to survive the failure and the button has to be usable again, so that the user can
// retry without typing anything twice.
TEST_F(ColumnDialogsTest, AFailedSaveKeepsTheDialogWithWhatWasTypedAndSaysSo) {
    store->failing = true;
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->errorText()->isVisible());
    dialog->labelField()->setText(u"Material"_s);
    dialog->typeChoice()->segment(1)->click();
    dialog->saveButton()->click();
    // The save runs asynchronously, so the test waits for the message before it looks at the rest
    // of the dialog.
    ASSERT_TRUE(testing_support::waitUntil([&] { return dialog->errorText()->isVisible(); }));
    EXPECT_EQ(dialog->errorText()->sourceText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(closed);
    EXPECT_EQ(dialog->labelField()->text(), u"Material"_s);
    EXPECT_EQ(dialog->chosenType(), CustomColumnType::number);
    EXPECT_TRUE(dialog->saveButton()->isEnabled());

    // The next try succeeds and closes it.
    store->failing = false;
    dialog->saveButton()->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return closed; }));
    // One column, since the failed attempt left nothing behind.
    EXPECT_EQ(columns().size(), 1);
}

TEST_F(ColumnDialogsTest, DeletingAsksWithTheLabelAndAFailureIsShown) {
    // The spaces, brackets and special character show that the question displays the label
    // unchanged.
    const CustomColumn column{.id = u"c1"_s, .label = u" Gerüst (m²) "_s};
    testing_support::await(store->save(column));
    // Plays one full round: open the question, check its texts, press the wanted button and wait
    // for the end. It returns only after done was set or the wait timed out.
    auto run = [&](bool yes) {
        bool done = false;
        auto t = [](state::ProviderContainer& c, QWidget* w, CustomColumn col, bool& done) -> QCoro::Task<void> {
            auto asked = confirmDeleteColumn(c, w, col);
            co_await std::move(asked);
            done = true;
        }(*container, &window, column, done);
        ui::AppDialog* dialog = nullptr;
        EXPECT_TRUE(testing_support::waitUntil([&] {
            dialog = window.findChild<ui::AppDialog*>();
            return dialog && dialog->isVisible();
        }));
        QStringList texts;
        for (auto* t : dialog->findChildren<ui::Text*>()) texts << t->sourceText();
        EXPECT_TRUE(texts.contains(u"Spalte löschen"_s));
        EXPECT_TRUE(texts.contains(u" Gerüst (m²) "_s)) << "the label as stored";
        // Buttons are found by their German text, so yes presses "Löschen" and no presses
        // "Abbrechen".
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == (yes ? u"Löschen"_s : u"Abbrechen"_s)) b->click();
        // The task has to end normally even when the deletion fails, since the failure is shown
        // and not thrown.
        EXPECT_TRUE(testing_support::waitUntil([&] { return done; }));
    };
    run(false);
    EXPECT_EQ(columns().size(), 1);
    store->failing = true;
    run(true);
    EXPECT_EQ(columns().size(), 1);
    // Exactly one bar: the cancelled round before it must not have added its own.
    ASSERT_EQ(ui::snackBarsOf(&window).size(), 1);
    EXPECT_EQ(ui::snackBarsOf(&window).first()->message(), u"Etwas ist schiefgelaufen"_s);
    store->failing = false;
    run(true);
    EXPECT_TRUE(columns().isEmpty());
}

}  // namespace
