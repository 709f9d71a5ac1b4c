/*
 * Covers choosing a customer, from the search that makes suggestions, through the picker widget,
 * to the controller that stores new customers. The search filters a list and may append an entry
 * for creating a customer from the typed text. The picker shows these options, reports choices
 * through a callback and offers a small form for a new person. In the picker tests that callback
 * appends to changes, where an empty value means that no customer is chosen. Lists and saves come
 * from the fixture's repository, whose flags delay the list or make writes fail.
 */
#include "customer_screen_fixture.h"

#include "features/customers/domain/customer_search.h"
#include "features/customers/presentation/customer_picker.h"
#include "features/customers/presentation/customers_controller.h"
#include "ui/suggestion_field.h"
#include "ui/text.h"
#include "features/customers/data/local_customers_repository.h"

#include <QAbstractButton>
#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace customer_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

QStringList namesOf(const QList<Customer>& customers) {
    QStringList out;
    // A leading "+" marks the create entry, so the expected lists can tell it from a real customer
    // of the same name. Its text is taken straight from the company field.
    for (const Customer& c : customers) out << (CustomerSearch::isCreateSuggestion(c) ? u"+"_s + c.firmName : c.displayName());
    return out;
}

TEST(CustomerSuggestions, FirstFourForABlankTextMatchesAndTheCreateSuggestion) {
    const QList<Customer> list{
        {.id = u"1"_s, .firmName = u"Alpha Bau"_s, .city = u"Wien"_s, .vatId = u"ATU9"_s},
        {.id = u"2"_s, .kind = CustomerKind::person, .firstName = u"Örs"_s, .lastName = u"Berg"_s, .vatId = u"ATU1"_s},
        {.id = u"3"_s, .firmName = u"Bergwerk"_s, .email = u"info@bergwerk.at"_s},
        {.id = u"4"_s, .firmName = u"Delta"_s},
        {.id = u"5"_s, .firmName = u"Echo"_s},
    };
    const CustomerSearch search(list);
    const struct {
        QString text;
        QStringList names;
    } cases[] = {
        {u""_s, {u"Alpha Bau"_s, u"Örs Berg"_s, u"Bergwerk"_s, u"Delta"_s}},
        {u"   "_s, {u"Alpha Bau"_s, u"Örs Berg"_s, u"Bergwerk"_s, u"Delta"_s}},
        {u"berg"_s, {u"Örs Berg"_s, u"Bergwerk"_s, u"+berg"_s}},
        {u"  BERGWERK "_s, {u"Bergwerk"_s}},
        {u"ÖRS"_s, {u"Örs Berg"_s, u"+ÖRS"_s}},
        {u"wien"_s, {u"Alpha Bau"_s, u"+wien"_s}},
        {u"wien alp"_s, {u"+wien alp"_s}},
        {u"wien atu"_s, {u"Alpha Bau"_s, u"+wien atu"_s}},  // across the city and the VAT id
        {u"zzz"_s, {u"+zzz"_s}},
    };
    for (const auto& c : cases) EXPECT_EQ(namesOf(search.suggestions(c.text)), c.names) << c.text.toStdString();

    // A search without a list is usable: it has nothing to offer for a blank text and only the
    // create entry for a typed one.
    const CustomerSearch none;
    EXPECT_TRUE(none.suggestions(u""_s).isEmpty());
    const QList<Customer> onlyCreate = none.suggestions(u" Neu Bau "_s);
    ASSERT_EQ(onlyCreate.size(), 1);
    // A fixed marker id, not one to store. The picker has to replace it when it saves the
    // customer.
    EXPECT_EQ(onlyCreate[0].id, u"__new__"_s);
    EXPECT_EQ(onlyCreate[0].kind, CustomerKind::organisation);
    EXPECT_EQ(onlyCreate[0].firmName, u"Neu Bau"_s);
}

// Puts a picker into a window and records what it reports. The tests compare the size of changes
// as well as its content, because a report too many is as wrong as a missing one.
class CustomerPickerTest : public CustomerScreenTest {
protected:
    // A picker in a window with a second field to move the focus to.
    CustomerPicker* open(std::optional<QString> selected = std::nullopt) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* picker = new CustomerPicker(*container, selected,
                                          [this](const std::optional<Customer>& c) { changes << c; }, page);
        column->addWidget(picker);
        other = new QLineEdit(page);
        column->addWidget(other);
        column->addStretch(1);
        show(page, 700, 600);
        // The focus starts outside the picker, so that focusing its field later is a real change
        // and can open the popup.
        other->setFocus();
        drainEvents();
        return picker;
    }
    void loaded(int count = 2) {
        // Two is the number of demo customers. A failed assertion here leaves only this helper,
        // and the test body goes on.
        ASSERT_TRUE(waitUntil([&] { return container->read(customersProvider).valueOr({}).size() == count; }));
        drainEvents();
    }
    QList<std::optional<Customer>> changes;
    QLineEdit* other = nullptr;
};

TEST_F(CustomerPickerTest, AFocusedEmptyFieldOffersTheFirstFourAndTypingFiltersWithTheCreateEntry) {
    // The name doubles as the id, which makes the chosen id readable in the assertions. With the
    // two demo customers the list has five entries.
    for (const QString& name : {u"Alpha Bau"_s, u"Beta Maler"_s, u"Gamma Holz"_s})
        await(customers->inner.save(Customer{.id = name, .firmName = name, .city = u"Graz"_s}));
    auto* picker = open();
    loaded(5);
    ui::SuggestionField* f = picker->field();
    f->edit()->setFocus();
    drainEvents();
    ASSERT_TRUE(f->popupShown());
    // The list is sorted by name, so "Selvar Quarnet" is fifth and falls outside the first four.
    EXPECT_EQ(f->shownOptions(),
              (QStringList{u"Alpha Bau"_s, u"Beta Maler"_s, u"Gamma Holz"_s, u"Hausverwaltung Venmoor GmbH"_s}));
    EXPECT_EQ(f->optionRows()[0].subtitle, u"Graz"_s);

    QTest::keyClicks(f->edit(), u"maler"_s);
    drainEvents();
    EXPECT_EQ(f->shownOptions(), (QStringList{u"Beta Maler"_s, u"„maler“ als neuen Kunden anlegen"_s}));
    EXPECT_TRUE(changes.isEmpty()) << "typing alone reports nothing";
    EXPECT_TRUE(picker->clearAction()->isVisible()) << "a clear button once there is text";

    // The exact name in other capitals: no create entry.
    typeInto(f->edit(), u"BETA maler"_s);
    drainEvents();
    EXPECT_EQ(f->shownOptions(), QStringList{u"Beta Maler"_s});
    // Return takes the only option. The field then shows the stored spelling, "Beta Maler", and
    // not the capitals that were typed.
    QTest::keyClick(f->edit(), Qt::Key_Return);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0]->id, u"Beta Maler"_s);
    EXPECT_EQ(picker->selectedId(), u"Beta Maler"_s);
    EXPECT_EQ(f->text(), u"Beta Maler"_s);
    // Choosing by keyboard must not move the focus away from the field.
    EXPECT_TRUE(f->edit()->hasFocus());
    EXPECT_TRUE(picker->addressText()->isVisible()) << "a city alone makes one address line";
    EXPECT_EQ(picker->addressText()->sourceText(), u"Graz"_s);
}

TEST_F(CustomerPickerTest, TheChosenCustomersAddressStaysUntilTheClearButton) {
    auto* picker = open();
    loaded();
    ui::SuggestionField* f = picker->field();
    typeInto(f->edit(), u"venmoor"_s);
    drainEvents();
    ASSERT_TRUE(f->popupShown());
    QListWidget* list = f->popupList();
    // Item views take mouse events on their viewport, and visualItemRect gives its coordinates
    // there; a click sent to the list widget itself would miss the item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    drainEvents();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0]->id, u"customer-1"_s);
    EXPECT_EQ(f->text(), u"Hausverwaltung Venmoor GmbH"_s);
    EXPECT_TRUE(picker->addressText()->isVisible());
    EXPECT_EQ(picker->addressText()->sourceText(),
              LocalCustomersRepository::demoCustomers()[0].addressLines().join(u", "_s));

    typeInto(f->edit(), {});
    drainEvents();
    // The field text and the choice are separate states. Emptying the text hides the clear button
    // but leaves the customer and its address in place.
    EXPECT_EQ(changes.size(), 1) << "emptying by typing keeps the choice";
    EXPECT_TRUE(picker->addressText()->isVisible());
    EXPECT_FALSE(picker->clearAction()->isVisible());

    // The clear button follows the text, so one character is needed to bring it back before it can
    // be used.
    QTest::keyClicks(f->edit(), u"x"_s);
    ASSERT_TRUE(picker->clearAction()->isVisible());
    picker->clearAction()->trigger();
    drainEvents();
    ASSERT_EQ(changes.size(), 2);
    // Only the clear button withdraws the choice, and it reports this as an empty value.
    EXPECT_FALSE(changes[1].has_value());
    EXPECT_EQ(f->text(), QString());
    EXPECT_FALSE(picker->addressText()->isVisible());
}

TEST_F(CustomerPickerTest, TheCreateEntrySavesATrimmedOrganisationAndHandsItBack) {
    auto* picker = open();
    loaded();
    ui::SuggestionField* f = picker->field();
    typeInto(f->edit(), u"  Neubau Kern  "_s);
    drainEvents();
    // The entry quotes the trimmed text, the same name that is saved on Enter.
    ASSERT_EQ(f->shownOptions(), QStringList{u"„Neubau Kern“ als neuen Kunden anlegen"_s});
    QTest::keyClick(f->edit(), Qt::Key_Enter);
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
    ASSERT_TRUE(changes[0].has_value());
    EXPECT_EQ(changes[0]->firmName, u"Neubau Kern"_s);
    EXPECT_EQ(changes[0]->kind, CustomerKind::organisation);
    // The marker id of the suggestion must not reach the store; a second created customer would
    // otherwise replace the first.
    EXPECT_EQ(changes[0]->id.size(), 36) << "a fresh id, never the suggestion's";
    EXPECT_EQ(f->text(), u"Neubau Kern"_s);
    ASSERT_EQ(customers->saved.size(), 1);
    EXPECT_EQ(customers->saved[0].id, changes[0]->id);
    // Waits until the new customer is in the list, so the failing save below starts from a settled
    // state.
    ASSERT_TRUE(waitUntil([&] { return container->read(customersProvider).valueOr({}).size() == 3; }));

    // A failed save: no customer chosen, the text stays, the controller holds the error.
    customers->failWrites = true;
    typeInto(f->edit(), u"Zweitbau"_s);
    QTest::keyClick(f->edit(), Qt::Key_Enter);
    drainEvents();
    // The customer created before was still chosen. Typing a new name and failing to save it drops
    // that choice and reports this once.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_FALSE(changes[1].has_value()) << "the form learns that no customer is chosen";
    EXPECT_EQ(f->text(), u"Zweitbau"_s);
    EXPECT_TRUE(container->read(customersControllerProvider).hasError());
}

TEST_F(CustomerPickerTest, AFailedCreateSaysSoAndLeavesNoCustomerChosen) {
    auto* picker = open(u"customer-1"_s);
    loaded();
    ui::SuggestionField* f = picker->field();
    ASSERT_EQ(f->text(), u"Hausverwaltung Venmoor GmbH"_s);
    // The test starts with a chosen customer, so the failure has something to lose: the field
    // shows another name afterwards, and keeping the old id behind it would attach the wrong
    // customer.
    ASSERT_EQ(picker->selectedId(), u"customer-1"_s);

    customers->failWrites = true;
    typeInto(f->edit(), u"Neubau Kern"_s);
    drainEvents();
    QTest::keyClick(f->edit(), Qt::Key_Enter);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_EQ(f->text(), u"Neubau Kern"_s) << "the typed name stays to try again";
    EXPECT_FALSE(picker->selectedId().has_value()) << "the typed name is no customer";
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes[0].has_value()) << "the form learns that no customer is chosen";
    EXPECT_FALSE(picker->addressText()->isVisible());

    // The person form says so too, and keeps its texts.
    QTest::mouseClick(picker->newCustomerButton(), Qt::LeftButton);
    // The message expected next has the same text as the one already shown. Without hiding it
    // first, the wait below would be satisfied by the old one.
    ui::hideSnackBars(window.get());
    QTest::keyClicks(picker->lastNameField(), u"Hoxha"_s);
    QTest::mouseClick(picker->personSaveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen"_s);
    EXPECT_TRUE(picker->personFormOpen());
    // No customer was chosen before the person form failed, so there is no change to report and
    // the count stays at 1.
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(CustomerPickerTest, ThePersonFormCreatesAPersonWithAtLeastOneName) {
    auto* picker = open();
    loaded();
    QTest::mouseClick(picker->newCustomerButton(), Qt::LeftButton);
    ASSERT_TRUE(picker->personFormOpen());
    EXPECT_TRUE(picker->personForm()->isVisible());

    QTest::keyClicks(picker->emailField(), u"x@y.at"_s);
    // An e-mail address alone isn't enough: the save needs a first or a last name, and without one
    // the form stays open without writing.
    QTest::mouseClick(picker->personSaveButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(customers->saved.isEmpty()) << "neither name: nothing happens";
    EXPECT_TRUE(picker->personFormOpen());

    customers->failWrites = true;
    // Typed in small letters, the name ends up as "Hoxha": the field capitalises the first letter.
    QTest::keyClicks(picker->lastNameField(), u"hoxha"_s);
    // Return in the e-mail field submits the form like its button.
    QTest::keyClick(picker->emailField(), Qt::Key_Return);
    drainEvents();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(picker->personFormOpen()) << "a failed save keeps the form and its texts";
    EXPECT_EQ(picker->lastNameField()->text(), u"Hoxha"_s);

    customers->failWrites = false;
    QTest::mouseClick(picker->personSaveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
    const Customer& made = *changes[0];
    EXPECT_EQ(made.kind, CustomerKind::person);
    // One name is enough, and the other is stored empty.
    EXPECT_EQ(made.firstName, QString());
    EXPECT_EQ(made.lastName, u"Hoxha"_s);
    EXPECT_EQ(made.email, u"x@y.at"_s);
    EXPECT_EQ(picker->field()->text(), u"Hoxha"_s);
    EXPECT_FALSE(picker->personFormOpen());
    // The form is emptied only after success, so the next person starts with blank fields.
    EXPECT_TRUE(picker->lastNameField()->text().isEmpty());
    EXPECT_TRUE(picker->emailField()->text().isEmpty());
}

TEST_F(CustomerPickerTest, TheSelectedCustomerFillsTheFieldOnceWhenTheListArrives) {
    // Has to be set before the picker opens, so that it knows the selected id but not yet the
    // customer behind it.
    customers->holdWatch = true;
    auto* picker = open(u"customer-2"_s);
    EXPECT_EQ(picker->field()->text(), QString());
    // Still loading: a typed text offers only the create entry.
    typeInto(picker->edit(), u"Selvar"_s);
    drainEvents();
    // "Selvar Quarnet" would match, but the list isn't there yet, so no existing customer can be
    // offered.
    EXPECT_EQ(picker->field()->shownOptions(), QStringList{u"„Selvar“ als neuen Kunden anlegen"_s});
    typeInto(picker->edit(), {});
    // The text is emptied and the focus moved away, so the arriving list finds the field untouched
    // and can fill in the selected name.
    other->setFocus();

    customers->pending->add(LocalCustomersRepository::demoCustomers());
    ASSERT_TRUE(waitUntil([&] { return picker->field()->text() == u"Selvar Quarnet"_s; }));
    EXPECT_TRUE(picker->addressText()->isVisible());
    // A later id from outside doesn't rewrite the text. Filling happens once, and it isn't
    // reported as a change since nobody chose anything.
    picker->setSelectedId(u"customer-1"_s);
    drainEvents();
    EXPECT_EQ(picker->field()->text(), u"Selvar Quarnet"_s) << "filled once only";
    EXPECT_TRUE(changes.isEmpty());
}

// Uses the controller without a widget. Failures come back as an empty value or false and are kept
// in the provider's state, so callers don't need to catch exceptions.
TEST(CustomersControllerTest, SavesAndDeletesThroughTheStoreAndKeepsFailures) {
    auto repo = std::make_shared<FlakyCustomers>();
    state::ProviderContainer c(state::ContainerOptions{
        .overrides = {customersRepositoryProvider.overrideWithValue(std::static_pointer_cast<CustomersRepository>(repo))}});
    // The controller is held by reference below, so the provider is kept listened to while the
    // test uses it.
    auto sub = c.listen(customersControllerProvider, [](const CustomersController::Status&) {}, true);
    auto& controller = c.read(customersControllerProvider.notifier());
    const auto saved = await(controller.save(Customer{.id = u"n"_s, .firstName = u" Ana "_s}));
    ASSERT_TRUE(saved.has_value());
    // The customer comes back untrimmed, just as it was given.
    EXPECT_EQ(saved->firstName, u" Ana "_s);
    EXPECT_FALSE(c.read(customersControllerProvider).hasError());
    EXPECT_TRUE(await(controller.remove(u"n"_s)));

    repo->failWrites = true;
    EXPECT_FALSE(await(controller.save(Customer{.id = u"m"_s})).has_value());
    // The error outlasts the call and can be read afterwards from the state.
    EXPECT_TRUE(c.read(customersControllerProvider).hasError());
    EXPECT_FALSE(await(controller.remove(u"customer-1"_s)));
    repo->failWrites = false;
    // The refused removal left the customer in the store, so the second attempt finds it. Its
    // success also clears the error kept from before.
    EXPECT_TRUE(await(controller.remove(u"customer-1"_s)));
    EXPECT_FALSE(c.read(customersControllerProvider).hasError());
    testing_support::drainEvents();
}

}  // namespace
