/*
 * Opens the detail screen for customer "c1" and feeds it by hand through three stream controllers
 * for customers, invoices and offers. Provider overrides connect those streams to the screen, so a
 * test decides when a list arrives and can look at the state before it does. The figures, facts
 * and cards are read back from the screen, with label and value joined by a bar. Clicks are
 * checked through the location of a real router whose pages are blank widgets.
 */
#include "features/customers/presentation/customer_detail_screen.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_card.h"
#include "features/customers/data/providers.h"
#include "features/invoices/data/providers.h"
#include "features/offers/data/providers.h"
#include "routing/app_router.h"
#include "support/event_loop.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace customer_detail_screen_test {
namespace {

// One position with quantity 1 and a VAT rate of 0 makes the invoice total equal to the amount
// passed in, so expected sums can be added up from the arguments.
Invoice bill(const QString& id, double gross, InvoiceStatus status, QDate date, const QString& customer = u"c1"_s) {
    return Invoice{.id = id, .number = u"RE-"_s + id, .customerId = customer, .status = status, .date = date,
                   .positions = {InvoicePosition{.id = id, .quantity = 1, .unitPrice = gross, .vatRate = 0}}};
}

class CustomerDetailTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        router::RouterConfig config;
        const auto page = [](const router::RouteMatch&) { return new QWidget(); };
        // The pages are empty because only the resulting location matters. The route patterns must
        // hold the parameters the screen fills in, the invoice and offer ids.
        config.routes = {{.path = u"/"_s, .name = u"home"_s, .screen = page},
                         {.path = u"/customers"_s, .name = u"customers"_s, .screen = page},
                         {.path = u"/invoices/:invoiceId"_s, .name = u"invoiceDetail"_s, .screen = page},
                         {.path = u"/offers/:offerId/edit"_s, .name = u"offerEdit"_s, .screen = page}};
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {customersProvider.overrideWith([this](state::Ref&) { return customers.stream(); }),
                          allInvoicesProvider.overrideWith([this](state::Ref&) { return invoices.stream(); }),
                          allOffersProvider.overrideWith([this](state::Ref&) { return offers.stream(); }),
                          appL10nProvider.overrideWithValue(AppL10nDe()),
                          goRouterProvider.overrideWithValue(router)}});
        // Keeps the customers provider listened to for the whole test, independent of the screen.
        keep.push_back(c->listen(customersProvider, [](const state::AsyncValue<QList<Customer>>&) {}));
    }
    void TearDown() override {
        // The order matters: the screen works on a reference to the container, so it goes first,
        // then the subscriptions, then the container itself. Draining the events last lets pending
        // deletions and callbacks run before the next test.
        screen.reset();
        keep.clear();
        c.reset();
        routerView.reset();
        drainEvents();
    }
    CustomerDetailScreen* open() {
        // The id is fixed, so a test has to add a customer "c1" before the screen shows anything
        // of it.
        screen = std::make_unique<CustomerDetailScreen>(*c, u"c1"_s);
        screen->resize(1000, 900);
        screen->show();
        drainEvents();
        return screen.get();
    }

    async::StreamController<QList<Customer>> customers;
    async::StreamController<QList<Invoice>> invoices;
    async::StreamController<QList<Offer>> offers;
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::unique_ptr<state::ProviderContainer> c;
    std::vector<async::Subscription> keep;
    std::unique_ptr<CustomerDetailScreen> screen;
};

TEST_F(CustomerDetailTest, SumsCountsAndTheFourNewestDocuments) {
    CustomerDetailScreen* s = open();
    EXPECT_FALSE(s->showsCustomer());
    // Until the customer is known the title is the general one.
    EXPECT_EQ(s->titleText(), u"Kunden");
    customers.add({Customer{.id = u"c1"_s, .kind = CustomerKind::person, .firstName = u"Eva"_s, .lastName = u"Lindner"_s,
                            .email = u"eva@bau.demo"_s, .city = u"Graz"_s}});
    ASSERT_TRUE(waitUntil([&] { return s->showsCustomer(); }));
    EXPECT_EQ(s->figures().value(0), u"Offen|0,00\u00A0€") << "lists not yet there count as empty";

    const QDate d(2026, 3, 1);
    // Six invoices belong to "c1"; the one over 999 belongs to another customer and must not
    // count. The dates rise with the ids, so "6" is the newest.
    invoices.add({bill(u"1"_s, 100, InvoiceStatus::draft, d), bill(u"2"_s, 50, InvoiceStatus::sent, d.addDays(1)),
                  bill(u"3"_s, 20, InvoiceStatus::paid, d.addDays(2)), bill(u"4"_s, 30, InvoiceStatus::cancelled, d.addDays(3)),
                  bill(u"5"_s, 5, InvoiceStatus::draft, d.addDays(4)), bill(u"6"_s, 5, InvoiceStatus::draft, d.addDays(5)),
                  bill(u"x"_s, 999, InvoiceStatus::sent, d, u"other"_s)});
    offers.add({Offer{.id = u"o1"_s, .date = d, .title = QString(), .price = 80, .customerId = u"c1"_s}});
    // Six invoices but four cards: the newest ones, 6, 5, 4 and 3.
    ASSERT_TRUE(waitUntil([&] { return s->invoiceCards().size() == 4; }));
    // Open is the sent invoice alone, 50. The total is 100 + 50 + 20 + 5 + 5 = 180: drafts and
    // paid ones are in, the cancelled 30 is out. The count of 6 still includes the cancelled one.
    EXPECT_EQ(s->figures(), (QStringList{u"Offen|50,00\u00A0€"_s, u"Gesamt|180,00\u00A0€"_s, u"Rechnungen|6"_s,
                                         u"Angebote|1"_s}));
    EXPECT_EQ(s->quoteTitles(), QStringList{u"Angebote"_s}) << "a quote without title";
    // Facts without a value are left out; there is no row for the missing phone or VAT id.
    EXPECT_EQ(s->facts(), (QStringList{u"E-MAIL|eva@bau.demo"_s, u"ANSCHRIFT|Graz"_s}));

    QTest::mouseClick(s->invoiceCards().first(), Qt::LeftButton);
    // The first card leads to invoice 6, which confirms the newest-first order.
    EXPECT_EQ(router->current().location(), u"/invoices/6");
    QTest::mouseClick(s->quoteCards().first(), Qt::LeftButton);
    EXPECT_EQ(router->current().location(), u"/offers/o1/edit");

    // A list without "c1" is how a deletion reaches the screen; it must stop showing the customer
    // and not keep the last state.
    customers.add({});
    ASSERT_TRUE(waitUntil([&] { return !s->showsCustomer(); })) << "deleted while shown";
}

TEST_F(CustomerDetailTest, ANoteAloneIsNotShown) {
    CustomerDetailScreen* s = open();
    customers.add({Customer{.id = u"c1"_s, .firmName = u"Bau Berg"_s, .note = u"Nur vormittags"_s}});
    ASSERT_TRUE(waitUntil([&] { return s->showsCustomer(); }));
    // Neither the company name nor the note counts as a fact. With no contact data or address the
    // placeholder stands alone, and the note stays empty although the customer has one.
    EXPECT_EQ(s->facts(), QStringList{u"Noch nichts erfasst."_s});
    EXPECT_EQ(s->note(), u"");
}

}  // namespace
}  // namespace customer_detail_screen_test
