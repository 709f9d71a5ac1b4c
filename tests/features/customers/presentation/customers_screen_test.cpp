/*
 * Drives the customer list as a user would, by typing, clicking and triggering menu actions, and
 * checks rows, notices, snack bars and the router's location. Changes travel from the repository
 * through the container to the screen asynchronously, so the tests wait or drain events before
 * they look. The in-memory store starts with two customers, customer-1 and customer-2, which the
 * expected row counts build on.
 */
#include "customer_screen_fixture.h"

#include "core/widgets/empty_state.h"
#include "core/widgets/page_header.h"
#include "features/customers/presentation/customers_screen.h"
#include "ui/text.h"
#include "features/customers/data/local_customers_repository.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace customer_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;
using Row = CustomersScreen::Row;

namespace {

class CustomersScreenTest : public CustomerScreenTest {
protected:
    // The rows arrive after the screen is shown, hence the wait for their count. A wrong count is
    // reported but does not stop the test, because a fatal assertion cannot be used in a function
    // that returns a value.
    CustomersScreen* open(int count, int width = 1000) {
        auto* screen = show(new CustomersScreen(*container), width);
        EXPECT_TRUE(waitUntil([&] { return screen->rows().size() == count; }));
        return screen;
    }
    static QStringList names(CustomersScreen* screen) {
        QStringList out;
        for (Row* r : screen->rows()) out << r->nameText()->sourceText();
        return out;
    }
};

TEST_F(CustomersScreenTest, ListsTheCustomersInListOrderWithInitialAndFacts) {
    // With no name at all, this customer covers the "?" avatar, the hidden facts line and the
    // first place in the list. The two saved here and the two already in the store make four.
    await(customers->inner.save(Customer{.id = u"blank"_s}));
    await(customers->inner.save(Customer{.id = u"p"_s, .kind = CustomerKind::person, .firstName = u"élan"_s,
                                         .lastName = u"Roth"_s, .email = u"e@roth.at"_s,
                                         .city = u"Graz"_s}));
    auto* screen = open(4);
    // The order fits a comparison by character code: é is U+00E9 and comes after H and S, whereas
    // a dictionary order would put élan ahead of both.
    EXPECT_EQ(names(screen), (QStringList{QString(), u"Hausverwaltung Venmoor GmbH"_s, u"Selvar Quarnet"_s, u"élan Roth"_s}));
    const QList<Row*> rows = screen->rows();
    EXPECT_EQ(rows[0]->avatarLetter(), u"?"_s);
    EXPECT_TRUE(rows[0]->detailText()->isHidden());
    EXPECT_EQ(rows[3]->avatarLetter(), u"É"_s);
    EXPECT_EQ(rows[3]->detailText()->sourceText(), u"e@roth.at · Graz"_s) << "a person shows no person name again";
    const Customer venmoor = LocalCustomersRepository::demoCustomers()[0];
    EXPECT_EQ(rows[1]->detailText()->sourceText(), u"Ilvie Venmoor · "_s + venmoor.email + u" · "_s + venmoor.city);
    // The input is a plain e followed by a combining accent, two code units for one visible
    // letter. Taking just the first unit would give a bare E.
    EXPECT_EQ(Row::initialOf(u"e\u0301va"_s), u"E\u0301"_s) << "the first user-perceived character";
    EXPECT_TRUE(screen->emptyCard()->isHidden());
}

TEST_F(CustomersScreenTest, SearchFiltersAndTheEmptyNoticeTellsNothingFoundFromNoCustomers) {
    auto* screen = open(2);
    // Spaces around the text and its case must not matter: this has to find Selvar Quarnet.
    typeInto(screen->searchField(), u"  QUARN "_s);
    drainEvents();
    EXPECT_EQ(names(screen), QStringList{u"Selvar Quarnet"_s});
    typeInto(screen->searchField(), u"zzz"_s);
    drainEvents();
    EXPECT_TRUE(screen->rows().isEmpty());
    EXPECT_FALSE(screen->emptyCard()->isHidden());
    EXPECT_EQ(screen->emptyState()->message(), u"Nichts gefunden. Filter anpassen."_s);

    // "zzz" is still in the search field, so the notice has to change because the store is empty
    // and not because the filter did.
    await(customers->inner.remove(u"customer-1"_s));
    await(customers->inner.remove(u"customer-2"_s));
    ASSERT_TRUE(waitUntil([&] { return screen->emptyState()->message() == u"Noch keine Kunden."_s; }))
        << "an empty firm says so whatever the search";
    setLanguage(QLocale::Albanian);
    EXPECT_EQ(screen->emptyState()->message(), u"Ende asnjë klient."_s);
    EXPECT_EQ(screen->searchField()->placeholderText(), u"Kërko klient"_s);
}

TEST_F(CustomersScreenTest, AFailedFirstLoadShowsTheEmptyFirmNotice) {
    // Set before the screen exists, as the flag counts when the stream is requested. open() is of
    // no use here, since no rows will come.
    customers->failWatch = true;
    auto* screen = show(new CustomersScreen(*container));
    ASSERT_TRUE(waitUntil([&] { return container->read(customersProvider).hasError(); }));
    drainEvents();
    EXPECT_FALSE(screen->emptyCard()->isHidden());
    EXPECT_EQ(screen->emptyState()->message(), u"Noch keine Kunden."_s);
}

TEST_F(CustomersScreenTest, RowsLeadToThePageAndTheEditorAndDeleteWithoutAsking) {
    auto* screen = open(2);
    QTest::mouseClick(screen->rows()[1], Qt::LeftButton, {}, QPoint(120, 20));
    drainEvents();
    EXPECT_EQ(location(), u"/customers/customer-2"_s);

    // Navigation moves the router, whose pages live in a different widget, so the list screen and
    // this row stay usable afterwards.
    Row* venmoor = screen->rows()[0];
    ASSERT_EQ(venmoor->menu()->actions().size(), 2);
    EXPECT_EQ(venmoor->menu()->actions()[0]->text(), u"Bearbeiten"_s);
    EXPECT_EQ(venmoor->menu()->actions()[1]->text(), u"Löschen"_s);
    venmoor->menu()->actions()[0]->trigger();
    drainEvents();
    EXPECT_EQ(location(), u"/customers/customer-1/edit"_s);

    // A failed delete says so; the customer stays.
    customers->failWrites = true;
    venmoor->menu()->actions()[1]->trigger();
    drainEvents();
    EXPECT_EQ(screen->rows().size(), 2);
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    // Clears the bar of the refused delete, so that the empty snack text further down speaks for
    // the second attempt.
    ui::hideSnackBars(screen);
    customers->failWrites = false;
    venmoor->menu()->actions()[1]->trigger();
    ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 1; }));
    EXPECT_EQ(names(screen), QStringList{u"Selvar Quarnet"_s});
    EXPECT_TRUE(snackText().isEmpty());

    QTest::mouseClick(screen->newButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(location(), u"/customers/new"_s);
    // The location is /customers/new at this point, yet the list's own back button leads to the
    // home page.
    QTest::mouseClick(screen->header()->backButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(location(), u"/"_s);
}

TEST_F(CustomersScreenTest, DeletingACustomerThatIsGoneAlreadySaysSo) {
    auto* screen = open(2);
    QAction* remove = screen->rows()[0]->menu()->actions()[1];
    // No events are drained between the two triggers, so the row and its action are still there
    // for the second.
    remove->trigger();
    // Again before the list has caught up: there is nothing left to delete.
    remove->trigger();
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 1; }));
    EXPECT_EQ(names(screen), QStringList{u"Selvar Quarnet"_s});

    setLanguage(QLocale::Albanian);
    // Fetched anew, because the earlier action belonged to the row that was deleted. Row 0 is now
    // customer-2.
    remove = screen->rows()[0]->menu()->actions()[1];
    remove->trigger();
    remove->trigger();
    // Waits for the exact Albanian text, as the German bar from before may still be showing and
    // would satisfy a check for any text.
    ASSERT_TRUE(waitUntil([&] { return snackText() == u"Diçka shkoi keq"_s; }));
}

}  // namespace
