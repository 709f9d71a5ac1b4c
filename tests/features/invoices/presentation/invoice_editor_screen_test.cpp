/*
 * Drives the invoice editor through loading, typing, saving and conflicts with changes made
 * elsewhere. A repository wrapper, hand-fed customer and company streams and a router of blank
 * pages stand behind a provider container. A test feeds the streams, waits for the editor to leave
 * its loading state, types into the fields, and then compares the draft on screen with what the
 * repository stored. Changes from another device are played by saving past the editor, straight
 * into the wrapped repository.
 */
#include "features/invoices/presentation/invoice_editor_screen.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "features/auth/data/my_identity.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/customers/presentation/customer_picker.h"
#include "features/invoices/data/local_invoices_repository.h"
#include "features/invoices/data/providers.h"
#include "features/invoices/presentation/invoice_design_panel.h"
#include "features/invoices/presentation/invoice_editor_parts.h"
#include "features/invoices/presentation/invoice_preview.h"
#include "features/invoices/presentation/position_editor.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "support/stored_version_dialog.h"
#include "ui/controls.h"
#include "ui/date_time_pickers.h"
#include "ui/snack_bar.h"
#include "ui/suggestion_field.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::waitUntil;
using Slot = InvoiceEditorScreen::Slot;

namespace invoice_editor_screen_test {
namespace {

// The in-memory invoices whose saves can be made to fail.
class Invoices final : public InvoicesRepository {
public:
    // Public, so that tests can store and read invoices past the failure switch.
    LocalInvoicesRepository inner{QDate::currentDate()};
    // Affects save and saveEdited; reading, status changes and remembered materials still work
    // while it is set.
    bool failSaves = false;

    async::Stream<QList<Invoice>> watchAll() override { return inner.watchAll(); }
    QCoro::Task<Invoice> save(Invoice invoice) override {
        // Thrown inside a coroutine, so the error travels with the task and reaches the editor
        // where it awaits the save.
        if (failSaves) throw std::runtime_error("offline");
        auto task = inner.save(invoice);
        co_return co_await std::move(task);
    }
    QCoro::Task<QList<StoredInvoiceNumber>> numbersInUse() override { return inner.numbersInUse(); }
    // Carries both the edited invoice and the one first loaded, which the inner repository gets to
    // tell the user's edits from changes made meanwhile.
    QCoro::Task<Invoice> saveEdited(Invoice invoice, Invoice loaded) override {
        if (failSaves) throw std::runtime_error("offline");
        auto task = inner.saveEdited(invoice, loaded);
        co_return co_await std::move(task);
    }
    QCoro::Task<void> saveStatus(QString id, InvoiceStatus status, std::optional<QDate> paidAt) override {
        return inner.saveStatus(id, status, paidAt);
    }
    async::Stream<QList<MaterialItem>> watchMaterials() override { return inner.watchMaterials(); }
    QCoro::Task<void> rememberMaterial(QString name, QString unit, double unitPrice) override {
        return inner.rememberMaterial(name, unit, unitPrice);
    }
    void dispose() override { inner.dispose(); }
};

// The company profile new invoices draw on: the tests expect its prefix in the number, its footer
// in the text field and its small business flag in the tax lines.
Company firm(bool smallBusiness = false) {
    Company c;
    c.name = u"Malerbetrieb Krasniqi"_s;
    c.invoicePrefix = u"MK-"_s;
    c.invoiceFooter = u"Danke für Ihren Auftrag."_s;
    c.isSmallBusiness = smallBusiness;
    return c;
}

// Fixture around one editor. The repository stays for the whole test, while container, streams and
// editor can be rebuilt by makeContainer for another language.
class InvoiceEditorScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        router::RouterConfig config;
        const auto page = [](const router::RouteMatch&) { return new QWidget(); };
        config.routes = {{.path = u"/"_s, .name = u"home"_s, .screen = page},
                         {.path = u"/company"_s, .name = u"companyProfile"_s, .screen = page},
                         {.path = u"/invoices"_s, .name = u"invoiceMonths"_s, .screen = page,
                          .children = {{.path = u":invoiceId"_s, .name = u"invoiceDetail"_s, .screen = page}}}};
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        makeContainer(AppL10nDe(), false);
    }
    void makeContainer(const AppL10n& l10n, bool pdf) {
        screen.reset();
        keep.clear();
        customers = std::make_unique<async::StreamController<QList<Customer>>>();
        companies = std::make_unique<async::StreamController<Company>>();
        // The overrides keep raw pointers to the controllers, which must therefore live as long as
        // providers can still read from them.
        auto* cu = customers.get();
        auto* co = companies.get();
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {invoicesRepositoryProvider.overrideWithValue(std::shared_ptr<InvoicesRepository>(invoices)),
                          myIdentityProvider.overrideWithValue(DeviceIdentity{u"Ana Berg"_s}),
                          customersProvider.overrideWith([cu](state::Ref&) { return cu->stream(); }),
                          companyStreamProvider.overrideWith([co](state::Ref&) { return co->stream(); }),
                          appL10nProvider.overrideWithValue(l10n),
                          pdfPreviewEnabledProvider.overrideWithValue(pdf),
                          goRouterProvider.overrideWithValue(router)}});
        // Subscribes both providers before an editor exists, so openLoaded can feed company and
        // customers first and open the editor afterwards.
        keep.push_back(c->listen(customersProvider, [](const state::AsyncValue<QList<Customer>>&) {}));
        keep.push_back(c->listen(companyStreamProvider, [](const state::AsyncValue<Company>&) {}));
    }
    // Goes from the outside in: snack bars while their editor exists, then the editor, the
    // subscriptions and the container it refers to.
    void TearDown() override {
        if (screen) ui::hideSnackBars(screen.get());
        screen.reset();
        keep.clear();
        c.reset();
        routerView.reset();
        drainEvents();
    }

    // Opens an editor without feeding the streams, which lets a test see the loading state. An
    // editor opened before is deleted, so its pointer is dead afterwards.
    InvoiceEditorScreen* open(std::optional<QString> id, int width = 900) {
        screen = std::make_unique<InvoiceEditorScreen>(*c, std::move(id));
        screen->resize(width, 1000);
        screen->show();
        drainEvents();
        return screen.get();
    }
    // Feeds the profile and one customer, then waits until loading is over. The editor may end up
    // editing or not found, so a test that needs one of them checks the state itself.
    InvoiceEditorScreen* openLoaded(std::optional<QString> id, int width = 900, bool smallBusiness = false) {
        companies->add(firm(smallBusiness));
        customers->add({Customer{.id = u"c1"_s, .firstName = u"Eva"_s, .lastName = u"Lindner"_s}});
        InvoiceEditorScreen* s = open(std::move(id), width);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(waitUntil([&] { return s->state() != InvoiceEditorScreen::State::loading; }));
        return s;
    }
    // Reads the wrapped repository and not the editor's providers, so it shows what was really
    // stored, even while saves are set to fail.
    QList<Invoice> stored() { return await(firstOf(invoices->inner.watchAll())); }
    static QCoro::Task<QList<Invoice>> firstOf(async::Stream<QList<Invoice>> stream) {
        std::optional<QList<Invoice>> out;
        // The subscription lives in this scope and the wait runs the event loop, so the first list
        // arrives before the coroutine ends. If none comes in time, the result is an empty list.
        auto sub = stream.listen([&](const QList<Invoice>& v) { out = v; });
        (void)waitUntil([&] { return out.has_value(); });
        co_return out.value_or(QList<Invoice>{});
    }

    std::shared_ptr<Invoices> invoices = std::make_shared<Invoices>();
    std::unique_ptr<async::StreamController<QList<Customer>>> customers;
    std::unique_ptr<async::StreamController<Company>> companies;
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::unique_ptr<state::ProviderContainer> c;
    std::vector<async::Subscription> keep;
    std::unique_ptr<InvoiceEditorScreen> screen;
};

TEST_F(InvoiceEditorScreenTest, ANewInvoiceWaitsForTheProfileThenTakesItsNumberFooterAndTax) {
    // Opened without a company on purpose: number, footer and tax come from the profile, so a
    // draft made now would lack them.
    InvoiceEditorScreen* s = open(std::nullopt);
    EXPECT_EQ(s->state(), InvoiceEditorScreen::State::loading) << "no draft before the profile";
    EXPECT_EQ(s->saveButton(), nullptr);
    companies->add(firm(true));
    ASSERT_TRUE(waitUntil([&] { return s->state() == InvoiceEditorScreen::State::editing; }));
    const QDate today = QDate::currentDate();
    const Invoice& d = *s->draft();
    EXPECT_TRUE(d.number.startsWith(u"MK-"_s + QString::number(today.year()))) << d.number.toStdString();
    EXPECT_EQ(s->numberField()->text(), d.number);
    EXPECT_EQ(d.footerText, u"Danke für Ihren Auftrag.");
    EXPECT_EQ(s->footerTextField()->toPlainText(), u"Danke für Ihren Auftrag.");
    EXPECT_TRUE(d.isSmallBusiness);
    EXPECT_TRUE(s->smallBusinessSwitch()->isChecked());
    EXPECT_EQ(d.date, today);
    // Without a chosen due date it follows from the invoice date and the default term of 14 days.
    EXPECT_EQ(d.effectiveDueDate(), today.addDays(14));
    // No discount shows as an empty field and not as a zero.
    EXPECT_EQ(s->discountField()->text(), u"");
    EXPECT_FALSE(s->totalsLines().join(u'\n').contains(u"MwSt.")) << "no VAT for a small business";
    EXPECT_TRUE(s->totalsLines().join(u'\n').contains(u"Umsatzsteuerbefreit"));
}

TEST_F(InvoiceEditorScreenTest, EditingWaitsForTheListAndAnUnknownIdIsNotFound) {
    Invoice stored{.id = u"i1"_s, .number = u"MK-2026-001"_s, .date = QDate(2026, 3, 5),
                   .positions = {InvoicePosition{.id = u"p"_s, .quantity = 2, .unitPrice = 50}},
                   .discountPercent = 5};
    await(invoices->inner.save(stored));
    InvoiceEditorScreen* s = openLoaded(u"i1"_s);
    ASSERT_EQ(s->state(), InvoiceEditorScreen::State::editing);
    EXPECT_EQ(s->draft()->id, u"i1");
    EXPECT_EQ(s->numberField()->text(), u"MK-2026-001");
    EXPECT_EQ(s->discountField()->text(), u"5.0");
    const QString totals = s->totalsLines().join(u'\n');
    // Net 2 × 50 = 100, and 5 % of it gives 5,00 off. Label and amount are joined by a bar, and
    // the minus is the typographic sign U+2212, not a hyphen.
    EXPECT_TRUE(totals.contains(u"Zwischensumme|100,00\u00A0€"_s)) << totals.toStdString();
    EXPECT_TRUE(totals.contains(u"Rabatt 5 %|\u22125,00\u00A0€"_s)) << totals.toStdString();

    // Streams and list are loaded by now, so nothing is fed again. The unknown id has to end in
    // its own state instead of loading for ever.
    InvoiceEditorScreen* missing = open(u"nope"_s);
    ASSERT_TRUE(waitUntil([&] { return missing->state() != InvoiceEditorScreen::State::loading; }));
    EXPECT_EQ(missing->state(), InvoiceEditorScreen::State::notFound);
    EXPECT_EQ(missing->draft(), std::nullopt);
}

TEST_F(InvoiceEditorScreenTest, PositionsDiscountAndSmallBusinessDriveTheTotals) {
    InvoiceEditorScreen* s = openLoaded(std::nullopt);
    PositionEditor* positions = s->positionEditor();
    // A new invoice starts with one row ready to be filled in.
    ASSERT_EQ(positions->rows().size(), 1);
    auto* row = positions->rows()[0];
    row->quantity()->selectAll();
    QTest::keyClicks(row->quantity(), u"3"_s);
    row->unitPrice()->selectAll();
    QTest::keyClicks(row->unitPrice(), u"10"_s);
    // 3 × 10 = 30 net and 20 % VAT on top, which the row has from the start, gives 36.
    EXPECT_TRUE(s->totalsLines().contains(u"Gesamt|36,00\u00A0€"_s)) << s->totalsLines().join(u" / ").toStdString();
    QTest::keyClicks(s->discountField(), u"10"_s);
    EXPECT_TRUE(s->totalsLines().contains(u"Rabatt 10 %|\u22123,00\u00A0€"_s));
    // The discount comes off before the tax: 30 − 3 = 27, plus 5,40 VAT, gives 32,40.
    EXPECT_TRUE(s->totalsLines().contains(u"Gesamt|32,40\u00A0€"_s));
    const qsizetype storedBefore = stored().size();
    s->discountField()->selectAll();
    // A word that number parsers may well accept as infinity, and which would spoil every total.
    // The field is marked and the draft keeps its 10.
    QTest::keyClicks(s->discountField(), u"inf"_s);
    EXPECT_EQ(s->draft()->discountPercent, 10.0) << "no number that is not finite: the last good one stays";
    EXPECT_TRUE(s->discountField()->property("error").toBool());
    await(s->save());
    EXPECT_EQ(stored().size(), storedBefore) << "a marked field keeps the invoice from being saved";
    ASSERT_FALSE(ui::snackBarsOf(s).isEmpty());
    EXPECT_EQ(ui::snackBarsOf(s).last()->message(), u"Bitte die markierten Felder korrigieren"_s);
    s->discountField()->selectAll();
    // In German notation the point groups thousands and the comma starts the decimals.
    QTest::keyClicks(s->discountField(), u"1.234,5"_s);
    EXPECT_EQ(s->draft()->discountPercent, 1234.5) << "read as every typed number";
    // Back to 10, which the totals below count on.
    s->discountField()->selectAll();
    QTest::keyClicks(s->discountField(), u"10"_s);

    QTest::mouseClick(s->smallBusinessSwitch(), Qt::LeftButton);
    EXPECT_TRUE(s->draft()->isSmallBusiness);
    EXPECT_FALSE(positions->rows()[0]->vat()->isVisibleTo(positions));
    // The discounted net of 27 stays, the 5,40 VAT goes.
    EXPECT_TRUE(s->totalsLines().contains(u"Gesamt|27,00\u00A0€"_s)) << "the total equals the net: " << s->totalsLines().join(u" / ").toStdString();
}

TEST_F(InvoiceEditorScreenTest, PaymentTermMovesTheDueDateOnlyWithoutAChosenOne) {
    Invoice duplicated{.id = u"i2"_s, .number = u"MK-2026-002"_s, .date = QDate(2026, 3, 5), .paymentDays = 14};
    await(invoices->inner.save(duplicated));
    InvoiceEditorScreen* s = openLoaded(u"i2"_s);
    // 5 March plus 14 days. No due date is stored, so the slot shows the one worked out from the
    // term.
    EXPECT_EQ(s->dateSlot(Slot::due)->dateText(), u"19.3.2026");
    EXPECT_EQ(s->dateSlot(Slot::serviceFrom)->dateText(), u"—");
    EXPECT_EQ(s->dateSlot(Slot::serviceFrom)->label(), s->dateSlot(Slot::serviceTo)->label());
    s->paymentTermField()->activated(3);  // 30 days
    EXPECT_EQ(s->draft()->paymentDays, 30);
    // 5 March plus 30 days runs past the end of the month to 4 April.
    EXPECT_EQ(s->dateSlot(Slot::due)->dateText(), u"4.4.2026");

    // A chosen due date stays where it was put.
    auto picking = s->pickDate(Slot::due);
    ui::DatePickerDialog* dialog = nullptr;
    // The task from pickDate is still open here: the dialog has to be found and confirmed before
    // it can be awaited.
    ASSERT_TRUE(waitUntil([&] { return (dialog = s->findChild<ui::DatePickerDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->date(), QDate(2026, 4, 4)) << "starts at the due date shown";
    dialog->pick(QDate(2026, 4, 10));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    await(std::move(picking));
    EXPECT_EQ(s->draft()->dueDate, QDate(2026, 4, 10));
    // Another term is chosen, but a due date set by hand wins over the one worked out.
    s->paymentTermField()->activated(1);
    EXPECT_EQ(s->dateSlot(Slot::due)->dateText(), u"10.4.2026");
}

TEST_F(InvoiceEditorScreenTest, DesignChangesReachTheDraftAndThePreviewShowsFromTheWideWidth) {
    // One pixel below the limit, and later exactly on it, so the test pins down that the limit
    // itself already counts as wide.
    InvoiceEditorScreen* s = openLoaded(std::nullopt, InvoiceEditorScreen::previewFrom - 1);
    EXPECT_FALSE(s->sidePreviewShown());
    // The second segment holds the design, the first the content of the invoice.
    QTest::mouseClick(s->segments()->segment(1), Qt::LeftButton);
    ASSERT_TRUE(s->designPanel()->isVisibleTo(s));
    QTest::mouseClick(s->designPanel()->layoutTile(1), Qt::LeftButton);
    QTest::mouseClick(s->designPanel()->accentButton(4), Qt::LeftButton);
    EXPECT_EQ(s->draft()->design.layout, u"band");
    EXPECT_EQ(s->draft()->design.accent, 0xFFB91C1C);
    // The same editor grows past the limit, so the preview has to appear on a resize and not just
    // when the editor is opened.
    s->resize(InvoiceEditorScreen::previewFrom, 1000);
    drainEvents();
    EXPECT_TRUE(s->sidePreviewShown());
    ASSERT_NE(s->sidePreview(), nullptr);
}

TEST_F(InvoiceEditorScreenTest, SaveStoresTheTypedTextsAndOpensTheInvoicesPage) {
    InvoiceEditorScreen* s = openLoaded(std::nullopt);
    s->referenceField()->setFocus();
    QTest::keyClicks(s->referenceField(), u"PO-7"_s);
    s->headerTextField()->setPlainText(u"Für die Arbeiten im März."_s);
    await(s->save());
    const QList<Invoice> all = stored();
    ASSERT_FALSE(all.isEmpty());
    // Read as the last in the list, where the test expects a newly saved invoice.
    const Invoice& saved = all.last();
    EXPECT_EQ(saved.reference, u"PO-7");
    EXPECT_EQ(saved.headerText, u"Für die Arbeiten im März.");
    // Not typed anywhere: the author comes from the device identity set in the container.
    EXPECT_EQ(saved.authorName, u"Ana Berg");
    EXPECT_EQ(router->current().name, u"invoiceDetail");
    EXPECT_EQ(router->current().pathParams.value(u"invoiceId"_s), saved.id);
}

TEST_F(InvoiceEditorScreenTest, ATypedCustomerThatWasNeverChosenIsNotDroppedOnSave) {
    InvoiceEditorScreen* s = openLoaded(std::nullopt);
    QLineEdit* customer = s->customerPicker()->edit();
    customer->setFocus();
    // Typed but not picked from the list, so there is a name and no customer behind it. Saving now
    // would lose the name without a word.
    QTest::keyClicks(customer, u"Bau Kern"_s);
    const QString before = router->current().name;
    const qsizetype count = stored().size();
    await(s->save());
    EXPECT_EQ(stored().size(), count) << "never stored as if no name had been typed";
    EXPECT_EQ(router->current().name, before);
    EXPECT_EQ(s->customerPicker()->unchosenText(), u"Bitte einen Kunden aus der Liste wählen oder neu anlegen"_s);
    EXPECT_TRUE(customer->property("error").toBool());
    ASSERT_FALSE(ui::snackBarsOf(s).isEmpty());
    // The message and the marked field give the same reason, taken from the picker.
    EXPECT_EQ(ui::snackBarsOf(s).last()->message(), s->customerPicker()->unchosenText());

    // Emptied, the field holds no name: the invoice is saved without customer.
    customer->selectAll();
    QTest::keyClick(customer, Qt::Key_Backspace);
    EXPECT_TRUE(s->customerPicker()->unchosenText().isEmpty());
    EXPECT_FALSE(customer->property("error").toBool());
    await(s->save());
    // One more than before, which also shows that the refused attempt above left nothing behind.
    ASSERT_EQ(stored().size(), count + 1);
    EXPECT_FALSE(stored().last().customerId.has_value());
}

TEST_F(InvoiceEditorScreenTest, AFailedSaveKeepsTheDraftAndSaysSo) {
    InvoiceEditorScreen* s = openLoaded(std::nullopt);
    QTest::keyClicks(s->referenceField(), u"PO-9"_s);
    // Set after loading, so the editor is in normal use when the save fails.
    invoices->failSaves = true;
    const QString before = router->current().name;
    await(s->save());
    ASSERT_FALSE(ui::snackBarsOf(s).isEmpty());
    EXPECT_TRUE(ui::snackBarsOf(s).last()->message().startsWith(u"Etwas ist schiefgelaufen — "_s))
        << ui::snackBarsOf(s).last()->message().toStdString();
    EXPECT_EQ(router->current().name, before);
    // The typed text has to survive, so the user can simply save again once the error is gone.
    EXPECT_EQ(s->referenceField()->text(), u"PO-9");
    EXPECT_EQ(s->state(), InvoiceEditorScreen::State::editing);
}

TEST_F(InvoiceEditorScreenTest, TwoNewInvoicesOpenedAtOnceNeverShareANumber) {
    InvoiceEditorScreen* first = openLoaded(std::nullopt);
    // Built by hand, since open would delete the first editor. As a local it is gone before
    // TearDown drops the container it uses.
    auto second = std::make_unique<InvoiceEditorScreen>(*c, std::nullopt);
    second->resize(900, 1000);
    second->show();
    ASSERT_TRUE(waitUntil([&] { return second->state() == InvoiceEditorScreen::State::editing; }));
    const QString proposed = first->numberField()->text();
    // A number is not reserved while its invoice is only a draft, so both editors arrive at the
    // same one.
    ASSERT_EQ(second->numberField()->text(), proposed) << "both propose the next number";
    const int count = stored().size();

    await(first->save());
    ASSERT_EQ(stored().size(), count + 1);
    const QString before = router->current().location();
    await(second->save());
    EXPECT_EQ(stored().size(), count + 1) << "the second is not stored under the same number";
    EXPECT_EQ(router->current().location(), before) << "the editor stays";
    const QString year = QString::number(QDate::currentDate().year());
    // The sequence is the part after the last hyphen: a number ending in 007 gives 7, and the next
    // one ends in 008. Padding fills up to three digits and does not cut longer numbers.
    const int sequence = proposed.section(u'-', -1).toInt();
    const QString next = u"MK-"_s + year + u"-"_s + QString::number(sequence + 1).rightJustified(3, u'0');
    EXPECT_EQ(second->numberField()->text(), next) << "the next free number is offered";
    EXPECT_EQ(second->draft()->number, next);
    ASSERT_FALSE(ui::snackBarsOf(second.get()).isEmpty());
    EXPECT_EQ(ui::snackBarsOf(second.get()).last()->message(),
              u"Die Rechnungsnummer "_s + proposed + u" ist schon vergeben. Die nächste freie Nummer "_s + next +
                  u" ist eingetragen."_s);

    // Saving again is enough: the new number is already in the draft, and each of the two is then
    // stored exactly once.
    await(second->save());
    QStringList numbers;
    for (const Invoice& invoice : stored()) numbers.append(invoice.number);
    EXPECT_EQ(numbers.count(proposed), 1);
    EXPECT_EQ(numbers.count(next), 1);
    // TearDown clears the bars of the fixture's own editor, not those of this second one.
    ui::hideSnackBars(second.get());
}

// Keeps the order of the positions, so a comparison also notices when they were moved.
QStringList positionIds(const Invoice& invoice) {
    QStringList ids;
    for (const InvoicePosition& p : invoice.positions) ids.append(p.id);
    return ids;
}

TEST_F(InvoiceEditorScreenTest, SavingAnOpenInvoiceKeepsTheStatusAndPaidDateSetMeanwhile) {
    // An invoice the repository brings along, the first in its list; the tests below use it as
    // well.
    InvoiceEditorScreen* s = openLoaded(u"invoice-1"_s);
    ASSERT_EQ(s->state(), InvoiceEditorScreen::State::editing);
    // Meanwhile the invoice is marked paid on another device.
    const Invoice seed = stored()[0];
    await(invoices->inner.save(seed.copyWith({.paidAt = QDate(2026, 12, 18), .status = InvoiceStatus::paid})));
    // Waits until the change has reached the providers, so the save below takes place with the
    // newer version already known to the app.
    ASSERT_TRUE(waitUntil([&] {
        return c->read(allInvoicesProvider).valueOr({}).value(0).status == InvoiceStatus::paid;
    }));

    QTest::keyClicks(s->referenceField(), u"PO-9"_s);
    await(s->save());
    // Status and paid date are not among the things the editor writes, so a change to them is no
    // conflict: the save goes through without a question and leaves them as set elsewhere.
    EXPECT_EQ(testing_support::storedVersionDialog(s), nullptr);  // nothing it writes was changed
    const Invoice saved = stored()[0];
    EXPECT_EQ(saved.reference, u"PO-9"_s);
    EXPECT_EQ(saved.status, InvoiceStatus::paid);
    EXPECT_EQ(saved.paidAt, QDate(2026, 12, 18));
}

TEST_F(InvoiceEditorScreenTest, AnInvoiceChangedMeanwhileIsOverwrittenOnlyWhenTheUserSaysSo) {
    InvoiceEditorScreen* s = openLoaded(u"invoice-1"_s);
    Invoice elsewhere = stored()[0];
    elsewhere.positions.append(InvoicePosition{.id = u"added"_s, .description = u"Fenster"_s});
    await(invoices->inner.save(elsewhere));
    // The invoice comes with two positions, so three means the one added elsewhere has arrived.
    ASSERT_TRUE(waitUntil([&] { return c->read(allInvoicesProvider).valueOr({}).value(0).positions.size() == 3; }));
    QTest::keyClicks(s->referenceField(), u"PO-9"_s);

    // Cancel: nothing is stored and the form keeps what was typed.
    auto cancelled = s->save();
    // save stays open while its question is on screen, so the dialog is answered first and the
    // task awaited after it.
    ASSERT_TRUE(testing_support::answerStoredVersion(s, u"storedVersionCancel"_s));
    await(std::move(cancelled));
    // The reference was empty before, so an empty one shows that nothing was written.
    EXPECT_EQ(stored()[0].reference, u""_s);
    EXPECT_EQ(s->referenceField()->text(), u"PO-9"_s);

    // Overwrite: the edit is stored, and the position added elsewhere stays,
    // since it was never removed here.
    auto overwritten = s->save();
    ASSERT_TRUE(testing_support::answerStoredVersion(s, u"storedVersionOverwrite"_s));
    await(std::move(overwritten));
    const Invoice saved = stored()[0];
    EXPECT_EQ(saved.reference, u"PO-9"_s);
    // Overwriting merges by position: the two known here and the one added elsewhere all stay, the
    // added one last.
    EXPECT_EQ(positionIds(saved), QStringList({u"ipos-1"_s, u"ipos-2"_s, u"added"_s}));
}

TEST_F(InvoiceEditorScreenTest, ReloadingDropsTheEditsAndShowsTheStoredInvoice) {
    InvoiceEditorScreen* s = openLoaded(u"invoice-1"_s);
    // The change is in a text the editor writes itself, unlike the status, so saving has to ask.
    const Invoice elsewhere = stored()[0].copyWith({.headerText = u"Neu von Besnik"_s});
    await(invoices->inner.save(elsewhere));
    ASSERT_TRUE(waitUntil(
        [&] { return c->read(allInvoicesProvider).valueOr({}).value(0).headerText == u"Neu von Besnik"_s; }));
    QTest::keyClicks(s->referenceField(), u"PO-9"_s);

    auto reloading = s->save();
    ASSERT_TRUE(testing_support::answerStoredVersion(s, u"storedVersionReload"_s));
    await(std::move(reloading));
    EXPECT_EQ(stored()[0].reference, u""_s);
    // The typed PO-9 is gone and the other device's text is shown: reloading fills the fields anew
    // and not just the draft.
    EXPECT_EQ(s->referenceField()->text(), u""_s);
    EXPECT_EQ(s->headerTextField()->toPlainText(), u"Neu von Besnik"_s);

    // The reloaded invoice is the one compared from now on: no question.
    QTest::keyClicks(s->referenceField(), u"PO-10"_s);
    // Had the editor kept the version from its first opening for the comparison, this save would
    // ask again.
    await(s->save());
    EXPECT_EQ(testing_support::storedVersionDialog(s), nullptr);
    EXPECT_EQ(stored()[0].reference, u"PO-10"_s);
    EXPECT_EQ(stored()[0].headerText, u"Neu von Besnik"_s);
}

// The editor in both themes, German and Albanian, wide and narrow, for people
// to look at: VELTRANO_GALLERY_DIR=/tmp/g ... --gtest_filter='*EditorScreenshots*'
TEST_F(InvoiceEditorScreenTest, EditorScreenshots) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    Invoice stored{.id = u"i1"_s, .number = u"MK-2026-001"_s, .customerName = u"Hausverwaltung Venmoor"_s,
                   .date = QDate(2026, 3, 5), .headerText = u"Für die Arbeiten im März danken wir Ihnen."_s,
                   .positions = {InvoicePosition{.id = u"p"_s, .description = u"Fassade streichen"_s, .quantity = 240,
                                                 .unit = u"m²"_s, .unitPrice = 18.5},
                                 InvoicePosition{.id = u"q"_s, .description = u"Gerüst"_s, .quantity = 1,
                                                 .unitPrice = 450, .vatRate = 10}},
                   .reference = u"PO-7"_s, .discountPercent = 5};
    // Saved once, ahead of the loops, as the repository outlives the containers built in them.
    await(invoices->inner.save(stored));
    for (auto brightness : {ui::Brightness::light, ui::Brightness::dark}) {
        ui::Theme::apply(AppTheme::forBrightness(brightness));
        for (const AppL10n& l10n : {AppL10n(AppL10nDe()), AppL10n(AppL10nSq())}) {
            // One container per theme and language, shared by the two widths and two segments
            // inside. That makes sixteen pictures in all.
            makeContainer(l10n, true);
            companies->add(firm());
            customers->add({});
            for (int width : {1400, 700}) {
                for (int segment : {0, 1}) {
                    // A new editor for each picture, so no tab or scroll position carries over
                    // from the one before.
                    InvoiceEditorScreen* s = open(u"i1"_s, width);
                    ASSERT_TRUE(waitUntil([&] { return s->state() == InvoiceEditorScreen::State::editing; }));
                    QTest::mouseClick(s->segments()->segment(segment), Qt::LeftButton);
                    // Runs the event loop for a while, so the tab change and the preview can
                    // settle before the picture is taken.
                    QTest::qWait(400);
                    const QString name = u"%1/invoice-editor-%2-%3-%4-%5.png"_s.arg(
                        dir, l10n.localeName(), brightness == ui::Brightness::light ? u"light"_s : u"dark"_s,
                        QString::number(width), segment ? u"design"_s : u"content"_s);
                    EXPECT_TRUE(s->grab().save(name));
                }
            }
        }
    }
    ui::Theme::apply(AppTheme::light());
}

}  // namespace
}  // namespace invoice_editor_screen_test
