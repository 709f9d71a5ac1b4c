/*
 * Puts an editor widget around a save gate and checks what the gate answers before a record is
 * written. A test sets the list the gate will find as stored, starts the check with the record as
 * it was loaded, answers the dialog if one opens, and waits for a bool: true lets the save go on,
 * false stops it. The check is a coroutine, so its answer arrives through the event loop, and the
 * stored list has to be filled before the check starts.
 */
#include "core/widgets/editor_save_gate.h"

#include "core/theme/app_theme.h"
#include "support/stored_version_dialog.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace editor_save_gate_test {
namespace {

using namespace Qt::StringLiterals;

struct Note {
    QString id;
    QString text;
    QString signedLink;  // shown only, never written
};

// An editor of one note in a watched list: the gate, the list as it is
// stored now, and what a reload showed.
class NoteEditor : public QWidget {
public:
    // The stored form leaves the signed link out, so two notes that differ only in their link
    // count as the same record.
    NoteEditor()
        : gate({.storedForm = [](const Note& n) { return QJsonObject{{u"id"_s, n.id}, {u"text"_s, n.text}}; },
                .storedList =
                    [this] {
                        ++lookUps;
                        return stored;
                    },
                .reload = [this](const Note& n) { reloaded.append(n); }}) {}

    EditorSaveGate<Note> gate;
    QList<Note> stored;
    QList<Note> reloaded;
    int lookUps = 0;
};

const Note loadedNote{.id = u"n1"_s, .text = u"Fliesen"_s, .signedLink = u"https://x/a?token=1"_s};

class EditorSaveGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        editor = std::make_unique<NoteEditor>();
        editor->resize(800, 600);
        editor->show();
    }
    // Starts the gate's check of `loaded`; the answer lands in `out`.
    QCoro::Task<void> confirm(std::optional<Note> loaded, std::optional<bool>& out) {
        // The lambda captures nothing and takes all it needs as parameters: a coroutine copies its
        // parameters into its frame, while captures would die with the lambda object when this
        // method returns. The answer is a reference, so the caller's optional has to outlive the
        // task.
        auto run = [](NoteEditor* e, std::optional<Note> l, std::optional<bool>& answer) -> QCoro::Task<void> {
            auto confirming = e->gate.confirm(e, AppL10nEn(), std::move(l));
            answer = co_await std::move(confirming);
        };
        return run(editor.get(), std::move(loaded), out);
    }
    bool answered(const std::optional<bool>& out) {
        return QTest::qWaitFor([&] { return out.has_value(); }, 2000);
    }
    std::unique_ptr<NoteEditor> editor;
};

TEST_F(EditorSaveGateTest, ANewOrUnchangedRecordGoesOnWithoutAQuestion) {
    std::optional<bool> out;
    auto fresh = confirm(std::nullopt, out);
    ASSERT_TRUE(answered(out));
    EXPECT_EQ(out, true);
    EXPECT_EQ(editor->lookUps, 0) << "a new record has nothing stored to look up";

    // Fetched again with a fresh signed link: what is written is the same.
    editor->stored = {loadedNote};
    editor->stored[0].signedLink = u"https://x/a?token=2"_s;
    // Without the reset, the wait below would end at once on the answer left by the first check.
    out.reset();
    auto same = confirm(loadedNote, out);
    ASSERT_TRUE(answered(out));
    EXPECT_EQ(out, true);
    EXPECT_EQ(testing_support::storedVersionDialog(editor.get()), nullptr);
    EXPECT_FALSE(editor->gate.isAsking());
}

TEST_F(EditorSaveGateTest, AChangedRecordIsOverwrittenReloadedOrLeftAsTheUserSays) {
    const struct {
        QString button;
        bool goesOn;
        bool reloads;
    } cases[] = {
        {u"storedVersionOverwrite"_s, true, false},
        {u"storedVersionReload"_s, false, true},
        {u"storedVersionCancel"_s, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        // Another note in the list is no concern of this editor.
        editor->stored = {{.id = u"n2"_s, .text = u"Dach"_s}, {.id = u"n1"_s, .text = u"Parkett"_s}};
        editor->reloaded.clear();
        std::optional<bool> out;
        auto task = confirm(loadedNote, out);
        ASSERT_TRUE(QTest::qWaitFor([&] { return testing_support::storedVersionDialog(editor.get()) != nullptr; }));
        EXPECT_TRUE(editor->gate.isAsking());
        // Stored once more while the question is open: a reload shows the newest.
        editor->stored = {{.id = u"n1"_s, .text = u"Laminat"_s}};
        // The list was replaced after the dialog opened, so a reload that brings "Laminat" and not
        // "Parkett" proves that the gate looks the note up again after the answer.
        ASSERT_TRUE(testing_support::answerStoredVersion(editor.get(), c.button));
        ASSERT_TRUE(answered(out));
        EXPECT_EQ(out, c.goesOn);
        EXPECT_FALSE(editor->gate.isAsking());
        // Has to stop the test on a wrong size, since the next check reads the first element.
        ASSERT_EQ(editor->reloaded.size(), c.reloads ? 1 : 0);
        if (c.reloads) {
            EXPECT_EQ(editor->reloaded[0].text, u"Laminat"_s);
        }
    }
}

TEST_F(EditorSaveGateTest, ARecordDeletedMeanwhileIsStoredAgainOnlyWhenTheUserSaysSo) {
    std::optional<bool> out;
    // The stored list is still empty here, so the loaded note is not found in it, which is how a
    // deleted record looks to the gate.
    auto task = confirm(loadedNote, out);
    ASSERT_TRUE(QTest::qWaitFor([&] { return testing_support::storedVersionDialog(editor.get()) != nullptr; }));
    EXPECT_EQ(testing_support::storedVersionDialog(editor.get())->findChild<QPushButton*>(u"storedVersionReload"_s),
              nullptr);
    ASSERT_TRUE(testing_support::answerStoredVersion(editor.get(), u"storedVersionOverwrite"_s));
    ASSERT_TRUE(answered(out));
    EXPECT_EQ(out, true);
}

TEST_F(EditorSaveGateTest, AnEditorClosedWhileAskingStoresNothingAndTouchesNothing) {
    editor->stored = {{.id = u"n1"_s, .text = u"Parkett"_s}};
    std::optional<bool> out;
    auto task = confirm(loadedNote, out);
    ASSERT_TRUE(QTest::qWaitFor([&] { return testing_support::storedVersionDialog(editor.get()) != nullptr; }));
    editor.reset();  // the question goes with its editor; the gate is gone
    // The optional belongs to the test and not to the editor, so it can still take the answer
    // after the editor is destroyed.
    ASSERT_TRUE(answered(out));
    EXPECT_EQ(out, false);
}

}  // namespace
}  // namespace editor_save_gate_test
