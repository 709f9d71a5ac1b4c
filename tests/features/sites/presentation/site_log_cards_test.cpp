/*
 * Drives the list of row cards of a site log on its own, without the screen around it. Rows go in
 * through setEntries() and custom columns through a stream controller that the fixture holds, so a
 * test decides when each of them arrives. What the cards show is read back through their
 * accessors, and the actions they call are collected as text in calls. Two plain tests check the
 * helpers that make the shift line and pick the custom values.
 */
#include "site_screen_fixture.h"

#include "core/utils/date_format.h"
#include "features/columns/data/providers.h"
#include "features/entries/presentation/photo_grid.h"
#include "features/sites/presentation/site_log_cards.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

using namespace site_screens;
using site_log_detail::EntryCard;

namespace {

class SiteLogCardsTest : public SiteScreenTest {
protected:
    void SetUp() override {
        SiteScreenTest::SetUp();
        // The provider hands out the fixture's own stream in place of stored columns. The tests
        // open the list first and add columns afterwards, so a listener is there when they arrive.
        makeContainer(userWithRole(UserRole::worker),
                      {customColumnsStreamProvider.overrideWith([this](state::Ref&) { return columns.stream(); })});
    }

    // Each action notes its verb and the row's id, so one comparison of calls checks which actions
    // ran, for which row and in what order.
    SiteLogCards* open() {
        actions = {.edit = [this](const WorkEntry& e) { calls << u"edit "_s + e.id; },
                   .duplicate = [this](const WorkEntry& e) { calls << u"duplicate "_s + e.id; },
                   .remove = [this](const WorkEntry& e) { calls << u"delete "_s + e.id; },
                   .open = [this](const WorkEntry& e) { calls << u"open "_s + e.id; }};
        return show(new SiteLogCards(*container, actions), 700);
    }

    async::StreamController<QList<CustomColumn>> columns{async::StreamOptions{.broadcast = true}};
    SiteLogActions actions;
    QStringList calls;
};

// A row of edge cases: a shift over midnight, one that starts and ends at the same minute, a note
// of spaces only, markup in the description, and custom values that are padded, blank or without a
// column.
WorkEntry sample() {
    WorkEntry e{.id = u"e1"_s, .siteId = u"s"_s, .date = QDate(2025, 3, 4)};
    e.shifts = {
        WorkerShift{.id = u"a"_s, .workerName = u"Ana Berg"_s, .startMinutes = 1320, .endMinutes = 360,
                    .breakMinutes = 30, .note = u"  Nachtschicht "_s},
        WorkerShift{.id = u"b"_s, .workerName = u"Tom"_s, .startMinutes = 480, .endMinutes = 480, .breakMinutes = 60,
                    .note = u"   "_s},
    };
    e.description = u"<b>Estrich</b> eingebracht"_s;
    e.customValues = {{u"c1"_s, u" 12 "_s}, {u"c2"_s, u"  "_s}, {u"gone"_s, u"alt"_s}};
    return e;
}

TEST(ShiftLine, TimesBreakAndWorkedTimeInEachLanguage) {
    const WorkerShift night{.id = u"n"_s, .workerName = u"Ana"_s, .startMinutes = 1320, .endMinutes = 360,
                            .breakMinutes = 30};
    // The flag adds the worked time at the end. 1320 to 360 passes midnight: 120 minutes before it
    // and 360 after make 480, less 30 is 450, or 7h 30min.
    EXPECT_EQ(shiftLine(AppL10nDe(), night, false), u"22:00–06:00  ·  Pause 30 Min."_s);
    EXPECT_EQ(shiftLine(AppL10nEn(), night, true), u"22:00–06:00  ·  Break 30min  ·  7h 30min"_s);
    EXPECT_EQ(shiftLine(AppL10nSq(), night, false), u"22:00–06:00  ·  Pushimi 30 min"_s);
}

TEST(VisibleCustomValues, OnlyExistingColumnsWithAValueInColumnOrder) {
    const QList<CustomColumn> columns{CustomColumn{.id = u"c2"_s, .label = u"Wetter"_s},
                                      CustomColumn{.id = u"c1"_s, .label = u"Material"_s},
                                      CustomColumn{.id = u"c3"_s, .label = u"Leer"_s}};
    // c2 comes first but its value is blank, c3 has no value, and "gone" has no column. Only
    // Material is left, with the spaces of its value kept.
    EXPECT_EQ(visibleCustomValues(sample(), columns), (QList<VisibleCustomValue>{{u"Material"_s, u" 12 "_s}}));
}

TEST_F(SiteLogCardsTest, ACardShowsTheRowAndHandsBackItsActions) {
    auto* cards = open();
    columns.add({CustomColumn{.id = u"c1"_s, .label = u"Material"_s}, CustomColumn{.id = u"c2"_s, .label = u"Wetter"_s}});
    cards->setEntries({sample()});
    // The pills need both the row and the columns, which arrive on separate ways, so the wait is
    // for the pills and not just for a card.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !cards->cards().isEmpty() && !cards->cards()[0]->customPills().isEmpty(); }));
    auto* card = cards->cards().first();
    EXPECT_EQ(card->day(), u"4"_s);
    const AppL10n l10n = container->read(appL10nProvider);
    EXPECT_EQ(card->weekdayAndDate(), weekdayName(l10n, QDate(2025, 3, 4)) + u", "_s + formatShortDate(l10n, QDate(2025, 3, 4)));
    // 22:00 to 06:00 less 30 minutes, and 24 hours less 60 minutes.
    EXPECT_EQ(card->total(), u"30 Std. 30 Min."_s);
    const auto shifts = card->shiftTexts();
    ASSERT_EQ(shifts.size(), 2);
    // The parts of a shift are name, worked time, line and note, in this order; a note with text
    // keeps its outer spaces.
    EXPECT_EQ(shifts[0], (QStringList{u"Ana Berg"_s, u"7 Std. 30 Min."_s, u"22:00–06:00  ·  Pause 30 Min."_s,
                                      u"  Nachtschicht "_s}));
    // Equal start and end count as a full day, 1440 - 60 = 1380 minutes. A note of spaces only
    // comes back empty.
    EXPECT_EQ(shifts[1], (QStringList{u"Tom"_s, u"23 Std."_s, u"08:00–08:00  ·  Pause 60 Min."_s, QString()}));
    EXPECT_EQ(card->description(), u"<b>Estrich</b> eingebracht"_s);
    EXPECT_EQ(card->customPills(), QStringList{u"Material:  12 "_s});
    EXPECT_TRUE(card->photos()->isHidden());
    // With QLabel's automatic format the tags in the description would turn into bold type; plain
    // text shows them as typed.
    for (auto* label : card->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);

    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(200, 10));
    auto* menu = card->menuButton()->menu();
    ASSERT_NE(menu, nullptr);
    // The menu is not popped up here, so the signal that an opening sends is given by hand before
    // its items are read.
    Q_EMIT menu->aboutToShow();
    const auto items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), u"Zeile bearbeiten"_s);
    EXPECT_EQ(items[1]->text(), u"Zeile duplizieren"_s);
    EXPECT_EQ(items[2]->text(), u"Zeile löschen"_s);
    for (auto* item : items) item->trigger();
    EXPECT_EQ(calls, (QStringList{u"open e1"_s, u"edit e1"_s, u"duplicate e1"_s, u"delete e1"_s}));
}

// The list comes again after every write and whenever the columns or the language are delivered:
// a card whose row shows the same keeps its widgets (a busy site has thousands of them), and
// whatever it shows that changed builds them anew.
TEST_F(SiteLogCardsTest, ACardKeepsItsWidgetsWhileItsRowShowsTheSame) {
    auto* cards = open();
    columns.add({CustomColumn{.id = u"c1"_s, .label = u"Material"_s}});
    WorkEntry a = sample();
    cards->setEntries({a});
    ASSERT_TRUE(testing_support::waitUntil([&] { return !cards->cards().isEmpty() && !cards->cards()[0]->customPills().isEmpty(); }));
    auto* card = cards->cards().first();
    // A QPointer turns null when its widget is destroyed. Comparing plain addresses would not do,
    // as a new widget can get the address of an old one.
    auto firstBox = [card] { return QPointer<QWidget>(card->findChild<QWidget*>(u"shiftBox"_s)); };
    QPointer<QWidget> box = firstBox();
    ASSERT_TRUE(box);

    // The same row, and a change the card does not show (its author): the same widgets, and the
    // actions hand back the latest row.
    cards->setEntries({a});
    a.createdByName = u"Jorin"_s;
    cards->setEntries({a});
    EXPECT_TRUE(box) << "the shift boxes were built anew";
    EXPECT_EQ(cards->cards(), QList<EntryCard*>{card});
    EXPECT_EQ(card->entry().createdByName, u"Jorin"_s);

    // A changed shift shows.
    a.shifts[1].workerName = u"Tomas"_s;
    cards->setEntries({a});
    // No events are run in between, so the old boxes must be gone by the time setEntries()
    // returns.
    EXPECT_FALSE(box);
    EXPECT_EQ(card->shiftTexts().value(1).value(0), u"Tomas"_s);

    // A renamed column shows on its pill.
    box = firstBox();
    columns.add({CustomColumn{.id = u"c1"_s, .label = u"Menge"_s}});
    ASSERT_TRUE(testing_support::waitUntil([&] { return card->customPills() == QStringList{u"Menge:  12 "_s}; }));
    EXPECT_FALSE(box);
}

TEST_F(SiteLogCardsTest, ANewListUpdatesTheCardsOfItsRowsInPlace) {
    auto* cards = open();
    columns.add({});
    WorkEntry a = sample();
    WorkEntry b{.id = u"e2"_s, .siteId = u"s"_s, .date = QDate(2025, 3, 5)};
    cards->setEntries({a, b});
    ASSERT_EQ(cards->cards().size(), 2);
    auto* first = cards->cards()[0];
    auto* second = cards->cards()[1];
    EXPECT_TRUE(second->shiftTexts().isEmpty()) << "a row without shifts";
    EXPECT_EQ(second->total(), u"0 Std."_s);
    EXPECT_TRUE(second->description().isEmpty());

    b.description = u"Neu"_s;
    cards->setEntries({a, b});
    // The same pointers in the same order show that the cards were updated and not replaced.
    EXPECT_EQ(cards->cards(), (QList<EntryCard*>{first, second}));
    EXPECT_EQ(second->description(), u"Neu"_s);

    // The first row goes, so the second card moves up to index 0 and must still be the same
    // object.
    cards->setEntries({b});
    testing_support::drainEvents();
    EXPECT_EQ(cards->cards(), QList<EntryCard*>{second});
}

}  // namespace
