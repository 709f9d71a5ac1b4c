/*
 * Drives the overview of sites, first over the local stores and then over a fake hosted service. A
 * test prepares sites, rows or a failing provider, calls open, waits until the cards carry their
 * figures, and then compares names, cards and header pills or follows a click to the router. The
 * header's first pill follows the search while the other two follow the month's rows. The hosted
 * part counts realtime channels and requests, to show that one row list serves every card. Two
 * plain tests at the end cover the crew bubbles without a window.
 */
#include "site_screen_fixture.h"

#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/error_view.h"
#include "core/widgets/month_stepper.h"
#include "features/entries/data/supabase_entries_repository.h"
#include "features/print/site_report_preview.h"
#include "features/sites/data/supabase_sites_repository.h"
#include "features/sites/presentation/month_calendar.h"
#include "features/sites/presentation/month_screen.h"
#include "ui/controls.h"
#include "ui/sheet.h"
#include "ui/text.h"

#include "support/fake_hosted_service.h"
#include "support/manual_clock.h"
#include "support/shown_text.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace site_screens;
using month_screen_detail::Crew;
using month_screen_detail::SiteCard;

// Test programs compile their files in batches: this file's names stay its own.
namespace month_screen_test {

namespace {

const QDate today = QDate::currentDate();
// Steps by month or year are taken from the 1st, a day that exists in each month, so no step has
// to be cut to a shorter month.
const QDate thisMonth(today.year(), today.month(), 1);

class MonthScreenTest : public SiteScreenTest {
protected:
    // Closes the window, then forgets the container (widgets first).
    void restart() {
        window.reset();
        container.reset();
        // Lets work that is still queued run before the next open. As the container is now null,
        // that open builds a new one, with its own role.
        testing_support::drainEvents();
    }

    // `role` takes effect only when the container is built here. With a container already present
    // it is ignored, so a test that changes the role calls restart first.
    MonthScreen* open(UserRole role = UserRole::foreman, int width = 1280) {
        if (!container) makeContainer(userWithRole(role));
        return show(new MonthScreen(*container), width);
    }

    // Waits until every card shows the figures of its site's rows.
    static bool settled(MonthScreen* screen, int cards) {
        // Both conditions are needed: the cards can appear before the rows do, and a card's entry
        // text stays empty until its rows are known. A site without rows still settles, as it then
        // reads "0 Einträge".
        return testing_support::waitUntil([&] {
            const auto list = screen->siteCards();
            if (list.size() != cards) return false;
            for (auto* card : list)
                if (card->entryCount().isEmpty()) return false;
            return true;
        });
    }

    static QStringList names(MonthScreen* screen) {
        QStringList out;
        for (auto* card : screen->siteCards()) out << card->name();
        return out;
    }

    void addSite(const QString& id, const QString& name, QDate month) {
        testing_support::await(sites->save(Site{.id = id, .name = name, .year = month.year(), .month = month.month()}));
    }

    void type(MonthScreen* screen, const QString& text) {
        screen->searchField()->setText(text);
        testing_support::drainEvents();
    }
};

TEST_F(MonthScreenTest, TheDemoMonthShowsItsTwoSitesWithCrewHoursAndFigures) {
    auto* screen = open();
    ASSERT_TRUE(settled(screen, 2));
    const AppL10n l10n = container->read(appL10nProvider);

    // The demo rows: Telo and Orvena on the first site (525 + 510 minutes),
    // Ravin on the second (330 minutes).
    EXPECT_EQ(names(screen), (QStringList{u"Rruga Agim Ramadani 15, Prishtinë"_s, u"Lindenstraße 8, Stuttgart"_s}));
    auto cards = screen->siteCards();
    EXPECT_EQ(cards[0]->crew()->bubbleTexts(), (QStringList{u"TQ"_s, u"OK"_s}));
    EXPECT_EQ(cards[0]->crew()->bubbleTooltips(), (QStringList{u"Telo Quarnet"_s, u"Orvena Kelmadi"_s}));
    EXPECT_EQ(cards[0]->total(), u"17 Std. 15 Min."_s);
    EXPECT_EQ(cards[0]->entryCount(), u"1 Eintrag"_s);
    EXPECT_EQ(cards[0]->subtitle(), monthYearLabel(l10n, today.year(), today.month()) + u" · Zuletzt "_s +
                                        formatShortDate(l10n, today.addDays(-1)));
    EXPECT_TRUE(cards[0]->previewButton()->isEnabled());
    EXPECT_EQ(cards[1]->crew()->bubbleTexts(), QStringList{u"RV"_s});
    EXPECT_EQ(cards[1]->total(), u"5 Std. 30 Min."_s);

    // The header: both sites, and the month's rows and hours.
    EXPECT_EQ(screen->figures(), (QStringList{u"2 Baustellen"_s, u"2 Einträge"_s, u"22 Std. 45 Min."_s}));
    EXPECT_TRUE(screen->emptyState()->isHidden());
    EXPECT_EQ(screen->stepper()->labelText(), monthYearLabel(l10n, today.year(), today.month()));

    // A new row shows at once on its site's card and in the header.
    WorkEntry extra{.id = u"e-new"_s, .siteId = u"site-2"_s, .date = today, .shifts = {shift(u"s"_s, u"Ana Berg"_s, 420, 480)}};
    // The shift lasts 60 minutes: the card goes from 330 to 390 minutes, 6 hours 30, and the
    // header from 1365 to 1425, 23 hours 45.
    testing_support::await(entries->save(extra));
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return cards[1]->entryCount() == u"2 Einträge"_s && cards[1]->total() == u"6 Std. 30 Min."_s; }));
    EXPECT_EQ(screen->siteCards(), cards) << "the cards stay, only their figures change";
    EXPECT_EQ(cards[1]->crew()->bubbleTexts(), (QStringList{u"RV"_s, u"AB"_s}));
    EXPECT_EQ(cards[1]->total(), u"6 Std. 30 Min."_s);
    // The header is waited for on its own, as it need not change in the same step as the card.
    // value() gives an empty text when the pill is missing, so the check cannot run out of range.
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->figures().value(1) == u"3 Einträge"_s; }));
    EXPECT_EQ(screen->figures().value(2), u"23 Std. 45 Min."_s);
}

TEST_F(MonthScreenTest, SearchMatchesSiteNamesOnlyAndKeepsTheMonthFigures) {
    addSite(u"n1"_s, u"Baustelle Nord"_s, thisMonth);
    addSite(u"n2"_s, u"NORDWEG"_s, thisMonth);
    // Somebody named Nordmann worked on the first demo site.
    testing_support::await(entries->save(
        WorkEntry{.id = u"e-n"_s, .siteId = u"site-1"_s, .date = today, .shifts = {shift(u"s"_s, u"Nordmann"_s, 420, 480)}}));
    auto* screen = open();
    ASSERT_TRUE(settled(screen, 4));

    // The search ignores case and the spaces around the text. The first demo site stays out
    // although Nordmann worked there.
    type(screen, u"  nord "_s);
    EXPECT_EQ(names(screen), (QStringList{u"Baustelle Nord"_s, u"NORDWEG"_s}));
    // Two sites match, but rows and hours are still those of the whole month: 1365 demo minutes
    // and Nordmann's 60 make 23 hours 45.
    EXPECT_EQ(screen->figures(), (QStringList{u"2 Baustellen"_s, u"3 Einträge"_s, u"23 Std. 45 Min."_s}));

    type(screen, u"LINDEN"_s);
    EXPECT_EQ(names(screen), QStringList{u"Lindenstraße 8, Stuttgart"_s});
    EXPECT_EQ(screen->figures().value(0), u"1 Baustelle"_s);

    type(screen, u"Telo"_s);
    EXPECT_TRUE(screen->siteCards().isEmpty()) << "people are not searched";
    EXPECT_FALSE(screen->emptyState()->isHidden());
    EXPECT_EQ(screen->figures(), (QStringList{u"0 Baustellen"_s, u"3 Einträge"_s, u"23 Std. 45 Min."_s}));

    type(screen, QString());
    EXPECT_EQ(screen->siteCards().size(), 4);
}

TEST_F(MonthScreenTest, SteppingMonthsAndAllMonthsChangeTheList) {
    const QDate lastYear = thisMonth.addYears(-1);
    addSite(u"old"_s, u"Altbau Hofgasse"_s, lastYear);
    // Thirteen months back, one month before the other added site, so that the order of the full
    // list can be checked.
    addSite(u"older"_s, u"Scheune"_s, lastYear.addMonths(-1));
    auto* screen = open();
    ASSERT_TRUE(settled(screen, 2));
    auto* stepper = screen->stepper();

    // An earlier month without sites.
    stepper->previousButton()->click();
    testing_support::drainEvents();
    EXPECT_EQ(screen->shownMonth(), thisMonth.addMonths(-1));
    EXPECT_TRUE(screen->siteCards().isEmpty());
    EXPECT_EQ(screen->figures(), QStringList{u"0 Baustellen"_s}) << "no rows, no row or hours pill";
    EXPECT_FALSE(screen->emptyState()->isHidden());
    EXPECT_EQ(screen->emptyState()->message(),
              u"Für diesen Monat gibt es noch keine Baustelle. Klicke auf „Neue Baustelle“, um zu beginnen."_s);

    // The month of a site without rows: only the sites pill.
    for (int i = 0; i < 11; ++i) stepper->previousButton()->click();
    // One step above and eleven here go back twelve months, to the month of lastYear.
    testing_support::drainEvents();
    ASSERT_TRUE(settled(screen, 1));
    EXPECT_EQ(names(screen), QStringList{u"Altbau Hofgasse"_s});
    EXPECT_EQ(screen->figures(), QStringList{u"1 Baustelle"_s});
    auto* card = screen->siteCards().first();
    // The count is known to be zero, so it is written out; the last date, the crew and the preview
    // have nothing to show and are left out or disabled.
    EXPECT_EQ(card->entryCount(), u"0 Einträge"_s);
    EXPECT_FALSE(card->subtitle().contains(u"Zuletzt"_s));
    EXPECT_FALSE(card->previewButton()->isEnabled());
    EXPECT_TRUE(card->crew()->isHidden());

    // All months: newest month first, only the sites pill, no calendar.
    stepper->allChip()->click();
    testing_support::drainEvents();
    EXPECT_TRUE(screen->allMonths());
    ASSERT_TRUE(settled(screen, 4));
    const QStringList all = names(screen);
    // mid(2) skips the two demo sites of the current month; then the site of twelve months ago
    // comes before that of thirteen.
    EXPECT_EQ(all.mid(2), (QStringList{u"Altbau Hofgasse"_s, u"Scheune"_s}));
    EXPECT_EQ(screen->figures(), QStringList{u"4 Baustellen"_s});
    // With several months listed there is no one month whose calendar the label could open.
    EXPECT_FALSE(stepper->labelButton()->isEnabled());

    // Back to one month: the month shown before.
    stepper->allChip()->click();
    testing_support::drainEvents();
    EXPECT_FALSE(screen->allMonths());
    EXPECT_EQ(names(screen), QStringList{u"Altbau Hofgasse"_s});
}

TEST_F(MonthScreenTest, ACardOpensItsSiteAndThePreview) {
    addSite(u"feb"_s, u"Hallenboden"_s, QDate(2024, 2, 1));
    auto* screen = open();
    ASSERT_TRUE(settled(screen, 2));
    // Sends a mouse click to the card itself, at a point 30 pixels in from its top left corner.
    QTest::mouseClick(screen->siteCards().first(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(router->current().name, u"site"_s);
    EXPECT_EQ(router->current().pathParams.value(u"siteId"_s), u"site-1"_s);
    EXPECT_EQ(router->current().queryParams.value(u"year"_s), QString::number(today.year()));
    EXPECT_EQ(router->current().queryParams.value(u"month"_s), QString::number(today.month()));

    // A site without rows opens too, with its own month.
    screen->stepper()->allChip()->click();
    testing_support::drainEvents();
    ASSERT_TRUE(settled(screen, 3));
    auto* hall = screen->siteCards().last();
    ASSERT_EQ(hall->name(), u"Hallenboden"_s);
    QTest::mouseClick(hall, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(location(), u"/plan/site/feb?month=2&year=2024"_s);

    // The preview button opens the work-log preview over the window.
    screen->siteCards().first()->previewButton()->click();
    SiteReportPreviewPage* page = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] { return (page = window->findChild<SiteReportPreviewPage*>()); }));
    EXPECT_TRUE(page->isVisible());
    page->close();
}

TEST_F(MonthScreenTest, OnlyManagersGetNewSiteInTheHeaderOrAsAFloatingButton) {
    {
        // `screen` lives in its own block, since restart destroys the widget it points to.
        auto* screen = open(UserRole::foreman, 1280);
        EXPECT_TRUE(screen->newSiteButton()->isVisible());
        EXPECT_EQ(screen->newSiteButton()->text(), u"Neue Baustelle"_s);
        EXPECT_FALSE(screen->floatingButton()->isVisible());
        screen->newSiteButton()->click();
        EXPECT_EQ(location(), u"/plan/row"_s);
    }
    restart();
    {
        auto* screen = open(UserRole::admin, 600);
        EXPECT_FALSE(screen->newSiteButton()->isVisible());
        ASSERT_TRUE(screen->floatingButton()->isVisible());
        const QRect fab = screen->floatingButton()->geometry();
        // QRect::right() is the last pixel inside, left + width - 1. At a width of 600 the button
        // ends at 583, which leaves 16 free pixels, 584 to 599; the same goes for the bottom.
        EXPECT_EQ(fab.right(), screen->width() - 17);
        EXPECT_EQ(fab.bottom(), screen->height() - 17);
        // Sets another path first, so that the path after the click can only come from this
        // button.
        router->go(u"/plan"_s);
        screen->floatingButton()->click();
        EXPECT_EQ(location(), u"/plan/row"_s);
        // Widening the window moves the action into the header.
        window->resize(1280, 860);
        testing_support::drainEvents();
        EXPECT_TRUE(screen->newSiteButton()->isVisible());
        EXPECT_FALSE(screen->floatingButton()->isVisible());
    }
    // restart comes first in each round, so open builds a container for the worker role instead of
    // keeping the one before.
    for (const int width : {1280, 600}) {
        restart();
        auto* screen = open(UserRole::worker, width);
        EXPECT_FALSE(screen->newSiteButton()->isVisible()) << width;
        EXPECT_FALSE(screen->floatingButton()->isVisible()) << width;
        screen->stepper()->previousButton()->click();
        testing_support::drainEvents();
        EXPECT_EQ(screen->emptyState()->message(),
                  u"Für diesen Monat hat der Administrator noch keine Baustelle angelegt."_s);
    }
}

TEST_F(MonthScreenTest, AFailedSiteListShowsTheErrorWithARetry) {
    // The provider hands out this controller's stream and counts its builds, so a retry shows up
    // as a higher count.
    async::StreamController<QList<Site>> failing{async::StreamOptions{.broadcast = true}};
    int builds = 0;
    makeContainer(userWithRole(UserRole::foreman), {allSitesProvider.overrideWith([&](state::Ref&) {
                      ++builds;
                      return failing.stream();
                  })});
    auto* screen = open();
    failing.addError(std::make_exception_ptr(std::runtime_error("service down")));
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->errorView() && screen->errorView()->isVisible(); }));
    EXPECT_EQ(screen->errorView()->title(), u"Etwas ist schiefgelaufen"_s);
    // A failed list is not an empty one: the hint for a month without sites stays hidden, while
    // the sites pill reads zero.
    EXPECT_TRUE(screen->emptyState()->isHidden());
    EXPECT_EQ(screen->figures(), QStringList{u"0 Baustellen"_s});
    ASSERT_NE(screen->errorView()->retryButton(), nullptr);
    const int before = builds;
    screen->errorView()->retryButton()->click();
    testing_support::drainEvents();
    EXPECT_GT(builds, before) << "the retry fetches the list again";
}

TEST_F(MonthScreenTest, AFailedRowListShowsOnItsCard) {
    async::StreamController<QList<WorkEntry>> failing{async::StreamOptions{.broadcast = true}};
    makeContainer(userWithRole(UserRole::foreman),
                  {allEntriesProvider.overrideWith([&](state::Ref&) { return failing.stream(); })});
    auto* screen = open();
    // settled would not do here: it waits for entry texts, and the row list has sent nothing yet.
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->siteCards().size() == 2; }));
    failing.addError(std::make_exception_ptr(std::runtime_error("offline")));
    auto* card = screen->siteCards().first();
    // The site list is intact, so the cards stay and the error shows inside them; the entry text
    // falls back to zero and the preview is disabled.
    ASSERT_TRUE(testing_support::waitUntil([&] { return card->errorText()->isVisible(); }));
    EXPECT_EQ(card->errorText()->sourceText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_EQ(card->entryCount(), u"0 Einträge"_s);
    EXPECT_FALSE(card->previewButton()->isEnabled());
}

TEST_F(MonthScreenTest, TheMonthLabelOpensTheCalendarOfTheShownMonth) {
    auto* screen = open();
    ASSERT_TRUE(settled(screen, 2));
    // Leaves the current month, so that the check below can tell the shown month from today's.
    screen->stepper()->previousButton()->click();
    testing_support::drainEvents();
    screen->stepper()->labelButton()->click();
    MonthCalendar* calendar = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] { return (calendar = window->findChild<MonthCalendar*>()); }));
    EXPECT_EQ(calendar->month(), thisMonth.addMonths(-1));
    EXPECT_TRUE(calendar->isVisible());
    auto* sheet = window->findChild<ui::ModalSheet*>();
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    testing_support::drainEvents();
}

TEST_F(MonthScreenTest, TextsFollowTheLanguage) {
    auto* screen = open();
    ASSERT_TRUE(settled(screen, 2));
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(screen->newSiteButton()->text(), u"Punishte e re"_s);
    EXPECT_EQ(screen->searchField()->placeholderText(), u"Kërko punishte ose person …"_s);
    EXPECT_EQ(screen->figures().value(0), u"2 punishte"_s);
    EXPECT_EQ(screen->siteCards().first()->entryCount(), u"1 hyrje"_s);
    EXPECT_EQ(screen->siteCards().first()->previewButton()->text(), u"Parapamje"_s);
    setLanguage(QLocale::English);
    EXPECT_EQ(screen->figures().value(0), u"2 sites"_s);
    EXPECT_TRUE(screen->siteCards().first()->subtitle().contains(u"Last worked"_s));
}

// The overview over the hosted service: sites and rows come from the fake
// service, whose realtime joins show how many lists the screen watches.
class MonthScreenHostedTest : public MonthScreenTest {
protected:
    // The order of these members matters: `client` is made from the service's address and key and
    // from the clock, and members are initialised in the order they are declared.
    testing_support::FakeHostedService service;
    std::shared_ptr<testing_support::ManualClock> clock = std::make_shared<testing_support::ManualClock>();
    std::shared_ptr<backend::SupabaseClient> client = backend::SupabaseClient::create(
        service.url(), service.key(),
        {.http = std::make_shared<backend::NetworkHttpClient>(),
         .sessionStore = std::make_shared<backend::MemorySessionStore>(),
         .clock = clock});

    // The hosted stores are set after the base SetUp and before open builds the container that
    // gives them to the screen.
    void SetUp() override {
        MonthScreenTest::SetUp();
        sitesStore = std::make_shared<SupabaseSitesRepository>(client);
        entriesStore = std::make_shared<SupabaseEntriesRepository>(client);
    }

    // `count` sites of this month, each with one row of one hour by its own worker.
    void serve(int count) {
        QJsonArray sites;
        QJsonArray rows;
        for (int i = 0; i < count; ++i) {
            const QString id = u"site-%1"_s.arg(i);
            sites.append(QJsonObject{{u"id"_s, id}, {u"name"_s, u"Baustelle %1"_s.arg(i)},
                                     {u"year"_s, thisMonth.year()}, {u"month"_s, thisMonth.month()}});
            // 480 to 540 without a break is 60 minutes, the "1 Std." that the test looks for on
            // each card.
            const QJsonObject shift{{u"id"_s, u"s-%1"_s.arg(i)}, {u"worker_name"_s, u"Ana Berg"_s},
                                    {u"start_minutes"_s, 480}, {u"end_minutes"_s, 540}, {u"break_minutes"_s, 0},
                                    {u"position"_s, 0}};
            rows.append(QJsonObject{{u"id"_s, u"e-%1"_s.arg(i)}, {u"site_id"_s, id},
                                    {u"work_date"_s, thisMonth.toString(Qt::ISODate)},
                                    {u"entry_shifts"_s, QJsonArray{shift}}, {u"entry_photos"_s, QJsonArray{}}});
        }
        service.on("GET", u"/rest/v1/sites"_s, testing_support::FakeReply::json(sites));
        // `rows` is copied into the handler, because requests arrive after serve has returned.
        service.on("GET", u"/rest/v1/entries"_s, [rows](const testing_support::RecordedRequest& r) {
            // A list of one site asks for "site_id=eq.<id>".
            const QString site = r.param(u"site_id"_s).mid(3);
            // "eq.site-7" becomes "site-7". A request without site_id leaves an empty text, and
            // then the answer holds the rows of every site.
            QJsonArray answer;
            for (const QJsonValue& row : rows)
                if (site.isEmpty() || row[u"site_id"_s].toString() == site) answer.append(row);
            return testing_support::FakeReply::json(answer);
        });
    }

    // The joined channels bound to `table`.
    int channelsOn(const QString& table) const {
        int n = 0;
        for (const QStringList& tables : service.joinedChannels()) n += tables.contains(table) ? 1 : 0;
        return n;
    }

    // Lets the joins that are under way arrive.
    void letJoinsArrive() {
        ASSERT_TRUE(testing_support::waitUntil([&] { return channelsOn(u"entries"_s) > 0 && channelsOn(u"sites"_s) > 0; }));
        // The extra wait gives surplus joins time to show up; without it a count of 1 could just
        // mean that others were still on their way.
        QTest::qWait(300);
    }
};

TEST_F(MonthScreenHostedTest, OpeningTheOverviewJoinsAFixedNumberOfChannelsWhateverTheNumberOfSites) {
    QList<int> joined;
    for (const int count : {1, 40}) {
        serve(count);
        // Starts the request count at zero, or the round with 40 sites would include requests of
        // the one before.
        service.clearRequests();
        auto* screen = open();
        // (Only the cards near the view exist; the last one is scrolled into view.)
        const auto showsItsRow = [](SiteCard* card) {
            return card->entryCount() == u"1 Eintrag"_s && card->total() == u"1 Std."_s;
        };
        // listedCount also covers sites that have no card yet. The test for an empty card list is
        // needed because all_of is true for an empty range.
        ASSERT_TRUE(testing_support::waitUntil([&] {
            const auto cards = screen->siteCards();
            return screen->listedCount() == count && !cards.isEmpty() &&
                   std::all_of(cards.cbegin(), cards.cend(), showsItsRow);
        })) << count << " sites: every card shows its row";
        // The result of revealCard is tested before use, as it may be null. The index counts from
        // 0: 39 for 40 sites.
        ASSERT_TRUE(testing_support::waitUntil([&] {
            SiteCard* last = screen->revealCard(count - 1);
            return last && showsItsRow(last);
        })) << count << " sites: the last card shows its row";
        letJoinsArrive();
        EXPECT_EQ(channelsOn(u"entries"_s), 1) << count << " sites: one list of rows for every card";
        EXPECT_EQ(channelsOn(u"sites"_s), 1) << count;
        EXPECT_EQ(service.count("GET", u"/rest/v1/entries"_s), 1) << count << " sites: one query for the rows";
        joined << service.joinedChannels().size();

        // A change of a row fetches the rows once, not once per card.
        service.clearRequests();
        // The change is reported for the shifts, not for the entries, and still has to fetch the
        // rows again.
        service.pushChange(u"entry_shifts"_s);
        ASSERT_TRUE(testing_support::waitUntil([&] {
            // The client's clock stands still by itself, so each check moves it on by 150 ms until
            // the fetch has gone out.
            clock->advance(std::chrono::milliseconds(150));
            return service.count("GET", u"/rest/v1/entries"_s) > 0;
        }));
        // Another 750 ms pass so that a second fetch, if there were one, would be counted too.
        for (int i = 0; i < 5; ++i) {
            clock->advance(std::chrono::milliseconds(150));
            testing_support::drainEvents();
        }
        EXPECT_EQ(service.count("GET", u"/rest/v1/entries"_s), 1) << count;

        restart();
        // The channels of the closed screen must be gone before the next round, or they would be
        // counted with the new ones.
        ASSERT_TRUE(testing_support::waitUntil([&] { return service.joinedChannels().isEmpty(); }));
    }
    EXPECT_EQ(joined.first(), joined.last()) << "as many channels for 40 sites as for one";
}

TEST(SiteCrew, BubbleTooltipsShowTheNamesAsTyped) {
    // The names contain characters that have a meaning in rich text; a tooltip taken as markup
    // would drop the tags of the first.
    const QStringList names{u"<i>Ivo</i> Kern"_s, u"Ana & Tom"_s, u"Lea <3"_s};
    Crew bubbles;
    bubbles.setNames(names);
    QStringList shown;
    for (const QString& tip : bubbles.bubbleTooltips()) shown << testing_support::shownToolTip(tip);
    EXPECT_EQ(shown, names);
}

TEST(SiteCrew, NamesAreTrimmedDistinctAndInitialled) {
    const QList<WorkEntry> rows{
        WorkEntry{.id = u"a"_s, .shifts = {shift(u"1"_s, u"Ana Berg"_s, 0, 60), shift(u"2"_s, u"  Tom  "_s, 0, 60)}},
        WorkEntry{.id = u"b"_s,
                  .shifts = {shift(u"3"_s, u"Lea Maria Roth"_s, 0, 60), shift(u"4"_s, u"Tom"_s, 0, 60),
                             shift(u"5"_s, u"Ivo Kern"_s, 0, 60), shift(u"6"_s, u"   "_s, 0, 60)}},
    };
    // Six shifts give four names: "  Tom  " and "Tom" are one after trimming, and the blank name
    // is dropped. The order is that of first appearance.
    const QStringList crew = siteCrew(rows);
    EXPECT_EQ(crew, (QStringList{u"Ana Berg"_s, u"Tom"_s, u"Lea Maria Roth"_s, u"Ivo Kern"_s}));
    Crew bubbles;
    bubbles.setNames(crew);
    // Three bubbles show names and the fourth stands for the rest, 4 - 3 = 1, with an empty
    // tooltip. Only the first two words give letters, so Lea Maria Roth is "LM".
    EXPECT_EQ(bubbles.bubbleTexts(), (QStringList{u"AB"_s, u"T"_s, u"LM"_s, u"+1"_s}));
    EXPECT_EQ(bubbles.bubbleTooltips(), (QStringList{u"Ana Berg"_s, u"Tom"_s, u"Lea Maria Roth"_s, QString()}));
    bubbles.setNames(crew.mid(0, 3));
    EXPECT_EQ(bubbles.bubbleTexts(), (QStringList{u"AB"_s, u"T"_s, u"LM"_s})) << "no +0";

    // Runs of spaces and a tab split words alike, and letters beyond ASCII are raised too: "ë"
    // becomes "Ë".
    const std::pair<QString, QString> initials[] = {
        {u"ana berg"_s, u"AB"_s}, {u"Tom"_s, u"T"_s}, {u"Lea\tMaria Roth"_s, u"LM"_s}, {u"  ëndi   çela "_s, u"ËÇ"_s}};
    for (const auto& [name, expected] : initials) EXPECT_EQ(crewInitials(name), expected) << name.toStdString();
}

}  // namespace

}  // namespace month_screen_test
