/*
 * Drives the getting-started card through the console fixture by changing stored data and
 * clicking, then reading back its steps, highlight and visibility. Each step is ticked by one kind
 * of data, and the progress and the highlighted step follow from those ticks. Data changes reach
 * the card through the event loop, so a test waits for one visible effect before it asserts the
 * rest. Dismissal is kept in the preferences and can be undone from the settings page.
 */
#include "features/employees/console/console_fixture.h"

#include "core/widgets/app_pill.h"
#include "features/home/presentation/getting_started_card.h"
#include "features/settings/presentation/settings_screen.h"
#include "core/widgets/app_card.h"

#include <QPushButton>

using namespace console_testing;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

class GettingStartedCardTest : public ConsoleTest {
protected:
    // Signs in before the card is built and runs the pending events, so the caller can assert on
    // the first state at once. Whatever should already hold at the start, such as a stored
    // preference, has to be set before this call.
    GettingStartedCard* open() {
        signInForeman();
        auto* card = show(new GettingStartedCard(*container), 900, 900);
        drainEvents();
        return card;
    }
    // The predicate accepts any company, so the call doesn't depend on an id. Passing nullopt
    // means no logo, which differs from an empty byte array.
    void setLogo(std::optional<QByteArray> logo) {
        Company c;
        c.logo = std::move(logo);
        companies.upsert([](const Company&) { return true; }, c);
    }
    // Collects the flags in step order, so one comparison also proves that the remaining steps are
    // still open.
    static QList<bool> doneFlags(const GettingStartedCard* card) {
        QList<bool> out;
        for (int i = 0; i < GettingStartedCard::stepCount; ++i) out << card->stepDone(i);
        return out;
    }
};

}  // namespace

TEST_F(GettingStartedCardTest, NothingYetHighlightsTheFirstStep) {
    auto* card = open();
    EXPECT_TRUE(card->shows());
    EXPECT_TRUE(card->isVisibleTo(window.get()));
    EXPECT_EQ(card->progressText(), u"0/6"_s);
    EXPECT_DOUBLE_EQ(card->progress(), 0);
    EXPECT_EQ(card->highlightedStep(), 0);
    // The single start button lives inside the highlighted step's row, so its parent tells where
    // it is.
    EXPECT_EQ(card->startButton()->parentWidget(), card->stepRow(0));
    EXPECT_EQ(card->startButton()->text(), u"Los"_s);
    EXPECT_EQ(card->hideButton()->text(), u"Ausblenden"_s);
}

TEST_F(GettingStartedCardTest, StepsTickAsDataArriveAndTheHighlightMovesOn) {
    auto* card = open();
    // An empty logo counts as a logo.
    setLogo(QByteArray());
    ASSERT_TRUE(waitUntil([&] { return card->stepDone(0); }));
    EXPECT_EQ(card->progressText(), u"1/6"_s);
    EXPECT_EQ(card->highlightedStep(), 1);
    EXPECT_EQ(card->startButton()->parentWidget(), card->stepRow(1));

    // A site without rows: step 3 done, step 4 next after the employees.
    sites.insert(site(u"s1"_s, u"Altbau"_s, QDate(2026, 5, 1)));
    employees.insert(Employee{.id = u"e1"_s, .name = u"Ana"_s});
    // Waits for the count and not for one flag, since the site and the employee are two separate
    // inserts. Logo, employee and site make 3 of 6, hence the progress of 0.5 below.
    ASSERT_TRUE(waitUntil([&] { return card->progressText() == u"3/6"_s; }));
    EXPECT_EQ(doneFlags(card), (QList<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(card->highlightedStep(), 3);
    EXPECT_DOUBLE_EQ(card->progress(), 0.5);

    // A new customer ticks step 5 (while 4 stays the highlighted one).
    customers.insert(Customer{.id = u"c1"_s, .firmName = u"Meyer GmbH"_s});
    // The highlight goes to the first open step, not to the number of finished ones: four are done
    // here, yet index 3 is still open and keeps it.
    ASSERT_TRUE(waitUntil([&] { return card->stepDone(4); }));
    EXPECT_EQ(card->progressText(), u"4/6"_s);
    EXPECT_EQ(card->highlightedStep(), 3);

    // Everything done: the card takes no room.
    entries.insert(row(u"r1"_s, u"s1"_s, QDate(2026, 5, 1), {u"Ana"_s}));
    invoices.insert(Invoice{.id = u"i1"_s});
    ASSERT_TRUE(waitUntil([&] { return !card->shows(); }));
    EXPECT_TRUE(card->isHidden());
    // A removed customer brings it back with step 5 highlighted.
    customers.remove([](const Customer&) { return true; });
    ASSERT_TRUE(waitUntil([&] { return card->shows(); }));
    EXPECT_EQ(card->highlightedStep(), 4);
}

TEST_F(GettingStartedCardTest, StepsLeadToTheirPagesAndDoneStepsDoNothing) {
    auto* card = open();
    setLogo(QByteArray("jpeg"));
    ASSERT_TRUE(waitUntil([&] { return card->stepDone(0); }));
    // With only the logo done, index 1 is highlighted. These later rows must still open their
    // pages, so a row is clickable while open, highlighted or not.
    const struct {
        int step;
        QString location;
    } cases[] = {{2, u"/plan/row"_s}, {3, u"/plan/row"_s}, {4, u"/customers/new"_s}, {5, u"/invoices/new"_s}};
    for (const auto& c : cases) {
        // Returns to the start page before each click. Steps 2 and 3 share a location, so without
        // this a dead row 3 would pass on what row 2 left behind.
        router->go(u"/"_s);
        QTest::mouseClick(card->stepRow(c.step), Qt::LeftButton, {}, QPoint(20, 10));
        EXPECT_EQ(location(), c.location) << c.step;
    }
    router->go(u"/"_s);
    QTest::mouseClick(card->stepRow(0), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(location(), u"/"_s) << "a done step is not a link";

    // Taking the logo away reopens step 0, and the highlight moves back to it together with the
    // start button.
    setLogo(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return card->highlightedStep() == 0; }));
    QTest::mouseClick(card->startButton(), Qt::LeftButton);
    EXPECT_EQ(location(), u"/company"_s);
}

TEST_F(GettingStartedCardTest, HiddenForGoodUntilTheSettingsRowBringsItBack) {
    auto* card = open();
    QTest::mouseClick(card->hideButton(), Qt::LeftButton);
    EXPECT_TRUE(card->isHidden()) << "hidden at once, before the preference is written";
    // The stored value may follow later than the hidden card, so it is waited for.
    ASSERT_TRUE(waitUntil([&] { return prefs->value(u"guide_dismissed"_s).toBool(); }));

    // The settings page offers it again.
    auto* settings = new SettingsScreen(*container);
    settings->resize(900, 1200);
    settings->show();
    drainEvents();
    ASSERT_TRUE(settings->guideRow()->isVisibleTo(settings));
    // The click goes to the card inside the row, not to the row widget itself.
    QTest::mouseClick(settings->guideRow()->findChild<AppCard*>(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return card->shows(); }));
    EXPECT_FALSE(card->isHidden());
    EXPECT_FALSE(settings->guideRow()->isVisibleTo(settings));
    ASSERT_TRUE(waitUntil([&] { return !prefs->value(u"guide_dismissed"_s).toBool(); }));
    // Created without a parent, so it is deleted by hand, and while the container it was built on
    // still exists.
    delete settings;
}

TEST_F(GettingStartedCardTest, ADismissedCardStaysHiddenOnTheNextStart) {
    // Has to be written before open() builds the card, as the test is about the value found at
    // start.
    prefs->setValue(u"guide_dismissed"_s, true);
    auto* card = open();
    EXPECT_FALSE(card->shows());
    EXPECT_TRUE(card->isHidden());
}

TEST_F(GettingStartedCardTest, SpeaksTheLanguage) {
    auto* card = open();
    setLanguage(QLocale::Albanian);
    // The card is already open when the language changes, so its texts must update in place,
    // without being built again.
    EXPECT_EQ(card->startButton()->text(), u"Fillo"_s);
    EXPECT_EQ(card->hideButton()->text(), u"Fshihe"_s);
    setLanguage(QLocale::English);
    EXPECT_EQ(card->hideButton()->text(), u"Hide"_s);
}
