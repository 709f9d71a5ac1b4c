// The whole app on the in-memory backend: the demo foreman starts a new
// site from the month overview, writes its first row with two people, and
// opens the row again to change a break.
#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "features/auth/data/demo_accounts.h"
#include "features/employees/presentation/worker_name_field.h"
#include "features/entries/data/providers.h"
#include "features/entries/presentation/entry_editor_screen.h"
#include "features/entries/presentation/entry_form_fields.h"
#include "features/entries/presentation/person_card.h"
#include "features/sites/data/providers.h"
#include "features/sites/presentation/month_screen.h"
#include "routing/app_router.h"
#include "support/event_loop.h"
#include "support/stream_recorder.h"
#include "ui/date_time_pickers.h"
#include "ui/suggestion_field.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::waitUntil;

namespace demo_entry_editor_test {
namespace {

// Taps a time field and answers the picker with `time`.
bool pickTime(QWidget& window, entry_form::TapField* field, QTime time) {
    // A click lands where the field is shown: scroll it into view first.
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            // Pending layout work is finished first so that the field's position is current; the
            // second drain lets the scrolling take effect before the click.
            testing_support::drainEvents();
            scroll->ensureWidgetVisible(field);
            testing_support::drainEvents();
            // Only the nearest enclosing scroll area is moved.
            break;
        }
    QTest::mouseClick(field, Qt::LeftButton);
    ui::TimePickerDialog* dialog = nullptr;
    // The dialog is searched for below the window, and a picker that never opens makes the helper
    // return false, which the callers assert on.
    if (!waitUntil([&] { return (dialog = window.findChild<ui::TimePickerDialog*>()) != nullptr; })) return false;
    // The time is set directly on the dialog; only the confirmation goes through a click.
    dialog->setTime(time);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // Waiting until the dialog is gone keeps the next call from finding this one and setting its
    // time there.
    return waitUntil([&] { return window.findChild<ui::TimePickerDialog*>() == nullptr; });
}

QList<WorkEntry> storedRows(state::ProviderContainer& c) {
    // Subscribes to the repository's stream and takes the first list it delivers as the current
    // state.
    testing_support::StreamRecorder<QList<WorkEntry>> rows(c.read(entriesRepositoryProvider)->watchAll());
    EXPECT_TRUE(rows.waitFor(1));
    // When nothing arrived, value(0) gives an empty list instead of reading out of range; the
    // expectation above has then already marked the test as failed.
    return rows.values.value(0);
}

// Waits for an editor that is visible and has reached its form view, since the fields can't be
// used in its other views. Returns null when that doesn't happen, so callers check the result
// before touching it.
EntryEditorScreen* editorIn(QWidget& window) {
    EntryEditorScreen* screen = nullptr;
    if (!waitUntil([&] {
            screen = window.findChild<EntryEditorScreen*>();
            return screen && screen->isVisible() && screen->view() == EntryEditorScreen::View::form;
        }))
        return nullptr;
    return screen;
}

TEST(DemoEntryEditor, TheForemanStartsASiteWithItsFirstRowAndChangesABreakLater) {
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    auto& c = *startup.container;
    VeltranoApp window(c);
    window.resize(1280, 900);
    window.show();
    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::foremanEmail),
                                                 demo_accounts::Passwords::fromEnvironment().foreman));
    auto router = c.read(goRouterProvider);
    // Sign-in has to have led to the home route before the test navigates on its own.
    ASSERT_TRUE(waitUntil([&] { return router->current().name == u"home"_s; }));

    // "Neue Baustelle" in the month overview opens an empty row.
    router->goNamed(u"planMonths"_s);
    MonthScreen* month = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (month = window.findChild<MonthScreen*>()) && month->isVisible(); }));
    QTest::mouseClick(month->newSiteButton(), Qt::LeftButton);
    EntryEditorScreen* editor = editorIn(window);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(router->current().location(), u"/plan/row"_s);
    EXPECT_EQ(editor->title(), u"Neue Zeile"_s);

    // A site and two people with their times.
    editor->siteNameField()->setFocus();
    QTest::keyClicks(editor->siteNameField(), u"Hofgasse 3, Graz"_s);
    ASSERT_EQ(editor->personCards().size(), 1);
    // The first card already carries the signed-in foreman's name, so only his end time is picked
    // and the rest keeps its preset values.
    PersonCard* foreman = editor->personCards()[0];
    EXPECT_EQ(foreman->nameField()->text(), u"Jorin Vorarbeiter"_s);
    ASSERT_TRUE(pickTime(window, foreman->endField(), QTime(16, 0)));
    QTest::mouseClick(editor->addPersonButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor->personCards().size() == 2; }));
    PersonCard* second = editor->personCards()[1];
    // Key events must go to the line edit inside the name field, not to the widgets wrapped around
    // it.
    QLineEdit* secondName = second->nameField()->field()->edit();
    secondName->setFocus();
    QTest::keyClicks(secondName, u"Ana Krasniqi"_s);
    ASSERT_TRUE(pickTime(window, second->startField(), QTime(7, 0)));
    ASSERT_TRUE(pickTime(window, second->endField(), QTime(15, 30)));

    // Saved: the row's site is shown (its log for the current month).
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Arrival on the site's route is the sign that saving is done; the stored rows are read only
    // after it.
    ASSERT_TRUE(waitUntil([&] { return router->current().name == u"site"_s; }));
    QList<WorkEntry> rows = storedRows(c);
    ASSERT_FALSE(rows.isEmpty());
    // The new row is expected last. It is kept as a copy because the list is assigned again
    // further down, while the row's ids are needed to the end of the test.
    const WorkEntry row = rows.last();
    EXPECT_EQ(router->current().location(), u"/plan/site/"_s + row.siteId);
    ASSERT_EQ(row.shifts.size(), 2);
    EXPECT_EQ(row.shifts[0].workerName, u"Jorin Vorarbeiter"_s);
    // Times are stored as minutes since midnight: 16:00 is 16 * 60 = 960, and below 7:00 is 420
    // and 15:30 is 15 * 60 + 30 = 930.
    EXPECT_EQ(row.shifts[0].endMinutes, 960);
    EXPECT_EQ(row.shifts[1].workerName, u"Ana Krasniqi"_s);
    EXPECT_EQ(row.shifts[1].startMinutes, 420);
    EXPECT_EQ(row.shifts[1].endMinutes, 930);
    testing_support::StreamRecorder<QList<Site>> sites(c.read(sitesRepositoryProvider)->watchAll());
    ASSERT_TRUE(sites.waitFor(1));
    // The test only typed a site name, so finding a site under the row's id shows that saving the
    // row created the site too, in the current month.
    const auto site = std::find_if(sites.last().cbegin(), sites.last().cend(),
                                   [&](const Site& s) { return s.id == row.siteId; });
    ASSERT_NE(site, sites.last().cend());
    EXPECT_EQ(site->name, u"Hofgasse 3, Graz"_s);
    EXPECT_EQ(site->month, QDate::currentDate().month());

    // The month overview lists the new site.
    router->goNamed(u"planMonths"_s);
    // Screen and cards are fetched anew on each poll. A missing card or one with another count
    // both give false, so the wait goes on until the overview has caught up with the saved row.
    ASSERT_TRUE(waitUntil([&] {
        month = window.findChild<MonthScreen*>();
        if (!month || !month->isVisible()) return false;
        for (auto* card : month->siteCards())
            if (card->name() == u"Hofgasse 3, Graz"_s) return card->entryCount() == u"1 Eintrag"_s;
        return false;
    }));

    // Opened again, the second person's break changes.
    router->goNamed(u"entryEdit"_s, {{u"siteId"_s, row.siteId}, {u"entryId"_s, row.id}});
    editor = editorIn(window);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), u"Zeile bearbeiten"_s);
    EXPECT_EQ(editor->siteNameField()->text(), u"Hofgasse 3, Graz"_s);
    ASSERT_EQ(editor->personCards().size(), 2);
    QLineEdit* pause = editor->personCards()[1]->breakField();
    // No break was entered for this person, so 30 is the value the form itself supplied when the
    // row was written.
    EXPECT_EQ(pause->text(), u"30"_s);
    pause->setFocus();
    // Typing replaces a selection; without it the new digits would join the 30 already in the
    // field.
    pause->selectAll();
    QTest::keyClicks(pause, u"45"_s);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router->current().name == u"site"_s; }));
    EXPECT_EQ(router->current().location(), u"/plan/site/"_s + row.siteId);
    rows = storedRows(c);
    // Looked up by id, so the check doesn't depend on where the row stands after the second save.
    const auto changed =
        std::find_if(rows.cbegin(), rows.cend(), [&](const WorkEntry& r) { return r.id == row.id; });
    ASSERT_NE(changed, rows.cend());
    EXPECT_EQ(changed->shifts[1].breakMinutes, 45);
    // The other person's break must stay as it was: editing one card may not alter its neighbour.
    EXPECT_EQ(changed->shifts[0].breakMinutes, 30);
    // Counts by site, not by row id, so a save that added a copy under a new id would show up as
    // 2.
    EXPECT_EQ(std::count_if(rows.cbegin(), rows.cend(), [&](const WorkEntry& r) { return r.siteId == row.siteId; }),
              1)
        << "the same row, no second one";

    // A further row of the site starts under the site's name.
    router->goNamed(u"entryNewOnSite"_s, {{u"siteId"_s, row.siteId}});
    editor = editorIn(window);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), u"Neue Zeile"_s);
    EXPECT_EQ(editor->siteNameField()->text(), u"Hofgasse 3, Graz"_s);
    // The month isn't passed in the route's parameters here, yet the editor must hold the site's
    // month, which is the current one.
    EXPECT_EQ(editor->args().month, QDate::currentDate().month());
}

}  // namespace
}  // namespace demo_entry_editor_test
