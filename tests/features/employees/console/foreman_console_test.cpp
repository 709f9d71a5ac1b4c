/*
 * Drives the foreman console as a user would, with key presses and mouse clicks, and checks what
 * its widgets show and which page the router reaches. Each test signs in before it shows the
 * console; most also put sites, rows and workers into the fixture's stores, and the console picks
 * them up through the shared container. Changes arrive through the event loop, so tests wait for a
 * condition or drain events before they read cards and texts. The expected texts are German until
 * a test switches the language.
 */
#include "console_fixture.h"

#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/filter_bar.h"
#include "core/widgets/stat_strip.h"
#include "features/employees/presentation/crew_card.h"
#include "features/employees/presentation/foreman_console.h"
#include "features/employees/presentation/member_row.h"
#include "features/employees/presentation/team_panel.h"
#include "features/home/presentation/getting_started_card.h"
#include "support/manual_clock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace console_testing;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

// seedMonth and open belong together: open waits for exactly the three cards and the one approval
// that seedMonth leads to, so a test without that data calls show itself.
class ForemanConsoleTest : public ConsoleTest {
protected:
    // Three sites this month (and one of last month) with rows of Ana, Mira
    // and Noa; Mira waits for approval, Bo is blocked.
    void seedMonth() {
        // The data hangs on the real current date because these tests leave the clock alone, so
        // every date is derived from the first of this month.
        const QDate today = QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        sites.insert(site(u"s1"_s, u"Altbau Süd"_s, first));
        sites.insert(site(u"s2"_s, u"Bad Meyer"_s, first));
        sites.insert(site(u"s3"_s, u"Carport"_s, first));
        // Shares its name with s1 but lies a month back. If the month were ignored, a fourth card
        // would appear, and its row r4 would raise the hours from 16 to 20 and the entries from 3
        // to 4.
        sites.insert(site(u"old"_s, u"Altbau Süd"_s, first.addMonths(-1)));
        // Each name becomes a shift of its own, so r1 holds two shifts in one row. That keeps the
        // two totals apart: four shifts make 16 hours, but only three rows are counted as entries.
        entries.insert(row(u"r1"_s, u"s1"_s, first, {u"Ana"_s, u"Mira"_s}));
        entries.insert(row(u"r2"_s, u"s2"_s, first, {u"Ana"_s}));
        entries.insert(row(u"r3"_s, u"s2"_s, first, {u"Noa"_s}));
        entries.insert(row(u"r4"_s, u"old"_s, first.addMonths(-1), {u"Ana"_s}));
        // Kept because the tests find her rows by account id, not by name.
        mira = addWorker(u"Mira Lang"_s, u"mira@lang.de"_s, MembershipStatus::pending);
        addWorker(u"Bo Berg"_s, u"bo@berg.de"_s, MembershipStatus::blocked);
    }

    ForemanConsole* open(int width = 1280) {
        auto* console = show(new ForemanConsole(*container), width);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. After a timeout the test therefore goes on with whatever the console shows.
        EXPECT_TRUE(waitUntil([&] { return console->crewCards().size() == 3 && console->approvalRows().size() == 1; }));
        return console;
    }

    static QStringList crewNames(const ForemanConsole* console) {
        QStringList out;
        for (const CrewCard* card : console->crewCards()) out << card->siteName();
        return out;
    }

    // Replaces the whole search text by real key events, so the field's own editing signals fire
    // as they do for a user.
    void type(ForemanConsole* console, const QString& text) {
        QLineEdit* field = console->filterBar()->searchField();
        field->setFocus();
        field->selectAll();
        // An empty text would send no key at all and leave the old one standing, so Backspace
        // removes the selection instead.
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
        else QTest::keyClicks(field, text);
        drainEvents();
    }

    // An empty name picks entry 0, the one that stands for no person; other names must match an
    // entry's text exactly.
    void choosePerson(ForemanConsole* console, const QString& name) {
        QComboBox* box = console->filterBar()->personSelector();
        const int index = name.isEmpty() ? 0 : box->findText(name);
        // findText answers -1 for an unknown name. The assertion then leaves this helper only; the
        // calling test runs on.
        ASSERT_GE(index, 0) << name.toStdString();
        box->setCurrentIndex(index);
        // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so
        // the signal is sent by hand for listeners that rely on it.
        Q_EMIT box->activated(index);
        drainEvents();
    }

    AppUser mira;
};

}  // namespace

TEST_F(ForemanConsoleTest, ShowsTheMonthTheApprovalsTheCrewsAndTheTeam) {
    signInForeman();
    seedMonth();
    auto* console = open();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(console->greeting(), u"Guten Tag, Jorin"_s);
    EXPECT_EQ(console->monthLabel(), monthYearLabelFor(u"de"_s, today.year(), today.month()));

    const auto& tiles = console->stats()->tiles();
    // Has to be fatal, because the checks below index the tiles up to 4.
    ASSERT_EQ(tiles.size(), 5);
    QStringList labels, values;
    for (const StatTile& t : tiles) {
        labels << t.label;
        values << t.value;
    }
    EXPECT_EQ(labels, (QStringList{u"Stunden"_s, u"Einträge"_s, u"Baustellen"_s, u"Mein Team"_s, u"Zugang anfragen"_s}));
    // Four hours per shift: four shifts this month; three workers of the firm, one pending.
    EXPECT_EQ(values, (QStringList{u"16 Std."_s, u"3"_s, u"3"_s, u"3"_s, u"1"_s}));
    EXPECT_EQ(tiles[0].tone, ui::ColorRole::tertiary);
    EXPECT_EQ(tiles[4].tone, ui::ColorRole::secondary);

    // Approvals: Mira alone, with her approve button.
    EXPECT_TRUE(console->approvals()->isVisibleTo(console));
    EXPECT_EQ(console->approvalsHeading(), u"1 Freigabe offen"_s);
    EXPECT_EQ(console->approvalRows()[0]->user().id, mira.id);
    EXPECT_EQ(console->approvalRows()[0]->actionButton()->text(), u"Freigeben"_s);

    // Crews: latest first, then by name; the site without rows last.
    EXPECT_EQ(crewNames(console), (QStringList{u"Altbau Süd"_s, u"Bad Meyer"_s, u"Carport"_s}));
    EXPECT_EQ(console->crewCards()[1]->workersLine(), u"Ana · Noa"_s);
    // Only the first three pills are compared. Bad Meyer has r2 and r3 with one shift each: 2
    // times 4 hours, two different people, two rows.
    EXPECT_EQ(console->crewCards()[1]->pillLabels().mid(0, 3),
              (QStringList{u"8 Std."_s, u"2 Personen"_s, u"2 Einträge"_s}));
    EXPECT_EQ(console->crewCards()[2]->workersLine(), u"—"_s);
    EXPECT_FALSE(console->filterBar()->isHidden());
    EXPECT_TRUE(console->emptyMonthCard()->isHidden());

    // The whole team, pending and blocked members included, by full name.
    QStringList team;
    // Name and status are joined so that one comparison covers both and the order. An active
    // member such as Telo has no status text, so that entry ends with the bar.
    for (const MemberRow* r : console->teamPanel()->rows()) team << r->nameText() + u"|"_s + r->statusText();
    EXPECT_EQ(team, (QStringList{u"Bo Berg|Zugang gesperrt"_s, u"Mira Lang|Wartet"_s, u"Telo Quarnet|"_s}));
    EXPECT_EQ(console->teamPanel()->pendingText(), u"1 Freigabe offen"_s);
}

// The approval row and the team panel row are separate widgets for the same member; the click goes
// to the first, and the second must follow.
TEST_F(ForemanConsoleTest, ApprovingAMemberEndsTheApprovalsSection) {
    signInForeman();
    seedMonth();
    auto* console = open();
    MemberRow* panelRow = nullptr;
    for (MemberRow* r : console->teamPanel()->rows())
        if (r->user().id == mira.id) panelRow = r;
    // The row is looked up before the click, so that the same pointer can be searched for
    // afterwards.
    ASSERT_NE(panelRow, nullptr);
    QTest::mouseClick(console->approvalRows()[0]->actionButton(), Qt::LeftButton);
    // The approval is carried out asynchronously; the section hides once no pending member is
    // left, and the later checks build on that.
    ASSERT_TRUE(waitUntil([&] { return console->approvals()->isHidden(); }));
    EXPECT_TRUE(console->approvalRows().isEmpty());
    // The team panel keeps the same row and shows the new status.
    EXPECT_TRUE(console->teamPanel()->rows().contains(panelRow));
    EXPECT_EQ(panelRow->statusText(), QString());
    EXPECT_EQ(panelRow->actionButton()->text(), u"Sperren"_s);
    EXPECT_EQ(console->stats()->tiles()[4].value, u"0"_s);
    // The tile loses its colour role at zero; with one pending member it was secondary.
    EXPECT_FALSE(console->stats()->tiles()[4].tone.has_value());
    EXPECT_TRUE(console->teamPanel()->pendingText().isEmpty());
}

// The steps build on each other: text and person stay set until something replaces or clears them,
// so their order matters.
TEST_F(ForemanConsoleTest, SearchAndPersonFilterTheCrews) {
    signInForeman();
    seedMonth();
    auto* console = open();

    // Part of a site's name in other letters: that site alone, "1 von 3".
    type(console, u"altBAU"_s);
    EXPECT_EQ(crewNames(console), QStringList{u"Altbau Süd"_s});
    EXPECT_FALSE(console->matchPill()->isHidden());
    EXPECT_EQ(console->matchPill()->label(), u"1 von 3"_s);
    EXPECT_TRUE(console->filterBar()->searchField()->hasFocus()) << "typing keeps the focus in the field";
    EXPECT_EQ(console->filterBar()->searchField()->text(), u"altBAU"_s);
    // The sites tile counts every site of the month.
    EXPECT_EQ(console->stats()->tiles()[2].value, u"3"_s);

    // A worker's name: every site that worker is listed on.
    type(console, u"ana"_s);
    // None of the three site names contains "ana", so both hits come from the workers in r1 and
    // r2.
    EXPECT_EQ(crewNames(console), (QStringList{u"Altbau Süd"_s, u"Bad Meyer"_s}));
    EXPECT_EQ(console->matchPill()->label(), u"2 von 3"_s);

    // Blanks only do not filter.
    type(console, u"   "_s);
    EXPECT_EQ(crewNames(console).size(), 3);
    EXPECT_TRUE(console->matchPill()->isHidden());
    EXPECT_EQ(console->filterBar()->clearButton()->isHidden(), true);

    // The people to choose from: every worker of the month once, in order.
    QStringList people;
    // Starts at 1 because entry 0 is the choice without a person. Ana stands in two rows of the
    // month but may appear once.
    for (int i = 1; i < console->filterBar()->personSelector()->count(); ++i)
        people << console->filterBar()->personSelector()->itemText(i);
    EXPECT_EQ(people, (QStringList{u"Ana"_s, u"Mira"_s, u"Noa"_s}));
    // The search field still holds only blanks here, so the person alone narrows the list.
    choosePerson(console, u"Noa"_s);
    EXPECT_EQ(crewNames(console), QStringList{u"Bad Meyer"_s});
    EXPECT_EQ(console->matchPill()->label(), u"1 von 3"_s);

    // Nothing matches both: the card that offers to clear the filters.
    type(console, u"carport"_s);
    // Noa is still chosen and works only at Bad Meyer, while the text fits only Carport, so the
    // two conditions together leave nothing.
    EXPECT_TRUE(console->crewCards().isEmpty());
    EXPECT_FALSE(console->noMatchCard()->isHidden());
    EXPECT_EQ(console->matchPill()->label(), u"0 von 3"_s);
    QTest::mouseClick(console->clearFiltersButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(crewNames(console).size(), 3);
    EXPECT_TRUE(console->noMatchCard()->isHidden());
    EXPECT_TRUE(console->filterBar()->searchField()->text().isEmpty());
    EXPECT_EQ(console->filterBar()->personSelector()->currentIndex(), 0);
    EXPECT_TRUE(console->matchPill()->isHidden());

    // The bar's own clear action does the same.
    type(console, u"bad"_s);
    ASSERT_FALSE(console->filterBar()->clearButton()->isHidden());
    QTest::mouseClick(console->filterBar()->clearButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(crewNames(console).size(), 3);
    EXPECT_TRUE(console->filterBar()->searchField()->text().isEmpty());
}

// Nothing is seeded, so open would wait in vain for its three cards; show and drainEvents take its
// place.
TEST_F(ForemanConsoleTest, AnEmptyMonthOffersANewSite) {
    signInForeman();
    auto* console = show(new ForemanConsole(*container));
    drainEvents();
    EXPECT_TRUE(console->filterBar()->isHidden());
    EXPECT_FALSE(console->emptyMonthCard()->isHidden());
    EXPECT_TRUE(console->approvals()->isHidden());
    EXPECT_EQ(console->stats()->tiles()[0].value, u"0 Std."_s);
    QTest::mouseClick(console->emptyMonthButton(), Qt::LeftButton);
    EXPECT_EQ(location(), u"/plan/row"_s);
}

TEST_F(ForemanConsoleTest, ActionsAndTilesLeadToTheirPages) {
    signInForeman();
    seedMonth();
    auto* console = open();
    // The location is reset before each click. Several tiles lead to the same page, so without
    // this a tile that does nothing would pass on the click before it.
    router->go(u"/"_s);
    QTest::mouseClick(console->newSiteButton(), Qt::LeftButton);
    EXPECT_EQ(location(), u"/plan/row"_s);
    const struct {
        int tile;
        QString location;
    } cases[] = {{0, u"/plan"_s}, {1, u"/plan"_s}, {2, u"/plan"_s}, {3, u"/employees"_s}, {4, u"/employees"_s}};
    for (const auto& c : cases) {
        router->go(u"/"_s);
        QTest::mouseClick(console->stats()->tileCard(c.tile), Qt::LeftButton);
        EXPECT_EQ(location(), c.location) << c.tile;
    }
    router->go(u"/"_s);
    // The first card is Altbau Süd by the sort order, hence the id s1 in the path.
    QTest::mouseClick(console->crewCards()[0], Qt::LeftButton);
    EXPECT_EQ(location(), u"/plan/site/s1"_s);
}

TEST_F(ForemanConsoleTest, TheGettingStartedCardShowsForTheOwnerOnly) {
    signInForeman();
    auto* console = show(new ForemanConsole(*container));
    drainEvents();
    ASSERT_NE(console->gettingStarted(), nullptr);
    EXPECT_TRUE(console->gettingStarted()->isVisibleTo(console));

    // Lea gets the foreman role, yet the card goes away for her, so the role alone does not bring
    // it.
    const AppUser other = testing_support::await(
        auth->createAccount(u"lea@bau.de"_s, u"Lea Maria Stein"_s, u"secret1"_s, UserRole::foreman));
    testing_support::await(auth->signIn(other.email, u"secret1"_s));
    // The same console stays open through the change of account. The new greeting, built from the
    // first word of the full name, shows that it has caught up.
    ASSERT_TRUE(waitUntil([&] { return console->greeting() == u"Guten Tag, Lea"_s; }));
    // The card must be gone altogether, not just hidden.
    EXPECT_EQ(console->gettingStarted(), nullptr);
}

TEST_F(ForemanConsoleTest, ANewMonthShowsAtTheNextUpdate) {
    // Ten minutes before the month ends. The test keeps the pointer to the manual type because it
    // needs setNow later, while the provider is given the clock as its base type.
    auto clock = std::make_shared<testing_support::ManualClock>(QDateTime(QDate(2026, 5, 31), QTime(23, 50)));
    makeContainer({clockProvider.overrideWithValue(std::static_pointer_cast<async::Clock>(clock))});
    signInForeman();
    sites.insert(site(u"may"_s, u"Mai-Baustelle"_s, QDate(2026, 5, 1)));
    sites.insert(site(u"june"_s, u"Juni-Baustelle"_s, QDate(2026, 6, 1)));
    auto* console = show(new ForemanConsole(*container));
    ASSERT_TRUE(waitUntil([&] { return console->crewCards().size() == 1; }));
    EXPECT_EQ(console->monthLabel(), monthYearLabelFor(u"de"_s, 2026, 5));
    EXPECT_EQ(console->crewCards()[0]->siteName(), u"Mai-Baustelle"_s);

    // The clock moves first and the row follows, because the insert is the update at which the
    // console is expected to notice the new date.
    clock->setNow(QDateTime(QDate(2026, 6, 1), QTime(0, 10)));
    entries.insert(row(u"r1"_s, u"june"_s, QDate(2026, 6, 1), {u"Ana"_s}));
    ASSERT_TRUE(waitUntil([&] { return console->monthLabel() == monthYearLabelFor(u"de"_s, 2026, 6); }));
    // The number of cards is 1 before and after the change, so the site's name has to be part of
    // the condition.
    ASSERT_TRUE(waitUntil([&] {
        return console->crewCards().size() == 1 && console->crewCards()[0]->siteName() == u"Juni-Baustelle"_s;
    }));
    EXPECT_EQ(console->stats()->tiles()[1].value, u"1"_s);
}

TEST_F(ForemanConsoleTest, FollowsTheLanguage) {
    signInForeman();
    seedMonth();
    auto* console = open();
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(console->greeting(), u"Përshëndetje, Jorin"_s);
    EXPECT_EQ(console->approvalsHeading(), u"1 aprovim në pritje"_s);
    EXPECT_EQ(console->stats()->tiles()[0].label, u"Orët"_s);
    // The text is typed once and the filter outlives the next language change, so the pill still
    // counts one of three, now in English.
    type(console, u"bad"_s);
    EXPECT_EQ(console->matchPill()->label(), u"1 nga 3"_s);
    setLanguage(QLocale::English);
    EXPECT_EQ(console->matchPill()->label(), u"1 of 3"_s);
    // With the filter on, the first card is Bad Meyer, where Ana and Noa make two people.
    EXPECT_EQ(console->crewCards()[0]->pillLabels()[1], u"2 people"_s);
}
