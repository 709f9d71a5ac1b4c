/*
 * Drives the log screen of one site from end to end: rows, filter, row actions, site menu, custom
 * columns, preview and print. A test first fills the in-memory stores, then open() builds the
 * container and shows the screen, and clicks go to its real buttons and dialogs. Writes travel
 * through the stores and come back to the screen by their streams, which is why many checks wait
 * instead of looking at once. Stores whose writes throw stand in where an error has to show. Plain
 * tests at both ends cover the filter rule and the column widths.
 */
#include "site_screen_fixture.h"

#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/error_view.h"
#include "core/widgets/filter_bar.h"
#include "core/widgets/page_header.h"
#include "features/columns/data/local_custom_columns_repository.h"
#include "features/columns/data/providers.h"
#include "features/columns/presentation/column_dialogs.h"
#include "features/company/data/providers.h"
#include "features/print/print_dialog_provider.h"
#include "features/print/site_report_preview.h"
#include "features/sites/presentation/entry_sheet.h"
#include "features/sites/presentation/site_log_screen.h"
#include "features/sites/presentation/site_log_table.h"
#include "pdf/pdf_preview.h"
#include "support/file_print_dialog.h"
#include "ui/controls.h"
#include "ui/date_time_pickers.h"
#include "ui/dialog.h"
#include "ui/text.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace site_screens;
using site_log_detail::RenameSiteDialog;
using site_log_detail::TableColumns;

// Test programs compile their files in batches: this file's names stay its own.
namespace site_log_screen_test {
namespace {

// Read once as the program loads, so the dates built in this file count from the same day.
const QDate today = QDate::currentDate();
const QString demoSite = u"site-1"_s;

// A sites store whose writes fail; reads come from the in-memory one.
class FailingSites final : public SitesRepository {
public:
    // Shares the store with the test, so the sites it already holds still reach the screen while
    // changes to them fail.
    explicit FailingSites(std::shared_ptr<LocalSitesRepository> inner) : inner_(std::move(inner)) {}
    async::Stream<QList<Site>> watchAll() override { return inner_->watchAll(); }
    async::Stream<std::optional<Site>> watchSite(QString id) override { return inner_->watchSite(id); }
    QCoro::Task<std::optional<Site>> findByName(QString name, int month, int year) override {
        return inner_->findByName(name, month, year);
    }
    QCoro::Task<Site> save(Site) override {
        throw std::runtime_error("save refused");
        // Not reached, but it makes the function a coroutine. The exception is then kept in the
        // task and comes out where the task is awaited, as a real failed write would, instead of
        // being thrown by the call itself.
        co_return Site{};
    }
    QCoro::Task<void> remove(QString) override {
        throw std::runtime_error("remove refused");
        co_return;
    }
    // Leaves the inner store alone, since the test holds it too.
    void dispose() override {}

private:
    std::shared_ptr<LocalSitesRepository> inner_;
};

// An entries store whose writes fail.
class FailingEntriesStore final : public EntriesRepository {
public:
    explicit FailingEntriesStore(std::shared_ptr<LocalEntriesRepository> inner) : inner_(std::move(inner)) {}
    async::Stream<QList<WorkEntry>> watchEntriesForSite(QString siteId) override {
        return inner_->watchEntriesForSite(siteId);
    }
    async::Stream<QList<WorkEntry>> watchAll() override { return inner_->watchAll(); }
    // New and edited rows take different calls, so both throw; the co_return that is not reached
    // has the same purpose as in FailingSites.
    QCoro::Task<WorkEntry> save(WorkEntry, bool) override {
        throw std::runtime_error("save refused");
        co_return WorkEntry{};
    }
    QCoro::Task<WorkEntry> saveEdited(WorkEntry, WorkEntry) override {
        throw std::runtime_error("save refused");
        co_return WorkEntry{};
    }
    QCoro::Task<void> remove(QString) override {
        throw std::runtime_error("remove refused");
        co_return;
    }
    // Removing one row and removing all rows of a site both fail.
    QCoro::Task<void> deleteForSite(QString) override {
        throw std::runtime_error("remove refused");
        co_return;
    }
    void dispose() override {}

private:
    std::shared_ptr<LocalEntriesRepository> inner_;
};

class SiteLogScreenTest : public SiteScreenTest {
protected:
    void SetUp() override {
        SiteScreenTest::SetUp();
        // Has to exist before open(), which hands it to the container.
        printer = std::make_shared<testing_support::FilePrintDialog>(dir.filePath(u"print.pdf"_s));
    }

    // Shows the log of a site and returns once its data is there. The role and the extra overrides
    // count only in the first call of a test: a second call, after window.reset(), keeps the
    // container and with it the stored data. Stores that are to fail are set before the first
    // call.
    SiteLogScreen* open(UserRole role = UserRole::foreman, int width = 1280, QList<state::Override> extra = {},
                        const QString& siteId = demoSite) {
        if (!container) {
            // The casts give both overrides the interface type in place of the concrete class the
            // test keeps for itself.
            extra.append({customColumnsRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<CustomColumnsRepository>(columns)),
                          printDialogProvider.overrideWithValue(std::static_pointer_cast<pdf::PrintDialog>(printer))});
            makeContainer(userWithRole(role), extra);
        }
        // The route is set to the same site as the screen, so that later checks of the location
        // start from the site's page.
        router->goNamed(u"site"_s, {{u"siteId"_s, siteId}});
        auto* screen = show(new SiteLogScreen(*container, today.year(), today.month(), siteId), width);
        // Both conditions are needed, since rows and title may arrive at different times. A site
        // that does not exist ends the wait too: it gets a placeholder title.
        EXPECT_TRUE(testing_support::waitUntil([&] {
            return screen->rowsPlace()->shown() == AsyncValueView::Shown::data && !screen->title().isEmpty();
        }));
        testing_support::drainEvents();
        return screen;
    }

    // Works before open() and on an open screen, where the events run at the end let the change
    // arrive. Given a row whose id is already stored, it changes that row.
    void addRow(WorkEntry row) {
        auto task = entries->save(std::move(row));
        testing_support::await(std::move(task));
        testing_support::drainEvents();
    }

    // Waits for a visible dialog of the window, else null.
    ui::AppDialog* dialog() const {
        ui::AppDialog* found = nullptr;
        testing_support::waitUntil([&] {
            // Closed dialogs can remain children of the window for a while, so hidden ones are
            // passed over. With several visible ones the last in the list is returned.
            for (auto* d : window->findChildren<ui::AppDialog*>())
                if (d->isVisible()) found = d;
            return found != nullptr;
        });
        return found;
    }

    // Finds the button by its exact text. It returns right after the click, because the click may
    // close the dialog and destroy the buttons still in the list.
    static void press(QWidget* dialog, const QString& text) {
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text) {
                button->click();
                testing_support::drainEvents();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    static QStringList dialogTexts(QWidget* dialog) {
        QStringList out;
        for (auto* text : dialog->findChildren<ui::Text*>()) out << text->sourceText();
        return out;
    }

    // The menu is not popped up, so aboutToShow is sent by hand and the items are read only after
    // it. The loop ends with the trigger, as an action may change the menu it belongs to.
    void triggerMenu(SiteLogScreen* screen, const QString& text) {
        Q_EMIT screen->siteMenu()->aboutToShow();
        for (QAction* action : screen->siteMenu()->actions())
            if (action->text() == text) {
                action->trigger();
                testing_support::drainEvents();
                return;
            }
        ADD_FAILURE() << "no menu item " << text.toStdString();
    }

    static QStringList menuTexts(SiteLogScreen* screen) {
        Q_EMIT screen->siteMenu()->aboutToShow();
        QStringList out;
        // Separators are listed as "-", so the expected lists fix their places too.
        for (QAction* action : screen->siteMenu()->actions()) out << (action->isSeparator() ? u"-"_s : action->text());
        return out;
    }

    // True as soon as one of the window's bars has exactly this text, also when it stands among
    // others; false when the wait runs out. An older bar with the same text counts as well, so a
    // test that expects the same message twice has to hide the first.
    bool snackShows(const QString& text) const {
        return testing_support::waitUntil([&] {
            for (auto* bar : ui::snackBarsOf(window.get()))
                if (bar->message() == text) return true;
            return false;
        });
    }

    // Keeps the order of the rows, so comparisons check the sorting as well.
    static QStringList ids(const QList<WorkEntry>& rows) {
        QStringList out;
        for (const WorkEntry& row : rows) out << row.id;
        return out;
    }

    std::shared_ptr<LocalCustomColumnsRepository> columns = std::make_shared<LocalCustomColumnsRepository>();
    std::shared_ptr<testing_support::FilePrintDialog> printer;
};

// Puts the row under the demo site; a test that needs another site builds its row by hand.
WorkEntry row(const QString& id, QDate date, QList<WorkerShift> shifts, const QString& description = {}) {
    return WorkEntry{.id = id, .siteId = demoSite, .date = date, .shifts = std::move(shifts), .description = description};
}

TEST(SiteLogFilter, PeopleAreDistinctNonBlankNamesInCodeUnitOrder) {
    const QList<WorkEntry> rows{
        row(u"a"_s, today, {shift(u"1"_s, u"tom"_s, 0, 60), shift(u"2"_s, u"Tom"_s, 0, 60), shift(u"3"_s, u"   "_s, 0, 60)}),
        row(u"b"_s, today, {shift(u"4"_s, u"Ana"_s, 0, 60), shift(u"5"_s, u"Tom"_s, 0, 60), shift(u"6"_s, u" Ben"_s, 0, 60)}),
    };
    // Names are compared as they stand, without trimming or folding case, so Tom and tom are two
    // people while the second Tom is dropped. A space sorts before capitals and capitals before
    // small letters, which puts " Ben" first.
    EXPECT_EQ(siteLogPeople(rows), (QStringList{u" Ben"_s, u"Ana"_s, u"Tom"_s, u"tom"_s}));
}

TEST(SiteLogFilter, MatchingRule) {
    WorkEntry entry = row(u"a"_s, today, {shift(u"1"_s, u"Lea Roth"_s, 0, 60)}, u"Estrich"_s);
    entry.shifts[0].note = u"Keller fertig"_s;
    entry.customValues = {{u"c1"_s, u"Zement 12"_s}};
    struct Case {
        QString query;
        // No value means that no person is chosen, and then the query decides alone.
        std::optional<QString> person;
        bool matches;
    };
    // Query and person must both fit: "estrich" is found in the description, but with Tom chosen
    // the row still fails, as he has no shift in it.
    const QList<Case> cases{
        {u""_s, std::nullopt, true},
        {u"   "_s, std::nullopt, true},
        {u"LEA"_s, std::nullopt, true},            // case-blind query
        {u"  estrich "_s, std::nullopt, true},     // trimmed
        {u"roth kel"_s, std::nullopt, true},       // name, space, start of the note
        {u"zement"_s, std::nullopt, true},         // custom values
        {u"beton"_s, std::nullopt, false},
        {u""_s, u"Lea Roth"_s, true},
        {u""_s, u"lea roth"_s, false},             // a person matches exactly
        {u"estrich"_s, u"Tom"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(siteLogMatches(entry, c.query, c.person), c.matches)
            << c.query.toStdString() << " / " << c.person.value_or(u"-"_s).toStdString();
}

TEST_F(SiteLogScreenTest, TheDemoSiteShowsItsRowsInCardsAndInTheTable) {
    const AppL10n l10n = AppL10nDe();
    // Narrow: cards.
    auto* screen = open(UserRole::foreman, 700);
    EXPECT_EQ(screen->title(), u"Rruga Agim Ramadani 15, Prishtinë"_s);
    EXPECT_EQ(screen->monthText(), monthYearLabel(l10n, today.year(), today.month()));
    EXPECT_EQ(screen->countText(), u"1 Eintrag"_s);
    // Telo 07:00-16:30 less 45, Orvena 08:00-17:00 less 30.
    EXPECT_EQ(screen->hoursText(), formatHoursMinutes(525 + 510, l10n));
    EXPECT_FALSE(screen->asTable());
    ASSERT_TRUE(screen->cards());
    ASSERT_EQ(screen->cards()->cards().size(), 1);
    auto* card = screen->cards()->cards().first();
    // The site has one row, so its total equals the hours in the header: 525 + 510 = 1035 minutes,
    // or 17 hours 15.
    EXPECT_EQ(card->total(), formatHoursMinutes(1035, l10n));
    const auto shifts = card->shiftTexts();
    ASSERT_EQ(shifts.size(), 2);
    EXPECT_EQ(shifts[0], (QStringList{u"Telo Quarnet"_s, formatHoursMinutes(525, l10n),
                                      u"07:00–16:30  ·  Pause 45 Min."_s, u"Schalung Ostwand"_s}));
    EXPECT_EQ(shifts[1][0], u"Orvena Kelmadi"_s);
    EXPECT_EQ(card->description(), u"Rohbau Erdgeschoss, Vorbereitung Estrich"_s);
    EXPECT_TRUE(screen->compactActions()->isVisible());
    EXPECT_FALSE(screen->viewSwitch()->isVisible());

    // Wide: the table.
    window.reset();
    // A new screen in a new window on the same container and the same data; what was taken from
    // the first window must not be used from here on.
    screen = open(UserRole::foreman, 1280);
    EXPECT_TRUE(screen->asTable());
    ASSERT_TRUE(screen->table());
    EXPECT_TRUE(screen->table()->isVisible());
    EXPECT_FALSE(screen->compactActions()->isVisible());
    const auto& rows = screen->table()->rows()->rows();
    ASSERT_EQ(rows.size(), 1);
    // The table pads the day to two digits, 04 for the fourth, and its row is dated yesterday.
    EXPECT_EQ(rows[0].day, u"%1"_s.arg(today.addDays(-1).day(), 2, 10, QLatin1Char('0')));
    EXPECT_EQ(rows[0].weekday, weekdayName(l10n, today.addDays(-1)));
    ASSERT_EQ(rows[0].shifts.size(), 2);
    EXPECT_EQ(rows[0].shifts[0].initial, u"T"_s);
    EXPECT_EQ(rows[0].shifts[0].name, u"Telo Quarnet"_s);
    // In the table the worked time ends the line, while a card gives it as a part of its own.
    EXPECT_EQ(rows[0].shifts[0].line, u"07:00–16:30  ·  Pause 45 Min.  ·  "_s + formatHoursMinutes(525, l10n));
    EXPECT_EQ(rows[0].shifts[1].note, u"Bewehrung gebunden, aufgeräumt"_s);
    EXPECT_EQ(rows[0].total, formatHoursMinutes(1035, l10n));
    // Five fixed columns have titles; the column with the row's buttons has none.
    EXPECT_EQ(screen->table()->header()->titles(),
              (QStringList{u"DATUM"_s, u"PERSONEN & ARBEITSZEITEN"_s, u"GESAMT"_s, u"BESCHREIBUNG DER ARBEIT"_s,
                           u"FOTOS"_s}));
    EXPECT_TRUE(screen->viewSwitch()->isVisible());
    // Segment 0 stands for the cards and segment 1 for the table.
    EXPECT_EQ(screen->viewSwitch()->selected(), 1);
    EXPECT_TRUE(screen->printButton()->isEnabled());
}

TEST_F(SiteLogScreenTest, SearchAndThePersonFilterNarrowTheRows) {
    addRow(row(u"r2"_s, today.addDays(-2), {shift(u"s2"_s, u"Ana Berg"_s, 420, 900)}, u"Fliesen Bad"_s));
    // The same name in small letters makes a second person, and the shift from 0 to 0 with a blank
    // name adds a full day to the hours but nobody to the list.
    addRow(row(u"r3"_s, today.addDays(-4), {shift(u"s3"_s, u"ana berg"_s, 420, 900), shift(u"s4"_s, u"   "_s, 0, 0)}));
    auto* screen = open();
    ASSERT_EQ(screen->shownEntries().size(), 3);
    EXPECT_EQ(screen->countText(), u"3 Einträge"_s);
    auto* bar = screen->filterBar();
    ASSERT_TRUE(bar->isVisible());
    // The person list: exact names, blank ones left out, capitals first.
    QStringList people;
    // Item 0 is not a person, so the names are read from item 1.
    for (int i = 1; i < bar->personSelector()->count(); ++i) people << bar->personSelector()->itemText(i);
    EXPECT_EQ(people, (QStringList{u"Ana Berg"_s, u"Orvena Kelmadi"_s, u"Telo Quarnet"_s, u"ana berg"_s}));

    bar->searchField()->setText(u"ANA"_s);
    testing_support::drainEvents();
    // The query ignores case and finds both spellings. The older row, four days back, comes before
    // the one of two days back.
    EXPECT_EQ(ids(screen->shownEntries()), (QStringList{u"r3"_s, u"r2"_s}));
    EXPECT_TRUE(screen->matchPill()->isVisible());
    EXPECT_EQ(screen->matchPill()->label(), u"2 von 3"_s);
    EXPECT_EQ(screen->countText(), u"3 Einträge"_s) << "the header counts every row";

    // The person must be equal in every character.
    bar->personSelector()->setCurrentIndex(1);
    // QComboBox sends activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the test sends it itself.
    Q_EMIT bar->personSelector()->activated(1);
    testing_support::drainEvents();
    // r3 has "ana berg" in small letters and falls out, although the query still matches it.
    EXPECT_EQ(ids(screen->shownEntries()), (QStringList{u"r2"_s}));
    EXPECT_EQ(screen->matchPill()->label(), u"1 von 3"_s);

    // Nothing matches: the message and "Filter zurücksetzen", which lists
    // every row again while the field keeps its text.
    bar->searchField()->setText(u"Dach"_s);
    testing_support::drainEvents();
    EXPECT_TRUE(screen->shownEntries().isEmpty());
    ASSERT_TRUE(screen->noMatchState()->isVisible());
    EXPECT_EQ(screen->noMatchState()->message(), u"Nichts gefunden. Filter anpassen."_s);
    // The header sums every row even when none is shown: 1035 for the demo row, 480 for r2, and
    // 480 + 1440 for r3, whose shift from 0 to 0 is a full day. That makes 3435 minutes.
    EXPECT_EQ(screen->hoursText(), formatHoursMinutes(1035 + 480 + 480 + 1440, AppL10nDe()));
    screen->noMatchState()->action()->click();
    testing_support::drainEvents();
    EXPECT_EQ(screen->shownEntries().size(), 3);
    EXPECT_FALSE(screen->matchPill()->isVisible());
    EXPECT_EQ(screen->filterBar()->searchField()->text(), u"Dach"_s);
    EXPECT_EQ(screen->table()->rows()->rows().size(), 3);
}

TEST_F(SiteLogScreenTest, DeleteAsksAndThenRemovesTheRow) {
    addRow(row(u"r2"_s, today.addDays(-2), {shift(u"s2"_s, u"Ana"_s, 420, 900)}));
    auto* screen = open();
    auto* rows = screen->table()->rows();
    ASSERT_EQ(rows->rows().size(), 2);
    // The row is looked up by its id, so the test does not depend on the sorting.
    const int at = rows->rows()[0].entry.id == u"r2"_s ? 0 : 1;
    // The buttons of a row are reached by their position in the rows widget. Index 0 edits, 1
    // duplicates and 2 deletes.
    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->actionCenter(at, 2));
    auto* ask = dialog();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->windowTitle(), u"Zeile löschen"_s);
    EXPECT_TRUE(dialogTexts(ask).contains(u"Diese Zeile löschen? Das kann nicht rückgängig gemacht werden."_s));
    press(ask, u"Abbrechen"_s);
    testing_support::drainEvents();
    EXPECT_EQ(screen->shownEntries().size(), 2) << "no deletes nothing";

    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->actionCenter(at, 2));
    ask = dialog();
    ASSERT_TRUE(ask);
    press(ask, u"Löschen"_s);
    // The row leaves the list when the store's stream delivers the new state, so the test waits
    // for it.
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->shownEntries().size() == 1; }));
    EXPECT_EQ(screen->shownEntries()[0].id, u"entry-1"_s);
    EXPECT_EQ(rows->rows().size(), 1);
    EXPECT_EQ(screen->countText(), u"1 Eintrag"_s);
}

TEST_F(SiteLogScreenTest, OnACompactWindowTheFilterButtonOpensTheFilter) {
    auto* screen = open(UserRole::worker, 600);
    // Neither the bar nor the wide toolbar shows at this width until the filter button is used.
    EXPECT_FALSE(screen->filterBar()->isVisible());
    EXPECT_FALSE(screen->toolbarPlace()->isVisible());
    screen->filterToggle()->click();
    testing_support::drainEvents();
    auto* bar = screen->filterBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isOpen());
    EXPECT_TRUE(bar->searchField()->isVisible());
    EXPECT_TRUE(screen->filterToggle()->isChecked());
    bar->searchField()->setText(u"telo"_s);
    testing_support::drainEvents();
    // The site has one row and the query finds it, so the pill counts one of one.
    EXPECT_EQ(screen->matchPill()->label(), u"1 von 1"_s);
    // Closing the panel keeps a bar with active filters in view.
    screen->filterToggle()->click();
    testing_support::drainEvents();
    EXPECT_TRUE(screen->filterBar()->isVisible());
    // With the panel closed, the text was the only thing that kept the bar in view; clearing it
    // hides the bar and leaves the button unchecked.
    screen->filterBar()->searchField()->setText(QString());
    testing_support::drainEvents();
    EXPECT_FALSE(screen->filterBar()->isVisible());
    EXPECT_FALSE(screen->filterToggle()->isChecked());
}

TEST_F(SiteLogScreenTest, AFailedRowDeleteSaysSoAndKeepsTheRow) {
    // Set before open(), which builds the container. Reads still come from the normal store, so
    // the demo row is listed and can be chosen for deletion.
    entriesStore = std::make_shared<FailingEntriesStore>(entries);
    auto* screen = open(UserRole::worker, 1280);
    screen->deleteEntry(screen->shownEntries().first());
    auto* ask = dialog();
    ASSERT_TRUE(ask);
    press(ask, u"Löschen"_s);
    // The error can show only after the question was answered with yes, since the write is tried
    // then.
    EXPECT_TRUE(snackShows(u"Etwas ist schiefgelaufen"_s));
    EXPECT_EQ(screen->shownEntries().size(), 1);
}

TEST_F(SiteLogScreenTest, DuplicateAsksForADayAndAddsTheCopy) {
    auto* screen = open(UserRole::foreman, 1280);
    auto* rows = screen->table()->rows();
    // Cancelling the picker creates nothing.
    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->actionCenter(0, 1));
    // The cast gives null for any other kind of dialog, so the check below also proves that it is
    // the date picker.
    auto* picker = qobject_cast<ui::DatePickerDialog*>(dialog());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->windowTitle(), u"Zeile duplizieren"_s);
    // The picker starts on the day of the row that is copied, which is yesterday for the demo row.
    EXPECT_EQ(picker->date(), today.addDays(-1));
    // The range is the screen's year, one either side.
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(today.year() - 1, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(today.year() + 1, 12, 31));
    picker->cancelButton()->click();
    testing_support::drainEvents();
    EXPECT_EQ(screen->shownEntries().size(), 1);

    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->actionCenter(0, 1));
    picker = qobject_cast<ui::DatePickerDialog*>(dialog());
    ASSERT_TRUE(picker);
    // A day other than the row's own, so that finding it in the list proves the copy. Normally
    // this is the first of the month. On the second, yesterday is the first and already taken by
    // the row, so today is used instead.
    const QDate target = QDate(today.year(), today.month(), 1) == today.addDays(-1) ? today : QDate(today.year(), today.month(), 1);
    picker->pick(target);
    picker->confirmButton()->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->shownEntries().size() == 2; }));
    EXPECT_TRUE(snackShows(u"Gespeichert"_s));
    QList<QDate> days;
    // The days are collected without regard to order, as the copy may sort before or after the
    // original.
    for (const WorkEntry& e : screen->shownEntries()) days << e.date;
    EXPECT_TRUE(days.contains(target));
    EXPECT_EQ(screen->table()->rows()->rows().size(), 2);
}

TEST_F(SiteLogScreenTest, AFailedDuplicateSaysSo) {
    entriesStore = std::make_shared<FailingEntriesStore>(entries);
    auto* screen = open(UserRole::worker, 700);
    screen->duplicateEntry(screen->shownEntries().first());
    auto* picker = qobject_cast<ui::DatePickerDialog*>(dialog());
    ASSERT_TRUE(picker);
    // No day is picked here: the picker already holds the row's own day, which is enough to start
    // the write.
    picker->confirmButton()->click();
    EXPECT_TRUE(snackShows(u"Etwas ist schiefgelaufen"_s));
    EXPECT_EQ(screen->shownEntries().size(), 1);
}

TEST_F(SiteLogScreenTest, RowActionsAndNewRowGoToTheEditorRoutes) {
    auto* screen = open();
    screen->newRowButton()->click();
    // The route of a new row has no row id at its end, while that of an existing row does.
    EXPECT_EQ(location(), u"/plan/site/site-1/row"_s);
    // A change of route does not take this screen out of the window, so its buttons can still be
    // used for the next checks.
    auto* rows = screen->table()->rows();
    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->actionCenter(0, 0));
    EXPECT_EQ(location(), u"/plan/site/site-1/row/entry-1"_s);
    // Back leads to the month overview, although the location was last at a row's editor.
    screen->header()->backButton()->click();
    EXPECT_EQ(location(), u"/plan"_s);
}

TEST_F(SiteLogScreenTest, TheRowSheetShowsTheOneRowPreviewAndLeadsToTheEditor) {
    auto* screen = open(UserRole::worker, 700);
    auto* card = screen->cards()->cards().first();
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(200, 20));
    EntrySheetPage* page = nullptr;
    // The page is stored from inside the wait, as the sheet opens some time after the click.
    ASSERT_TRUE(testing_support::waitUntil([&] { return (page = window->findChild<EntrySheetPage*>()); }));
    const AppL10n l10n = AppL10nDe();
    const QDate day = today.addDays(-1);
    EXPECT_EQ(page->title(), weekdayName(l10n, day) + u", "_s + formatShortDate(l10n, day));
    // The sheet appears before its preview does, so preview() is null at first and needs a wait of
    // its own.
    ASSERT_TRUE(testing_support::waitUntil([&] { return page->preview() != nullptr; }));
    EXPECT_EQ(page->subtitle(), u"Rruga Agim Ramadani 15, Prishtinë"_s);
    // The file is named after the site and the day of the row, so the previews of two days get
    // different names.
    EXPECT_EQ(page->preview()->options().fileName,
              u"Rruga Agim Ramadani 15, Prishtinë-"_s + formatShortDate(l10n, day) + u".pdf"_s);
    EXPECT_EQ(page->editButton()->text(), u"Zeile bearbeiten"_s);
    page->editButton()->click();
    testing_support::drainEvents();
    EXPECT_EQ(location(), u"/plan/site/site-1/row/entry-1"_s);
    // Going to the editor also closes the sheet, which is gone only after further events.
    EXPECT_TRUE(testing_support::waitUntil([&] { return window->findChild<EntrySheetPage*>() == nullptr; }));
}

TEST_F(SiteLogScreenTest, RenameTrimsTheNameAndIgnoresABlankOne) {
    auto* screen = open();
    ASSERT_TRUE(screen->menuButton()->isVisible());
    // A wide window has no "Neue Spalte" in the menu; the table header has it.
    EXPECT_EQ(menuTexts(screen), (QStringList{u"Baustelle umbenennen"_s, u"Baustelle löschen"_s}));
    triggerMenu(screen, u"Baustelle umbenennen"_s);
    auto* rename = qobject_cast<RenameSiteDialog*>(dialog());
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->field()->text(), u"Rruga Agim Ramadani 15, Prishtinë"_s);
    // Trimmed, this leaves nothing, so saving must keep the old name instead of storing an empty
    // one.
    rename->field()->setText(u"   "_s);
    press(rename, u"Speichern"_s);
    testing_support::drainEvents();
    EXPECT_EQ(screen->title(), u"Rruga Agim Ramadani 15, Prishtinë"_s);

    triggerMenu(screen, u"Baustelle umbenennen"_s);
    rename = qobject_cast<RenameSiteDialog*>(dialog());
    ASSERT_TRUE(rename);
    rename->field()->setText(u"  <b>Halle</b> 3 "_s);
    // The Return key in the field saves just as the button does.
    QTest::keyClick(rename->field(), Qt::Key_Return);
    // Only the outer spaces go; the tags are part of the name and stay.
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->title() == u"<b>Halle</b> 3"_s; }));
    auto* name = screen->findChild<ui::Text*>(u"siteName"_s);
    ASSERT_TRUE(name);
    // Plain text keeps the tags of the name visible as typed instead of turning them into bold
    // type.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
}

TEST_F(SiteLogScreenTest, ARenameOntoAnotherSiteOfTheMonthIsRefusedAndSaysWhy) {
    auto* screen = open();
    triggerMenu(screen, u"Baustelle umbenennen"_s);
    auto* rename = qobject_cast<RenameSiteDialog*>(dialog());
    ASSERT_TRUE(rename);
    // Different case and outer spaces do not make it a new name. The message quotes it as typed,
    // without the outer spaces.
    rename->field()->setText(u" lindenstraße 8, stuttgart "_s);  // the month's other site
    press(rename, u"Speichern"_s);
    EXPECT_TRUE(snackShows(u"In diesem Monat gibt es schon eine Baustelle „lindenstraße 8, stuttgart“."_s));
    EXPECT_EQ(screen->title(), u"Rruga Agim Ramadani 15, Prishtinë"_s);
    EXPECT_EQ(router->current().name, u"site"_s) << "the page stays";
}

TEST_F(SiteLogScreenTest, FailedRenameAndSiteDeleteKeepThePageAndSaySo) {
    // Only writes to sites fail; the title still loads, because reads are passed on to the normal
    // store.
    sitesStore = std::make_shared<FailingSites>(sites);
    auto* screen = open(UserRole::admin, 1280);
    triggerMenu(screen, u"Baustelle umbenennen"_s);
    auto* rename = qobject_cast<RenameSiteDialog*>(dialog());
    ASSERT_TRUE(rename);
    rename->field()->setText(u"Neu"_s);
    press(rename, u"Speichern"_s);
    EXPECT_TRUE(snackShows(u"Etwas ist schiefgelaufen"_s));
    EXPECT_EQ(screen->title(), u"Rruga Agim Ramadani 15, Prishtinë"_s);
    // The failed delete shows the same text as the failed rename. Were the first bar left
    // standing, the check after the delete would pass on it alone.
    ui::hideSnackBars(window.get());

    triggerMenu(screen, u"Baustelle löschen"_s);
    auto* ask = dialog();
    ASSERT_TRUE(ask);
    EXPECT_TRUE(dialogTexts(ask).contains(u"Diese Baustelle und alle ihre Zeilen löschen?"_s));
    press(ask, u"Löschen"_s);
    EXPECT_TRUE(snackShows(u"Etwas ist schiefgelaufen"_s));
    // Leaving the page comes only after a delete that worked, so a failed one must not change the
    // route.
    EXPECT_EQ(router->current().name, u"site"_s) << "the page stays";
}

TEST_F(SiteLogScreenTest, DeletingTheSiteGoesToTheMonthOverview) {
    auto* screen = open();
    triggerMenu(screen, u"Baustelle löschen"_s);
    auto* ask = dialog();
    ASSERT_TRUE(ask);
    press(ask, u"Löschen"_s);
    ASSERT_TRUE(testing_support::waitUntil([&] { return location() == u"/plan"_s; }));
    // The screen still exists after the route has changed, so it can show that the rows went with
    // the site. The wait is separate, as both need not happen at the same moment.
    EXPECT_TRUE(testing_support::waitUntil([&] { return screen->shownEntries().isEmpty(); }))
        << "the site's rows are gone too";
}

TEST_F(SiteLogScreenTest, ANewCustomColumnShowsInTheTableAndOnTheCards) {
    auto* screen = open();
    auto* header = screen->table()->header();
    ASSERT_TRUE(header->addButton());
    EXPECT_EQ(header->addButton()->text(), u"Spalte"_s);
    // The content is at least 1150 wide without custom columns and fills the table where that is
    // wider.
    EXPECT_EQ(screen->table()->contentWidth(), std::max(screen->table()->width(), 1150));
    header->addButton()->click();
    auto* columnDialog = window->findChild<ColumnDialog*>();
    // The dialog may not be there at the first look above, so it is looked up again until it is
    // found.
    ASSERT_TRUE(testing_support::waitUntil([&] { return (columnDialog = window->findChild<ColumnDialog*>()); }));
    columnDialog->labelField()->setText(u"  Wetter "_s);
    columnDialog->saveButton()->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return header->titles().size() == 6; }));
    // The label is trimmed when it is saved. The header shows it in capitals, while the tooltip
    // below keeps it as typed.
    EXPECT_EQ(header->titles().last(), u"WETTER"_s);
    // One custom column adds 150 to the least width: 1150 + 150 = 1300.
    EXPECT_EQ(screen->table()->contentWidth(), std::max(screen->table()->width(), 1300));
    ASSERT_EQ(header->columnButtons().size(), 1);
    EXPECT_EQ(header->columnButtons()[0]->toolTip(), u"Wetter"_s);
    // A row without a value under the column shows a dash in its cell, not an empty one.
    EXPECT_EQ(screen->table()->rows()->rows()[0].custom, (QStringList{u"—"_s}));

    // A value under the new column shows in its cell and as a pill on the card.
    const QString columnId = container->read(customColumnsStreamProvider).valueOr({}).value(0).id;
    WorkEntry changed = screen->shownEntries().first();
    changed.customValues.insert(columnId, u"sonnig"_s);
    addRow(changed);
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return screen->table()->rows()->rows()[0].custom == QStringList{u"sonnig"_s}; }));
    EXPECT_EQ(screen->table()->rows()->laidOutLastTime(), 1);
    // Chooses the cards by hand, as a window of this width shows the table by itself.
    screen->setViewChoice(false);
    testing_support::drainEvents();
    ASSERT_TRUE(screen->cards() && screen->cards()->isVisible());
    EXPECT_EQ(screen->cards()->cards().first()->customPills(), (QStringList{u"Wetter: sonnig"_s}));
}

TEST_F(SiteLogScreenTest, WorkersSeeNeitherTheSiteMenuNorTheColumnControls) {
    // Saved before the screen opens, into the same repository that open() gives to the container.
    auto created = columns->save(CustomColumn{.id = u"c1"_s, .label = u"Wetter"_s});
    testing_support::await(std::move(created));
    auto* screen = open(UserRole::worker);
    EXPECT_FALSE(screen->menuButton()->isVisible());
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->table()->header()->titles().size() == 6; }));
    // A worker gets neither the button that adds a column nor the ones on the columns, yet the
    // title and so the column itself are there to read.
    EXPECT_FALSE(screen->table()->header()->addButton());
    EXPECT_TRUE(screen->table()->header()->columnButtons().isEmpty());
    EXPECT_EQ(screen->table()->header()->titles().last(), u"WETTER"_s);
}

TEST_F(SiteLogScreenTest, AnEmptySiteOffersANewRowButNoFilterPreviewOrPrint) {
    testing_support::await(sites->save(Site{.id = u"empty"_s, .name = u"Leer"_s, .year = today.year(),
                                            .month = today.month()}));
    auto* screen = open(UserRole::foreman, 1280, {}, u"empty"_s);
    ASSERT_TRUE(screen->emptyState()->isVisible());
    EXPECT_EQ(screen->emptyState()->message(), u"Noch keine Zeilen. Klicke auf „Neue Zeile“."_s);
    EXPECT_EQ(screen->emptyState()->title(), u"Neue Zeile"_s);
    // Without rows there is nothing to search, so the bar is hidden and not just empty.
    EXPECT_FALSE(screen->filterBar()->isVisible());
    EXPECT_FALSE(screen->previewButton()->isEnabled());
    EXPECT_FALSE(screen->printButton()->isEnabled());
    EXPECT_EQ(screen->countText(), u"0 Einträge"_s);
    screen->emptyState()->action()->click();
    // The route carries the id of the site that is shown, not that of the demo site.
    EXPECT_EQ(location(), u"/plan/site/empty/row"_s);

    // On a compact window a manager can still preview the empty log.
    window.reset();
    screen = open(UserRole::foreman, 600, {}, u"empty"_s);
    // At this width the menu also takes in what the wide toolbar and the table header offer: the
    // view, preview, print and the new column.
    EXPECT_EQ(menuTexts(screen), (QStringList{u"Als Tabelle anzeigen"_s, u"Vorschau"_s, u"Drucken"_s, u"-"_s,
                                              u"Baustelle umbenennen"_s, u"Neue Spalte"_s, u"Baustelle löschen"_s}));
    // The button is off while the site has no rows; the menu item used below opens the preview all
    // the same.
    EXPECT_FALSE(screen->compactPreviewButton()->isEnabled());
    // The company's profile has to be loaded before the preview is asked for.
    ASSERT_TRUE(testing_support::waitUntil([&] { return container->read(companyStreamProvider).hasValue(); }));
    triggerMenu(screen, u"Vorschau"_s);
    SiteReportPreviewPage* page = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] { return (page = window->findChild<SiteReportPreviewPage*>()); }));
    EXPECT_EQ(page->title(), u"Leer · Vorschau"_s);
    page->close();
}

TEST_F(SiteLogScreenTest, AnUnknownSiteShowsThePlaceholderTitleAndNoMenu) {
    auto* screen = open(UserRole::admin, 1280, {}, u"nope"_s);
    EXPECT_EQ(screen->title(), u"Baustelle"_s);
    EXPECT_FALSE(screen->menuButton()->isVisible());
    // Called directly; without a site no job may reach the print dialog.
    screen->print();
    testing_support::drainEvents();
    EXPECT_TRUE(printer->jobNames.isEmpty());
}

TEST_F(SiteLogScreenTest, PrintSendsTheWholeLogToThePrintDialog) {
    auto* screen = open();
    ASSERT_TRUE(testing_support::waitUntil([&] { return container->read(companyStreamProvider).hasValue(); }));
    // No row of the demo site contains this word, so the list on the screen is empty while the job
    // is still sent.
    screen->filterBar()->searchField()->setText(u"nichts"_s);
    testing_support::drainEvents();
    screen->printButton()->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !printer->jobNames.isEmpty(); }));
    // Without a character that has to be replaced, the job is called by the site's name with .pdf
    // added.
    EXPECT_EQ(printer->jobNames.first(), u"Rruga Agim Ramadani 15, Prishtinë.pdf"_s);
}

TEST_F(SiteLogScreenTest, ThePrintJobIsNamedAsTheSitesFileWouldBe) {
    // A site's name is typed text, and the job's name may become a file's name.
    testing_support::await(sites->save(Site{.id = u"odd"_s, .name = u"../Hof 3/4: Keller\u202Efdp.exe"_s,
                                            .year = today.year(), .month = today.month()}));
    // Built by hand, because row() would put it under the demo site; inside this test the variable
    // also hides that function.
    WorkEntry row;
    row.id = u"odd-row"_s;
    row.siteId = u"odd"_s;
    row.date = today;
    row.shifts = {WorkerShift{.id = u"w"_s, .workerName = u"Ana"_s, .startMinutes = 420, .endMinutes = 960}};
    addRow(row);
    auto* screen = open(UserRole::foreman, 1280, {}, u"odd"_s);
    ASSERT_TRUE(testing_support::waitUntil([&] { return container->read(companyStreamProvider).hasValue(); }));
    screen->printButton()->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !printer->jobNames.isEmpty(); }));
    // The leading dots go, slashes and the colon become underscores, and the invisible character
    // that reverses the reading direction is dropped. So "../Hof 3/4:" turns into "_Hof 3_4_", and
    // .pdf is added after the .exe that belongs to the name.
    EXPECT_EQ(printer->jobNames.first(), u"_Hof 3_4_ Kellerfdp.exe.pdf"_s);
}

TEST_F(SiteLogScreenTest, A800WideWindowStartsWithCardsAndPlacesTheTableIn900) {
    auto* screen = open(UserRole::foreman, 800);
    EXPECT_FALSE(screen->asTable());
    EXPECT_TRUE(screen->viewSwitch()->isVisible()) << "the wide toolbar";
    EXPECT_EQ(screen->viewSwitch()->selected(), 0);
    screen->viewSwitch()->segment(1)->click();
    testing_support::drainEvents();
    EXPECT_TRUE(screen->asTable());
    ASSERT_TRUE(screen->table() && screen->tableArea()->isVisible());
    // Two widths are at work: the area gives the table 900 in a window of 800, and the table lays
    // out its content in 1150, the least width without custom columns.
    EXPECT_EQ(screen->tableArea()->widget()->width(), 900);
    EXPECT_EQ(screen->table()->contentWidth(), 1150);
    // The choice holds whatever the width becomes.
    window->resize(1280, 860);
    testing_support::drainEvents();
    EXPECT_TRUE(screen->asTable());
    // At 600 the screen would start with cards, so this width shows that the choice made by hand
    // wins over the automatic one; 1280 would show the table anyway.
    window->resize(600, 860);
    testing_support::drainEvents();
    EXPECT_TRUE(screen->asTable());
}

TEST_F(SiteLogScreenTest, AChangedRowIsLaidOutAloneAndTheRestKept) {
    // Twenty rows spread over nine days, so several share a date; with the demo row there are 21.
    for (int i = 0; i < 20; ++i)
        addRow(row(u"x%1"_s.arg(i), today.addDays(-(i % 9)), {shift(u"xs%1"_s.arg(i), u"P %1"_s.arg(i), 420, 900)}));
    auto* screen = open();
    auto* rows = screen->table()->rows();
    ASSERT_EQ(rows->rows().size(), 21);
    // A row with others before and after it, so that rows on both sides have to be kept.
    WorkEntry changed = screen->shownEntries()[5];
    changed.description = u"geändert"_s;
    addRow(changed);
    ASSERT_TRUE(testing_support::waitUntil([&] {
        for (const auto& r : rows->rows())
            if (r.description == u"geändert"_s) return true;
        return false;
    }));
    // Counts the rows laid out in the last update. Laying out all of them again would give 21.
    EXPECT_EQ(rows->laidOutLastTime(), 1);
    // Row tops follow each other without gaps.
    int y = 0;
    for (const auto& r : rows->rows()) {
        // A row with a new height must also move the rows below it, though these are not laid out
        // again; each top is the sum of the heights above.
        EXPECT_EQ(r.y, y);
        y += r.height;
    }
    // The widget ends with its last row, so no space is left below it.
    EXPECT_EQ(rows->height(), y);
}

TEST_F(SiteLogScreenTest, TableCellsOfEmptyNamesValuesAndManyPhotos) {
    testing_support::await(columns->save(CustomColumn{.id = u"c1"_s, .label = u"Wetter"_s}));
    // The table is shown without the screen, so the container is built here and not by open(). It
    // gets the test's own columns repository.
    makeContainer(userWithRole(UserRole::worker),
                  {customColumnsRepositoryProvider.overrideWithValue(
                      std::static_pointer_cast<CustomColumnsRepository>(columns))});
    auto* table = show(new SiteLogTable(*container, {}), 1280);
    WorkEntry bare = row(u"bare"_s, today, {});
    bare.customValues = {{u"c1"_s, u"   "_s}};
    // The three shifts try a blank name, a name with a leading space and a break longer than the
    // shift.
    WorkEntry busy = row(u"busy"_s, today, {shift(u"s"_s, u"   "_s, 1320, 360, 30), shift(u"t"_s, u" jan"_s, 480, 480, 60),
                                            shift(u"u"_s, u"Ola"_s, 480, 500, 90)});
    // The bytes need not be a picture: the photos are counted and get their places all the same.
    for (int i = 0; i < 5; ++i) busy.photos << Attachment{.id = u"p%1"_s.arg(i), .bytes = QByteArray("not a picture")};
    // The table is to have its custom column before the rows are set, so that their cells are made
    // with it.
    ASSERT_TRUE(testing_support::waitUntil([&] { return table->header()->titles().size() == 6; }));
    table->setEntries({bare, busy});
    testing_support::drainEvents();
    const auto& rows = table->rows()->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].shifts.isEmpty());
    EXPECT_EQ(rows[0].total, formatHoursMinutes(0, AppL10nDe()));
    // A value of spaces only counts as none and gives the dash.
    EXPECT_EQ(rows[0].custom, (QStringList{u"—"_s}));
    EXPECT_FALSE(rows[0].strip);
    // 22:00-06:00 less 30, a full day less 60, a break longer than the shift.
    EXPECT_EQ(rows[1].total, formatHoursMinutes(450 + 1380, AppL10nDe()));
    // A name without a letter gets a question mark; " jan" is trimmed first and its letter made a
    // capital.
    EXPECT_EQ(rows[1].shifts[0].initial, u"?"_s);
    EXPECT_EQ(rows[1].shifts[1].initial, u"J"_s);
    ASSERT_TRUE(rows[1].strip);
    // At most three of the five photos get a thumbnail here, and the rest are given as a number, 5
    // - 3 = 2.
    EXPECT_EQ(rows[1].strip->thumbnailCount(), 3);
    EXPECT_EQ(rows[1].strip->moreText(), u"+2"_s);
    EXPECT_TRUE(rows[1].strip->isVisible());
}

TEST_F(SiteLogScreenTest, TheRowSheetShowsAFailingProfileWithARetry) {
    async::StreamController<Company> company;
    // The profile's stream brings this error and no company, so the sheet has nothing to make its
    // preview from.
    company.addError(std::make_exception_ptr(std::runtime_error("profile down")));
    makeContainer(userWithRole(UserRole::worker),
                  {companyStreamProvider.overrideWith([&company](state::Ref&) { return company.stream(); })});
    // An empty widget is enough, since the sheet only needs a window to open in.
    show(new QWidget, 1280);
    // The task is kept, because it ends only when the sheet is closed.
    auto shown = showEntryDetails(*container, window.get(), row(u"r"_s, today, {}), {}, demoSite);
    EntrySheetPage* page = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] { return (page = window->findChild<EntrySheetPage*>()); }));
    ASSERT_TRUE(testing_support::waitUntil([&] { return page->errorView() && page->errorView()->isVisible(); }));
    EXPECT_FALSE(page->preview());
    // Closing has to come before the await, which would otherwise wait for a sheet that stays
    // open.
    page->close();
    testing_support::await(std::move(shown));
}

TEST(SiteLogTableColumns, WidthsFollowTheCustomColumns) {
    // Each custom column adds 150 to the fixed 1150, so three give 1150 + 450 = 1600.
    EXPECT_EQ(TableColumns::minimumWidth(0), 1150);
    EXPECT_EQ(TableColumns::minimumWidth(3), 1600);
    // Two custom columns need 1150 + 300 = 1450, which leaves 50 of the 1500 to hand out.
    TableColumns columns{.customCount = 2, .width = 1500};
    EXPECT_EQ(columns.x(0), 24);
    // The five fixed columns take 960 after the left margin of 24, so the first custom column,
    // index 5, starts at 984.
    EXPECT_EQ(columns.x(5), 24 + 960);
    EXPECT_EQ(columns.widthOf(6), 150);
    // The spare width goes to the column of the buttons, 150 + 50 = 200, while custom columns keep
    // their 150.
    EXPECT_EQ(columns.widthOf(columns.actionsColumn()), 150 + 1500 - 1450);
}

}  // namespace
}  // namespace site_log_screen_test
