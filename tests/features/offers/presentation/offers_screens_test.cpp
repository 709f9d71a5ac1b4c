/*
 * Tests the quote list and the quote page as real widgets, and the period and search filter behind
 * the list as plain data. The fixture puts a local repository, two test-driven streams for
 * customers and company, and a small router into a provider container, and show() puts one screen
 * at a time on display. Tests save quotes first, show a screen, wait for it to load and then act
 * through its buttons, dialogs and tasks. Outcomes are read from the texts shown, the router's
 * location and the requests the fake service received.
 */
#include "features/offers/presentation/offer_detail_screen.h"
#include "features/offers/presentation/offers_screen.h"

#include "core/l10n/providers.h"
#include "features/invoices/presentation/invoices_controller.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/offers/data/local_offers_repository.h"
#include "features/offers/data/providers.h"
#include "features/offers/presentation/offers_controller.h"
#include "features/print/document_paper.h"
#include "platform/backend/client_fixture.h"
#include "routing/app_router.h"
#include "support/event_loop.h"
#include "ui/dialog.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::FakeReply;
using testing_support::waitUntil;

namespace offers_screens_test {
namespace {

// Builds a quote with a single position of quantity 1, so its amount equals the price given. Year
// and month are taken from the date, which keeps the quote in the period its date suggests.
Offer quote(const QString& id, QDate date, double price, const QString& title = {}, const QString& customer = {}) {
    return Offer{.id = id, .year = date.year(), .month = date.month(), .date = date, .number = u"AN-"_s + id,
                 .title = title,
                 .positions = {OfferPosition{.id = id, .title = u"Streichen"_s, .quantity = 1, .unitPrice = price}},
                 .customerName = customer};
}

TEST(OfferBook, PeriodSearchAndSum) {
    // The day is fixed so the periods can be worked out by hand: 17 and 15 December are this
    // month, 20 November is last month, and all three lie in the fourth quarter.
    const QDate today(2026, 12, 17);
    const QList<Offer> all{quote(u"a"_s, today, 100.10, u"Wohnhaus Venmoor"_s),
                           quote(u"b"_s, today.addDays(-2), 200.20, QString(), u"Venmoor GmbH"_s),
                           quote(u"c"_s, QDate(2026, 11, 20), 50)};
    const OfferBook month = OfferBook::of(all, Period::thisMonth, {}, today);
    EXPECT_EQ(month.offers.size(), 2);
    EXPECT_DOUBLE_EQ(month.sum, 100.10 + 200.20);
    EXPECT_EQ(OfferBook::of(all, Period::lastMonth, {}, today).offers.size(), 1);
    EXPECT_EQ(OfferBook::of(all, Period::thisQuarter, {}, today).offers.size(), 3);
    // The lower-case search finds a by its title and b by its customer, so case does not matter. A
    // search of spaces alone, as in the next check, filters nothing.
    EXPECT_EQ(OfferBook::of(all, Period::all, u"venmoor"_s, today).offers.size(), 2) << "title and customer";
    EXPECT_EQ(OfferBook::of(all, Period::all, u"   "_s, today).offers.size(), 3);
}

class OfferScreensTest : public ClientTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, since the overrides below pass on its client.
        ClientTest::SetUp();
        ui::Theme::apply(AppTheme::light());
        router::RouterConfig config;
        const auto page = [](const router::RouteMatch&) { return new QWidget(); };
        // The pages are empty widgets, as the tests look at the location the router reaches and
        // not at what it shows there. The fixed path new is listed before :offerId, whose pattern
        // would fit the same single segment.
        config.routes = {{.path = u"/"_s, .name = u"home"_s, .screen = page},
                         {.path = u"/offers"_s, .name = u"offerMonths"_s, .screen = page,
                          .children = {{.path = u"new"_s, .name = u"offerNew"_s, .screen = page},
                                       {.path = u":offerId/edit"_s, .name = u"offerEdit"_s, .screen = page},
                                       {.path = u":offerId"_s, .name = u"offerDetail"_s, .screen = page}}}};
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {offersRepositoryProvider.overrideWithValue(std::shared_ptr<OffersRepository>(repo)),
                          customersProvider.overrideWith([this](state::Ref&) { return customers.stream(); }),
                          companyStreamProvider.overrideWith([this](state::Ref&) { return companies.stream(); }),
                          supabaseClientProvider.overrideWithValue(client),
                          documentMailLeavesProvider.overrideWithValue(true),
                          appL10nProvider.overrideWithValue(AppL10nDe()),
                          goRouterProvider.overrideWithValue(router)}});
        // Both streams get a listener before a test adds to them, whichever screen is shown. Until
        // a test adds a value, the screens have neither customers nor a company profile.
        keep.push_back(c->listen(customersProvider, [](const state::AsyncValue<QList<Customer>>&) {}));
        keep.push_back(c->listen(companyStreamProvider, [](const state::AsyncValue<Company>&) {}));
    }
    void TearDown() override {
        // The bars are looked up through the screen, so they are hidden while it still exists. The
        // screen in turn was built on the container and has to go before it; the last drain
        // handles events left behind by the teardown.
        if (screen) ui::hideSnackBars(screen.get());
        screen.reset();
        keep.clear();
        c.reset();
        routerView.reset();
        drainEvents();
    }
    // Takes ownership of the screen and deletes the one shown before, so pointers into the earlier
    // screen must not be used after a second call. The type is passed through so that the caller
    // keeps access to the screen's own methods.
    template <typename S>
    S* show(S* s) {
        screen.reset(s);
        s->resize(1000, 900);
        s->show();
        drainEvents();
        return s;
    }
    // Gives an empty string when no bar is shown, so a comparison fails cleanly instead of reading
    // from an empty list.
    QString lastMessage() {
        const auto bars = ui::snackBarsOf(screen.get());
        return bars.isEmpty() ? QString() : bars.last()->message();
    }

    std::shared_ptr<LocalOffersRepository> repo = std::make_shared<LocalOffersRepository>(QDate(2000, 1, 1));
    async::StreamController<QList<Customer>> customers;
    async::StreamController<Company> companies;
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::unique_ptr<state::ProviderContainer> c;
    std::vector<async::Subscription> keep;
    std::unique_ptr<QWidget> screen;
};

TEST_F(OfferScreensTest, TheListCountsSumsAndDeletesAfterAsking) {
    const QDate today = QDate::currentDate();
    await(repo->save(quote(u"a"_s, today, 100.10, u"Wohnhaus"_s, u"Bau Berg"_s)));
    // This quote has neither title nor customer and costs nothing. It therefore counts as the
    // second quote without changing the sum of 100.10, and its card has to fall back to the
    // weekday as heading.
    await(repo->save(quote(u"b"_s, today, 0)));
    auto* list = show(new OffersScreen(*c));
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 2; }));
    EXPECT_EQ(list->countText(), u"2 Angebote");
    EXPECT_EQ(list->sumText(), u"100,10\u00A0€");
    OffersScreen::Card* untitled = nullptr;
    for (auto* card : list->cards())
        if (card->offer().id == u"b") untitled = card;
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->heading(), weekdayName(AppL10nDe(), today));
    EXPECT_TRUE(untitled->detail().startsWith(u"AN-b · "_s));

    // The task cannot finish before the dialog is answered, so it is held here and awaited after
    // reject() or accept(). Awaiting it at once would block the test.
    auto cancelled = list->confirmDelete(untitled->offer());
    ui::AppDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = list->findChild<ui::AppDialog*>()) && dialog->isVisible(); }));
    dialog->reject();
    await(std::move(cancelled));
    EXPECT_EQ(list->cards().size(), 2) << "cancelling keeps the quote";

    auto deleting = list->confirmDelete(untitled->offer());
    // Asking for visibility as well keeps the dialog rejected above, should it still be a child of
    // the list, from being taken for the new one.
    ASSERT_TRUE(waitUntil([&] { return (dialog = list->findChild<ui::AppDialog*>()) && dialog->isVisible(); }));
    dialog->accept();
    await(std::move(deleting));
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 1; }));
    EXPECT_EQ(list->countText(), u"1 Angebot");
    QTest::mouseClick(list->cards()[0]->card(), Qt::LeftButton);
    EXPECT_EQ(router->current().location(), u"/offers/a");
}

TEST_F(OfferScreensTest, ThePageShowsThePaperAndMails) {
    // The quote names customer c1 before any customer has arrived; the match is made once the
    // stream below delivers one with that id.
    await(repo->save(quote(u"q"_s, QDate(2026, 3, 5), 80, u"Fassade"_s).copyWith({.customerId = u"c1"_s})));
    auto* page = show(new OfferDetailScreen(*c, u"q"_s));
    ASSERT_TRUE(waitUntil([&] { return page->shown() == OfferDetailScreen::Shown::quote; }));
    EXPECT_EQ(page->titleText(), u"Angebot AN-q");
    EXPECT_FALSE(page->mailButton()->isEnabled()) << "no profile yet";
    EXPECT_FALSE(page->printButton()->isEnabled());
    companies.add(Company{.name = u"Malerbetrieb"_s});
    customers.add({Customer{.id = u"c1"_s, .firstName = u"Eva"_s}});
    ASSERT_TRUE(waitUntil([&] { return page->mailButton()->isEnabled(); }));
    EXPECT_TRUE(page->paper()->isVisibleTo(page));
    EXPECT_GE(page->paper()->sheetHeight(), DocumentPaper::minimumSheetHeight);
    const BusinessDocument& shown = page->paper()->document();
    EXPECT_EQ(shown.title, u"Angebot AN-q");
    EXPECT_EQ(shown.intro, u"Fassade");
    ASSERT_EQ(shown.lines.size(), 1);
    EXPECT_TRUE(shown.lines[0].description.startsWith(u"Streichen"_s));
    EXPECT_DOUBLE_EQ(shown.lines[0].amount, 80);

    // The customer is known but has no address, so mail() ends with a message and no request
    // reaches the service.
    await(page->mail());
    EXPECT_EQ(lastMessage(), u"Für diesen Kunden ist keine E-Mail hinterlegt.");
    EXPECT_TRUE(service.requests("POST", "/functions/v1/send-invoice").isEmpty());

    // The new list replaces the old one under the same customer id, now with an address. The
    // events are drained so that the page sees it before mail() is called again.
    customers.add({Customer{.id = u"c1"_s, .firstName = u"Eva"_s, .email = u"eva@bau.demo"_s}});
    drainEvents();
    service.on("POST", "/functions/v1/send-invoice", FakeReply::json(QJsonObject{{u"ok"_s, true}}));
    await(page->mail());
    EXPECT_EQ(lastMessage(), u"Angebot gesendet");
    const auto calls = service.requests("POST", "/functions/v1/send-invoice");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].json().toObject().value(u"subject"_s).toString(), u"Angebot AN-q");

    // From here on page is gone, as show() deletes the screen it replaces. No quote was saved
    // under this id, so the page settles on its missing state.
    auto* missing = show(new OfferDetailScreen(*c, u"none"_s));
    ASSERT_TRUE(waitUntil([&] { return missing->shown() == OfferDetailScreen::Shown::missing; }));
    EXPECT_EQ(missing->missingText(), u"Für diesen Monat gibt es noch kein Angebot.");
}

}  // namespace
}  // namespace offers_screens_test
