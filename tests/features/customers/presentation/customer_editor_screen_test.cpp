/*
 * Drives the customer editor through its visible controls: texts are typed, buttons clicked, and
 * the result is read from the customers recorded by the fixture's repository and from the router
 * location. The editor is opened without an id to create a customer, or with one to edit, in which
 * case it waits for the customer list. Flags on the repository hold back or fail the list and
 * refuse writes. Saving through its inner store plays a change made elsewhere, as this doesn't
 * count among the recorded saves. A successful save leads back to the customer list.
 */
#include "customer_screen_fixture.h"

#include "core/widgets/error_view.h"
#include "core/widgets/page_header.h"
#include "features/customers/data/providers.h"
#include "features/customers/presentation/customer_editor_screen.h"
#include "support/stored_version_dialog.h"
#include "ui/controls.h"
#include "features/customers/data/local_customers_repository.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace customer_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

class CustomerEditorTest : public CustomerScreenTest {
protected:
    // Without an id the form is there at once; with an id the test has to wait for the form state
    // before it touches a field.
    CustomerEditorScreen* open(std::optional<QString> id, int width = 1000) {
        return show(new CustomerEditorScreen(*container, std::move(id)), width);
    }
    void type(CustomerEditorScreen* e, const QString& key, const QString& text) { typeInto(e->field(key), text); }
    // Draining handles what the click has queued. The tests still wait for the outcome, since
    // saving completes asynchronously.
    void save(CustomerEditorScreen* e) {
        QTest::mouseClick(e->saveButton(), Qt::LeftButton);
        drainEvents();
    }
};

TEST_F(CustomerEditorTest, CreatesAnOrganisationAndGoesBackToTheList) {
    router->goNamed(u"customerNew"_s);
    auto* editor = open(std::nullopt);
    ASSERT_EQ(editor->shown(), CustomerEditorScreen::Shown::form);
    EXPECT_EQ(editor->title(), u"Neuer Kunde"_s);
    // Segment 0 is the organisation and segment 1 the person; a new customer starts as an
    // organisation.
    EXPECT_EQ(editor->kindChoice()->selected(), 0);
    type(editor, u"company"_s, u"Dachdeckerei Sala "_s);
    type(editor, u"city"_s, u"Linz"_s);
    editor->noteField()->setPlainText(u"Zufahrt über den Hof"_s);
    save(editor);
    // Wait for the location before reading saved: the way back to the list comes after the save.
    ASSERT_TRUE(waitUntil([&] { return location() == u"/customers"_s; }));
    ASSERT_EQ(customers->saved.size(), 1);
    const Customer& c = customers->saved[0];
    EXPECT_EQ(c.kind, CustomerKind::organisation);
    EXPECT_EQ(c.firmName, u"Dachdeckerei Sala "_s) << "nothing is trimmed";
    EXPECT_EQ(c.city, u"Linz"_s);
    EXPECT_EQ(c.note, u"Zufahrt über den Hof"_s);
    // The editor was given no id, so it has to make one itself.
    EXPECT_EQ(c.id.size(), 36);
}

TEST_F(CustomerEditorTest, APersonHidesTheCompanyFieldsWhichKeepTheirTexts) {
    auto* editor = open(std::nullopt);
    type(editor, u"company"_s, u"Firma Eins"_s);
    QWidget* company = editor->field(u"company"_s);
    EXPECT_TRUE(company->isVisible());
    // Switching the kind only hides the company field. Its text stays in the widget, so switching
    // back by mistake loses nothing.
    QTest::mouseClick(editor->kindChoice()->segment(1), Qt::LeftButton);
    EXPECT_FALSE(company->isVisible());
    QTest::mouseClick(editor->kindChoice()->segment(0), Qt::LeftButton);
    EXPECT_TRUE(company->isVisible());
    EXPECT_EQ(editor->field(u"company"_s)->text(), u"Firma Eins"_s);

    QTest::mouseClick(editor->kindChoice()->segment(1), Qt::LeftButton);
    type(editor, u"first"_s, u"Besa"_s);
    type(editor, u"last"_s, u"Hoxha"_s);
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return customers->saved.size() == 1; }));
    EXPECT_EQ(customers->saved[0].kind, CustomerKind::person);
    EXPECT_EQ(customers->saved[0].displayName(), u"Besa Hoxha"_s);
}

TEST_F(CustomerEditorTest, EditingWaitsForTheListAndKeepsEveryUntouchedField) {
    Customer person = LocalCustomersRepository::demoCustomers()[1];
    person.kind = CustomerKind::person;
    person.firmName = u"Stored Firm"_s;
    person.contactPerson = u"Stored Contact"_s;
    person.note = u"Schlüssel beim Nachbarn"_s;
    // The inner store is written directly, which leaves saved empty and lets the later count of 1
    // mean the editor's own save.
    await(customers->inner.save(person));
    // Set before the editor opens, so the list stays pending until the test adds one. This makes
    // the loading state observable.
    customers->holdWatch = true;
    auto* editor = open(u"customer-2"_s);
    drainEvents();
    EXPECT_EQ(editor->shown(), CustomerEditorScreen::Shown::loading);
    EXPECT_EQ(editor->field(u"first"_s), nullptr) << "no field before the customer is known";
    // Without a save button in this state, an unfilled form can't be written over the stored
    // customer.
    EXPECT_EQ(editor->saveButton(), nullptr);

    customers->pending->add({LocalCustomersRepository::demoCustomers()[0], person});
    ASSERT_TRUE(waitUntil([&] { return editor->shown() == CustomerEditorScreen::Shown::form; }));
    EXPECT_EQ(editor->title(), u"Kunde bearbeiten"_s);
    // Segment 1 shows that the stored kind was taken over, not the default for new customers.
    EXPECT_EQ(editor->kindChoice()->selected(), 1);
    EXPECT_EQ(editor->field(u"first"_s)->text(), u"Selvar"_s);
    EXPECT_EQ(editor->noteField()->toPlainText(), u"Schlüssel beim Nachbarn"_s);
    type(editor, u"city"_s, u"Tirana"_s);
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/customers"_s; }));
    ASSERT_EQ(customers->saved.size(), 1);
    Customer expected = person;
    expected.city = u"Tirana"_s;
    const Customer& got = customers->saved[0];
    // Comparing rows covers the written columns in one go, including the company and contact that
    // a person's form doesn't show. Since toRow trims, differences in outer blanks would not show
    // up here.
    EXPECT_EQ(got.toRow(), expected.toRow()) << "only the city changed; a person keeps its hidden company and contact";
}

// Looks up a customer in the list the container holds at this moment. While the list is loading,
// or when the id is unknown, it gives a default customer, so a polling condition just stays false.
Customer listed(state::ProviderContainer& c, const QString& id) {
    for (const Customer& customer : c.read(customersProvider).valueOr({}))
        if (customer.id == id) return customer;
    return {};
}

TEST_F(CustomerEditorTest, ACustomerChangedMeanwhileIsNeverOverwrittenWithoutAsking) {
    auto* editor = open(u"customer-1"_s);
    ASSERT_TRUE(waitUntil([&] { return editor->shown() == CustomerEditorScreen::Shown::form; }));
    // Remembered before typing, to prove later that reloading brings back the stored city.
    const QString storedCity = editor->field(u"city"_s)->text();
    // Meanwhile another device adds a phone number.
    Customer elsewhere = LocalCustomersRepository::demoCustomers()[0];
    elsewhere.phone = u"+43 316 123"_s;
    await(customers->inner.save(elsewhere));
    // The change must have reached the container's list before the save is clicked; otherwise the
    // test would depend on which comes first.
    ASSERT_TRUE(waitUntil([&] { return listed(*container, u"customer-1"_s).phone == u"+43 316 123"_s; }));
    type(editor, u"city"_s, u"Tirana"_s);

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Cancelling leaves both sides alone: nothing is saved, and the typed city is still in the
    // form.
    ASSERT_TRUE(testing_support::answerStoredVersion(editor, u"storedVersionCancel"_s));
    drainEvents();
    EXPECT_TRUE(customers->saved.isEmpty());
    EXPECT_EQ(editor->field(u"city"_s)->text(), u"Tirana"_s);

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Reloading gives up the typed city and takes over the stored customer, including the phone
    // number added meanwhile. It saves nothing by itself.
    ASSERT_TRUE(testing_support::answerStoredVersion(editor, u"storedVersionReload"_s));
    drainEvents();
    EXPECT_TRUE(customers->saved.isEmpty());
    EXPECT_EQ(editor->field(u"city"_s)->text(), storedCity);
    EXPECT_EQ(editor->field(u"phone"_s)->text(), u"+43 316 123"_s);

    // The reloaded customer is saved without a question.
    type(editor, u"city"_s, u"Tirana"_s);
    // The reload made the current stored customer the new basis of comparison, so this save goes
    // straight through and keeps the other device's phone number.
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/customers"_s; }));
    EXPECT_EQ(testing_support::storedVersionDialog(editor), nullptr);
    ASSERT_EQ(customers->saved.size(), 1);
    EXPECT_EQ(customers->saved[0].city, u"Tirana"_s);
    EXPECT_EQ(customers->saved[0].phone, u"+43 316 123"_s);
}

TEST_F(CustomerEditorTest, OverwritingAChangedCustomerStoresTheFormAsTyped) {
    auto* editor = open(u"customer-1"_s);
    ASSERT_TRUE(waitUntil([&] { return editor->shown() == CustomerEditorScreen::Shown::form; }));
    Customer elsewhere = LocalCustomersRepository::demoCustomers()[0];
    // The other change touches the note while the form edits the city. The question comes all the
    // same: the customer is compared as a whole, not just in the edited field.
    elsewhere.note = u"Neu"_s;
    await(customers->inner.save(elsewhere));
    ASSERT_TRUE(waitUntil([&] { return listed(*container, u"customer-1"_s).note == u"Neu"_s; }));
    type(editor, u"city"_s, u"Tirana"_s);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Overwriting is the one answer of the three that saves, and it then leaves the editor like an
    // ordinary save.
    ASSERT_TRUE(testing_support::answerStoredVersion(editor, u"storedVersionOverwrite"_s));
    ASSERT_TRUE(waitUntil([&] { return location() == u"/customers"_s; }));
    ASSERT_EQ(customers->saved.size(), 1);
    EXPECT_EQ(customers->saved[0].city, u"Tirana"_s);
}

TEST_F(CustomerEditorTest, AnUnknownIdShowsNotFound) {
    auto* editor = open(u"nobody"_s);
    // The list has loaded but doesn't contain the id. This is a state of its own, apart from
    // loading and error, and it offers no save button.
    ASSERT_TRUE(waitUntil([&] { return editor->shown() == CustomerEditorScreen::Shown::notFound; }));
    EXPECT_EQ(editor->saveButton(), nullptr);
    EXPECT_EQ(editor->title(), u"Kunde bearbeiten"_s);
}

TEST_F(CustomerEditorTest, AFailedLoadShowsAnErrorWithRetry) {
    customers->failWatch = true;
    auto* editor = open(u"customer-1"_s);
    ASSERT_TRUE(waitUntil([&] { return editor->shown() == CustomerEditorScreen::Shown::error; }));
    // Cleared before the click, because the retry watches the list anew and would otherwise fail
    // again.
    customers->failWatch = false;
    QTest::mouseClick(editor->errorView()->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor->shown() == CustomerEditorScreen::Shown::form; }));
    EXPECT_EQ(editor->field(u"company"_s)->text(), u"Hausverwaltung Venmoor GmbH"_s);
}

TEST_F(CustomerEditorTest, AFailedSaveSaysSoAndKeepsTheForm) {
    auto* editor = open(std::nullopt);
    type(editor, u"company"_s, u"Neu"_s);
    customers->failWrites = true;
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), u"Etwas ist schiefgelaufen — save refused"_s);
    // The editor was opened without navigating, so "/" shows that the failed save didn't leave the
    // form.
    EXPECT_EQ(location(), u"/"_s);
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    EXPECT_EQ(editor->field(u"company"_s)->text(), u"Neu"_s);
    customers->failWrites = false;
    // The same form can be saved again without retyping, once writes work.
    save(editor);
    ASSERT_TRUE(waitUntil([&] { return location() == u"/customers"_s; }));
}

TEST_F(CustomerEditorTest, RowsLieSideBySideFrom520AndStackBelow) {
    auto* editor = open(std::nullopt, 1000);
    EXPECT_TRUE(editor->rowsSideBySide());
    // A second editor is opened at the smaller width, so the layout is checked as built for 480
    // and not after resizing the first one.
    editor = open(std::nullopt, 480);
    EXPECT_FALSE(editor->rowsSideBySide());
}

}  // namespace
