/*
 * Checks an editor page together with the frame that loads its record and saves it. A small note
 * editor feeds list states to the frame, which settles once on the form or the not-found page and
 * from then on ignores later lists. Saves run as coroutines whose store can be held open by a
 * promise, so a test can look at the page, press again or destroy the editor in the middle of one.
 * Counters on the editor and in SaveRun record which callbacks ran, and how often.
 */
#include "core/widgets/editor_page.h"

#include "core/widgets/button_busy_ring.h"
#include "core/widgets/error_view.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "support/stored_version_dialog.h"
#include "widget_fixture.h"

#include <QCoro/QCoroFuture>
#include <QLabel>
#include <QPushButton>
#include <QPromise>
#include <QVBoxLayout>

#include <stdexcept>
#include <variant>

namespace editor_page_test {
namespace {

using namespace Qt::StringLiterals;
using testing_support::drainEvents;
using testing_support::waitUntil;

struct Note {
    QString id;
    QString text;
};
using NoteList = state::AsyncValue<QList<Note>>;
using Frame = EditorFrame<Note>;

// An editor of note "n1" in a watched list, on the shared frame; the header
// sits above the page stack.
class NoteEditor : public QWidget {
public:
    // The frame is built first and its hooks use members declared after it, so they may run only
    // once construction is over. They read those members at the time of the call, which lets a
    // test change the stored list later.
    explicit NoteEditor(state::ProviderContainer& container)
        : frame({.storedForm = [](const Note& n) { return QJsonObject{{u"id"_s, n.id}, {u"text"_s, n.text}}; },
                 .storedList = [this] { return stored; },
                 .reload = [this](const Note& n) { loaded = n; }}) {
        auto* column = new QVBoxLayout(this);
        page = new EditorPage(container,
                              {.saveName = u"saveNote"_s,
                               .onBack = [this] { ++backPresses; },
                               .onSave = [this] { ++savePresses; },
                               .busyRing = true,
                               .makeNotFound = [] { return new QLabel(u"gone"_s); },
                               .onBusy = [this](bool busy) { busyCalls.append(busy); }},
                              this);
        // The page did not exist when the frame was built, so it is handed over here, before any
        // list can arrive.
        frame.setPage(page);
        column->addWidget(page->header());
        column->addWidget(page);
        page->setForm(new QLabel(u"form"_s));
        page->setTexts(AppL10nDe(), u"Notiz"_s);
    }

    // Counts a draft when the frame finds the record. The reload hook also sets the loaded note
    // but leaves this count alone, so it tells a first load from a reload.
    void onList(const NoteList& list) {
        frame.settleOn(list, u"n1"_s, [this] { ++retries; }, [this](const Note& n) {
            loaded = n;
            ++made;
        });
    }

    Frame frame;
    EditorPage* page;
    QList<Note> stored;
    std::optional<Note> loaded;
    int made = 0;
    int retries = 0;
    int savePresses = 0;
    int backPresses = 0;
    QList<bool> busyCalls;
};

enum class Shown { spinner, form, notFound, error };

// The spinner is what remains when the other three say no. The check on it does not stop the test,
// but it records a failure if the page shows nothing at all.
Shown shownBy(const EditorPage* page) {
    if (page->showsForm()) return Shown::form;
    if (page->showsNotFound()) return Shown::notFound;
    if (page->showsError()) return Shown::error;
    EXPECT_TRUE(page->showsSpinner());
    return Shown::spinner;
}

std::exception_ptr offline() { return std::make_exception_ptr(std::runtime_error("offline")); }

struct Retry {};  // a press of the error view's retry button
using Step = std::variant<NoteList, Retry>;

struct SettleCase {
    const char* name;
    QList<Step> steps;
    Shown shown;  // after the last step
    int made;     // drafts made
    int retries;
    // Whether the save button is enabled at the end, and so whether a click on it reaches the save
    // callback.
    bool saveOn;
};

class EditorPageTest : public WidgetFixture {
protected:
    void SetUp() override {
        // Has to come first, since the editor is built with the container of the base fixture.
        WidgetFixture::SetUp();
        editor = std::make_unique<NoteEditor>(container());
        editor->resize(800, 600);
        editor->show();
    }
    // Held by pointer so that a test can swap in a fresh editor or destroy it while a save is
    // running.
    std::unique_ptr<NoteEditor> editor;
};

const Note n1{.id = u"n1"_s, .text = u"Fliesen"_s};
const Note n2{.id = u"n2"_s, .text = u"Putz"_s};

TEST_F(EditorPageTest, TheRecordIsLookedUpOnceWhenTheListArrives) {
    // An error settles nothing, so a retry and a new list can still lead to the form. A found or
    // missing record is final: in the case of the later list, n1 makes one draft, and then a list
    // without it, an error and a full list all leave the form and the count of 1 as they are.
    const QList<SettleCase> cases{
        {"waiting", {NoteList::loading()}, Shown::spinner, 0, 0, false},
        {"found", {NoteList::loading(), NoteList::data({n2, n1})}, Shown::form, 1, 0, true},
        {"missing", {NoteList::data({n2})}, Shown::notFound, 0, 0, false},
        {"an error while it reads again is no answer yet",
         {NoteList::loading().copyWithPrevious(NoteList::error(offline()))}, Shown::spinner, 0, 0, false},
        {"error", {NoteList::error(offline())}, Shown::error, 0, 0, false},
        {"error then retry", {NoteList::error(offline()), Retry{}}, Shown::spinner, 0, 1, false},
        {"error, retry, found",
         {NoteList::error(offline()), Retry{}, NoteList::loading(), NoteList::data({n1})}, Shown::form, 1, 1, true},
        {"error, retry, error again", {NoteList::error(offline()), Retry{}, NoteList::error(offline())},
         Shown::error, 0, 1, false},
        {"a later list never replaces the form",
         {NoteList::data({n1}), NoteList::data({n2}), NoteList::error(offline()), NoteList::data({n1, n2})},
         Shown::form, 1, 0, true},
        {"nor a later list the not-found page", {NoteList::data({}), NoteList::data({n1})}, Shown::notFound, 0, 0,
         false},
    };
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An editor settles once, so a shared one would carry the answer of the previous case into
        // the next.
        editor = std::make_unique<NoteEditor>(container());
        editor->show();
        EXPECT_EQ(shownBy(editor->page), Shown::spinner);
        for (const Step& step : c.steps) {
            if (const auto* list = std::get_if<NoteList>(&step)) {
                editor->onList(*list);
            } else {
                // A retry step makes sense only after an error. The press itself brings the
                // spinner back, before any new list arrives.
                ASSERT_TRUE(editor->page->errorView());
                QTest::mouseClick(editor->page->errorView()->retryButton(), Qt::LeftButton);
            }
        }
        EXPECT_EQ(shownBy(editor->page), c.shown);
        EXPECT_EQ(editor->made, c.made);
        EXPECT_EQ(editor->retries, c.retries);
        EXPECT_EQ(editor->page->saveButton()->isEnabled(), c.saveOn);
        // Asks whether the button itself was hidden, leaving aside whether the editor's window is
        // on screen.
        EXPECT_EQ(editor->page->saveButton()->isVisibleTo(editor.get()), c.shown != Shown::notFound)
            << "nothing to save where nothing was found";
        // Waiting and failing are the two states that still accept a list.
        EXPECT_EQ(editor->page->isSettled(), c.shown == Shown::form || c.shown == Shown::notFound);
        if (c.made) {
            EXPECT_EQ(editor->loaded->text, u"Fliesen"_s);
        }
        // A disabled button swallows the click, so the press count has to agree with the enabled
        // state.
        QTest::mouseClick(editor->page->saveButton(), Qt::LeftButton);
        EXPECT_EQ(editor->savePresses, c.saveOn ? 1 : 0);
    }
}

TEST_F(EditorPageTest, TheHeaderCarriesTheTextsOfTheLanguage) {
    EXPECT_EQ(editor->page->titleText()->sourceText(), u"Notiz"_s);
    EXPECT_EQ(editor->page->saveButton()->text(), u"Speichern"_s);
    EXPECT_EQ(editor->page->saveButton()->accessibleName(), u"Speichern"_s);
    EXPECT_EQ(editor->page->saveButton()->objectName(), u"saveNote"_s);
    ASSERT_TRUE(editor->page->header()->backButton());
    EXPECT_EQ(editor->page->header()->backButton()->toolTip(), u"Zurück"_s);
    QTest::mouseClick(editor->page->header()->backButton(), Qt::LeftButton);
    EXPECT_EQ(editor->backPresses, 1);
    // The texts come from the object passed in, so a second call changes the label and the tooltip
    // without a language switch in the container.
    editor->page->setTexts(AppL10nSq(), u"Shënim"_s);
    EXPECT_EQ(editor->page->saveButton()->text(), u"Ruaj"_s);
    EXPECT_EQ(editor->page->header()->backButton()->toolTip(), u"Prapa"_s);
}

// What a save did: the frame's answer and what the store saw.
struct SaveRun {
    // Empty until the save has given its answer, so a save that never finished is not mistaken for
    // a skipped one.
    std::optional<Frame::Saved> saved;
    int stores = 0;
    int failedCalls = 0;
    int storedCalls = 0;
};

// Runs the frame's save of the editor; the store waits until `release`
// finishes (when given) and then answers `stored` or throws.
QCoro::Task<void> runSave(NoteEditor* editor, SaveRun* run, QPromise<void>* release, bool stored,
                          bool checkPasses = true) {
    auto store = [run, release, stored]() -> QCoro::Task<bool> {
        // The coroutine takes everything as parameters, which are copied into its own frame.
        // Captures would stay in the closure, which may be moved or destroyed while the store is
        // suspended.
        return [](SaveRun* r, QPromise<void>* p, bool ok) -> QCoro::Task<bool> {
            ++r->stores;
            if (p) {
                auto released = p->future();
                co_await released;
            }
            // A refusal is an exception here, not a result of false, so the frame has to catch it.
            if (!ok) throw std::runtime_error("refused");
            co_return true;
        }(run, release, stored);
    };
    Frame::SaveSteps steps{.check = [checkPasses] { return checkPasses; },
                           .store = std::move(store),
                           .failed = [run] { ++run->failedCalls; },
                           .stored = [run] { ++run->storedCalls; }};
    // Without a loaded record there is nothing to compare with the stored list, so these runs go
    // to the store without a question.
    auto saving = editor->frame.save(editor, AppL10nDe(), std::nullopt, std::move(steps));
    run->saved = co_await std::move(saving);
}

TEST_F(EditorPageTest, ASaveIsBusyUntilItsStoreEndsAndASecondPressDoesNothing) {
    editor->onList(NoteList::data({n1}));
    QPromise<void> release;
    release.start();
    SaveRun first;
    auto running = runSave(editor.get(), &first, &release, true);
    // No event loop runs between the call and this check, so the page must turn busy within the
    // call itself. Otherwise a quick second press could slip through.
    EXPECT_TRUE(editor->page->isBusy());
    EXPECT_FALSE(editor->page->saveButton()->isEnabled());
    EXPECT_TRUE(editor->page->busyRing()->isSpinning());

    SaveRun second;
    // This run has no promise to wait for and would store at once if it were let in, so a count of
    // 0 shows it was turned away before the store.
    testing_support::await(runSave(editor.get(), &second, nullptr, true));
    EXPECT_EQ(second.saved, Frame::Saved::skipped) << "a second save while one runs";
    EXPECT_EQ(second.stores, 0);

    release.finish();
    testing_support::await(std::move(running));
    EXPECT_EQ(first.saved, Frame::Saved::stored);
    EXPECT_EQ(first.stores, 1);
    EXPECT_EQ(first.storedCalls, 1);
    EXPECT_EQ(first.failedCalls, 0);
    EXPECT_FALSE(editor->page->isBusy());
    EXPECT_TRUE(editor->page->saveButton()->isEnabled());
    EXPECT_FALSE(editor->page->busyRing()->isSpinning());
    // One pair for two saves: the skipped one neither set nor cleared the busy state of the first.
    EXPECT_EQ(editor->busyCalls, (QList<bool>{true, false}));
}

TEST_F(EditorPageTest, AFailedStoreOrARefusedCheckKeepsTheFormUsable) {
    editor->onList(NoteList::data({n1}));
    SaveRun refused;
    // The last argument makes the check refuse. The store would have succeeded, so the skip comes
    // from the check, and the page never turns busy.
    testing_support::await(runSave(editor.get(), &refused, nullptr, true, false));
    EXPECT_EQ(refused.saved, Frame::Saved::skipped);
    EXPECT_EQ(refused.stores, 0) << "the editor's own check comes first";
    EXPECT_TRUE(editor->busyCalls.isEmpty());

    SaveRun failing;
    testing_support::await(runSave(editor.get(), &failing, nullptr, false));
    EXPECT_EQ(failing.saved, Frame::Saved::failed) << "a store that throws counts as failed";
    EXPECT_EQ(failing.failedCalls, 1);
    EXPECT_EQ(failing.storedCalls, 0);
    EXPECT_FALSE(editor->page->isBusy());
    EXPECT_TRUE(editor->page->saveButton()->isEnabled());
}

TEST_F(EditorPageTest, NothingIsSavedBeforeTheFormShows) {
    // The check would pass and the store would succeed; the missing form alone makes the save a
    // skip.
    editor->onList(NoteList::loading());
    SaveRun early;
    testing_support::await(runSave(editor.get(), &early, nullptr, true));
    EXPECT_EQ(early.saved, Frame::Saved::skipped);
    EXPECT_EQ(early.stores, 0);
}

TEST_F(EditorPageTest, AnEditorClosedWhileItsStoreRunsIsNotTouched) {
    editor->onList(NoteList::data({n1}));
    QPromise<void> release;
    release.start();
    SaveRun run;
    auto running = runSave(editor.get(), &run, &release, true);
    ASSERT_TRUE(editor->page->isBusy());
    // Destroys the editor while its save is suspended in the store. The promise and the run record
    // belong to the test and outlive it, so the coroutine can still resume and finish. Even though
    // the store then succeeds, the answer is skipped, because no editor is left to tell.
    editor.reset();
    release.finish();
    testing_support::await(std::move(running));
    EXPECT_EQ(run.saved, Frame::Saved::skipped);
    EXPECT_EQ(run.storedCalls, 0) << "nothing of a closed editor runs";
}

TEST_F(EditorPageTest, ALoadedRecordThatChangedMeanwhileIsAskedAbout) {
    editor->onList(NoteList::data({n1}));
    // The loaded text is \"Fliesen\" while the list now holds \"Fliesen und Putz\" under the same
    // id. That difference makes the save ask before it stores.
    editor->stored = {Note{.id = u"n1"_s, .text = u"Fliesen und Putz"_s}};
    SaveRun run;
    auto saving = [](NoteEditor* e, SaveRun* r) -> QCoro::Task<void> {
        auto store = [r]() -> QCoro::Task<bool> {
            return [](SaveRun* rr) -> QCoro::Task<bool> {
                ++rr->stores;
                co_return true;
            }(r);
        };
        Frame::SaveSteps steps{.store = std::move(store)};
        // Passes the note as it was loaded, which is what the frame compares with the stored one.
        auto s = e->frame.save(e, AppL10nDe(), e->loaded, std::move(steps));
        r->saved = co_await std::move(s);
    }(editor.get(), &run);
    // The save is suspended on its question, so it has to be answered before the await below,
    // which would otherwise not end. Choosing to reload gives up the save: the store is not
    // called, and the reload hook puts the stored note in place of the loaded one.
    ASSERT_TRUE(testing_support::answerStoredVersion(editor.get(), u"storedVersionReload"_s));
    testing_support::await(std::move(saving));
    EXPECT_EQ(run.saved, Frame::Saved::skipped);
    EXPECT_EQ(run.stores, 0);
    EXPECT_EQ(editor->loaded->text, u"Fliesen und Putz"_s) << "the stored version is shown again";
    EXPECT_FALSE(editor->page->isBusy());
}

}  // namespace
}  // namespace editor_page_test
