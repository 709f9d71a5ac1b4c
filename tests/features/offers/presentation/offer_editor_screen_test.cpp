/*
 * Drives the quote editor through real key and mouse events and checks its fields, the stored
 * quotes and the route it ends on. The fixture builds a provider container whose quotes,
 * customers, company, photo picker and router are all controlled by the test; the editor is opened
 * directly on that container, while the router only records where it navigates. Quotes sit in a
 * real local repository inside a wrapper that can hold back the list, hold a save or refuse it. A
 * screen reads from the container, so it must be destroyed first, an order that makeContainer()
 * and TearDown() both keep.
 */
#include "features/offers/presentation/offer_editor_screen.h"
#include "features/offers/presentation/offer_detail_screen.h"
#include "features/offers/presentation/offers_screen.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/widgets/error_view.h"
#include "features/auth/data/my_identity.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/customers/presentation/customer_picker.h"
#include "features/entries/data/photo_picker.h"
#include "features/entries/data/photo_service_provider.h"
#include "features/entries/presentation/photo_grid.h"
#include "features/invoices/presentation/invoice_editor_parts.h"
#include "features/offers/data/local_offers_repository.h"
#include "features/offers/data/providers.h"
#include "routing/app_router.h"
#include "routing/not_found_screen.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "support/typed_numbers.h"
#include "support/stored_version_dialog.h"
#include "ui/date_time_pickers.h"
#include "ui/suggestion_field.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCalendarWidget>
#include <QDir>
#include <QFuture>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QCoro/QCoroFuture>

#include <stdexcept>

using namespace Qt::StringLiterals;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::waitUntil;
using PositionCard = OfferEditorScreen::PositionCard;

namespace offer_editor_screen_test {
namespace {

// The in-memory quotes with a list held back, refused saves and a held save
// on demand.
class FlakyOffers final : public OffersRepository {
public:
    // The flag is read when the stream is requested. Set it before the screen opens; a change
    // afterwards takes effect only when the list is requested anew, as on a retry.
    async::Stream<QList<Offer>> watchAll() override {
        if (holdList) return held.stream();
        return inner.watchAll();
    }
    async::Stream<QList<Offer>> watchOffersForMonth(int year, int month) override {
        return inner.watchOffersForMonth(year, month);
    }
    // The path of a new quote, and the only one that waits on the gate. The call is counted on
    // entry, so refused saves count as well.
    QCoro::Task<Offer> save(Offer offer) override {
        ++saves;
        if (gate) {
            // Keeps its own future, since release() clears the gate while this coroutine is still
            // suspended.
            auto waiting = QFuture<void>(gate->future());
            co_await waiting;
        }
        // Checked after the wait, so the flag has to stay set until the held save has been
        // released.
        if (failSaves) throw std::runtime_error("save refused");
        auto saving = inner.save(std::move(offer));
        const Offer saved = co_await std::move(saving);
        co_return saved;
    }
    // The path of an existing quote. It can be refused but not held, and hands the loaded version
    // on so the local store can tell removals from additions made elsewhere.
    QCoro::Task<Offer> saveEdited(Offer offer, Offer loaded) override {
        ++saves;
        if (failSaves) throw std::runtime_error("save refused");
        auto saving = inner.saveEdited(std::move(offer), std::move(loaded));
        const Offer saved = co_await std::move(saving);
        co_return saved;
    }
    QCoro::Task<void> remove(QString id) override {
        auto removing = inner.remove(std::move(id));
        co_await std::move(removing);
    }
    void dispose() override { inner.dispose(); }

    // Makes later calls of save() wait until release(). Start and finish are paired on one
    // promise, and each hold() makes a new one.
    void hold() {
        gate = std::make_shared<QPromise<void>>();
        gate->start();
    }
    // Needs an earlier hold(), as it dereferences the gate. The exchange empties the member first,
    // so saves made from then on no longer wait, and the old promise lives until finish() has
    // returned.
    void release() { std::exchange(gate, nullptr)->finish(); }

    // Seeds its demo quote in the year 2000, away from the current year, so new quotes are
    // numbered from 001. It also means the store is not empty at the start, which stored() relies
    // on.
    LocalOffersRepository inner{QDate(2000, 1, 1)};
    bool holdList = false;
    bool failSaves = false;
    // Counts only calls through this wrapper. Tests that write through inner, to play another
    // device, leave it unchanged.
    int saves = 0;
    async::StreamController<QList<Offer>> held;
    std::shared_ptr<QPromise<void>> gate;
};

// Answers with the prepared files whatever source is asked for, or throws as a picker without
// permission would.
class FakePicker final : public PhotoPicker {
public:
    QStringList files;
    bool fail = false;
    QCoro::Task<QStringList> pickImages(PhotoSource, bool) override {
        if (fail) throw PhotoPickerError("no permission to read the pictures");
        QStringList answer = files;
        co_return answer;
    }
};

// Holds what the editor needs around it. The router and the repository live through the whole
// test, while the container can be rebuilt, for instance in another language, without losing the
// stored quotes.
class OfferEditorScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        router::RouterConfig config;
        // Every route shows an empty widget, because the tests look only at the location.
        const auto page = [](const router::RouteMatch&) { return new QWidget(); };
        config.routes = {{.path = u"/"_s, .name = u"home"_s, .screen = page},
                         {.path = u"/offers"_s, .name = u"offerMonths"_s, .screen = page,
                          .children = {{.path = u"new"_s, .name = u"offerNew"_s, .screen = page},
                                       {.path = u":offerId/edit"_s, .name = u"offerEdit"_s, .screen = page}}}};
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        // Starts where a new quote is written, so reaching /offers proves that the editor closed
        // itself after a save.
        router->go(u"/offers/new"_s);
        makeContainer(AppL10nDe());
    }
    void makeContainer(const AppL10n& l10n) {
        // The old screen goes before the subscriptions, and these before the container they were
        // made on. The controllers are renewed next, so nothing added earlier carries over.
        screen.reset();
        keep.clear();
        c.reset();
        customers = async::StreamController<QList<Customer>>();
        companies = async::StreamController<Company>();
        c = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {offersRepositoryProvider.overrideWithValue(std::shared_ptr<OffersRepository>(repo)),
                          customersProvider.overrideWith([this](state::Ref&) { return customers.stream(); }),
                          companyStreamProvider.overrideWith([this](state::Ref&) { return companies.stream(); }),
                          myIdentityProvider.overrideWithValue(DeviceIdentity{u"Ana Berg"_s}),
                          photoServiceProvider.overrideWithValue(std::make_shared<PhotoService>(picker)),
                          appL10nProvider.overrideWithValue(l10n),
                          goRouterProvider.overrideWithValue(router)}});
        // Listens before the values are added below, and keeps both providers in use for as long
        // as the container lives.
        keep.push_back(c->listen(customersProvider, [](const state::AsyncValue<QList<Customer>>&) {}));
        keep.push_back(c->listen(companyStreamProvider, [](const state::AsyncValue<Company>&) {}));
        customers.add({Customer{.id = u"c1"_s, .firmName = u"Bau Berg GmbH"_s, .street = u"Hauptstraße 4"_s,
                                .postalCode = u"8010"_s, .city = u"Graz"_s}});
        companies.add(Company{.name = u"Malerbetrieb Kern"_s});
    }
    void TearDown() override {
        screen.reset();
        keep.clear();
        c.reset();
        routerView.reset();
        // Runs what the destroyed widgets left in the event queue, so it does not reach into the
        // next test.
        drainEvents();
    }

    // The fixture owns the screen. The returned pointer is valid only until the next open() or
    // makeContainer(), which destroys it. An id opens that quote, nullopt a new one.
    OfferEditorScreen* open(std::optional<QString> id, int width = 1000) {
        auto* s = new OfferEditorScreen(*c, std::move(id));
        screen.reset(s);
        s->resize(width, 1000);
        s->show();
        drainEvents();
        return s;
    }
    OfferEditorScreen* openEditing(std::optional<QString> id) {
        OfferEditorScreen* s = open(std::move(id));
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one. On a timeout the screen is returned all the same.
        EXPECT_TRUE(waitUntil([&] { return s->mode() == OfferEditorScreen::Mode::editing; }));
        return s;
    }
    // Replaces the content key by key, so that input filters and automatic capitals take part,
    // which setText() would bypass. Everything is selected first and overwritten by the first key;
    // an empty text clears a line edit with Backspace.
    static void typeInto(QWidget* field, const QString& text) {
        field->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            line->selectAll();
            if (text.isEmpty()) QTest::keyClick(line, Qt::Key_Backspace);
        } else {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        }
        if (!text.isEmpty()) QTest::keyClicks(field, text);
    }
    // Reads the inner repository directly, so it works while the wrapper holds its list back. The
    // wait ends at the first list that is not empty, and the demo quote makes sure there is one.
    QList<Offer> stored() {
        QList<Offer> out;
        auto sub = repo->inner.watchAll().listen([&](const QList<Offer>& v) { out = v; });
        (void)waitUntil([&] { return !out.isEmpty(); }, 1000);
        return out;
    }
    // A real image file on disk, because the photo service gets a path from the picker and has to
    // read the picture itself.
    QString picture(const QString& name) {
        QImage image(QSize(40, 30), QImage::Format_RGB32);
        image.fill(QColor(90, 140, 200));
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    static QByteArray jpeg() {
        QImage image(QSize(160, 120), QImage::Format_RGB32);
        image.fill(QColor(200, 150, 90));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }

    QTemporaryDir dir;
    std::shared_ptr<FlakyOffers> repo = std::make_shared<FlakyOffers>();
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    async::StreamController<QList<Customer>> customers;
    async::StreamController<Company> companies;
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::unique_ptr<state::ProviderContainer> c;
    std::vector<async::Subscription> keep;
    // Owns the screen under test, which is why replacing it destroys the previous one.
    std::unique_ptr<QWidget> screen;
};

TEST_F(OfferEditorScreenTest, ANewQuoteIsWrittenPricedAndSavedWithItsTitledPositionsAndPhoto) {
    OfferEditorScreen* s = openEditing(std::nullopt);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(s->titleText(), u"Neues Angebot");
    EXPECT_EQ(s->offer().date, today);
    EXPECT_EQ(s->dateSlot()->dateText(), formatShortDate(AppL10nDe(), today));
    EXPECT_EQ(s->weekdayText(), weekdayName(AppL10nDe(), today));
    // The only stored quote dates from 2000, so the current year has no number yet and starts at
    // 001.
    EXPECT_EQ(s->offer().number, u"AN-%1-001"_s.arg(today.year())) << "numbered from the loaded list";

    // One empty position, and removal only while there are two.
    ASSERT_EQ(s->cards().size(), 1);
    EXPECT_EQ(s->cards()[0]->numberText(), u"1");
    EXPECT_TRUE(s->cards()[0]->removeButton()->isHidden());
    EXPECT_EQ(s->cards()[0]->quantityField()->text(), u"1");
    EXPECT_EQ(s->cards()[0]->unitPriceField()->text(), QString());
    QTest::mouseClick(s->addPositionButton(), Qt::LeftButton);
    ASSERT_EQ(s->cards().size(), 2);
    EXPECT_EQ(s->cards()[1]->numberText(), u"2");
    EXPECT_FALSE(s->cards()[0]->removeButton()->isHidden());
    EXPECT_FALSE(s->cards()[1]->removeButton()->isHidden());
    // Adds a third card and removes it again, so two are left: the one filled in below and one
    // that stays untitled.
    QTest::mouseClick(s->addPositionButton(), Qt::LeftButton);
    QTest::mouseClick(s->cards()[2]->removeButton(), Qt::LeftButton);
    ASSERT_EQ(s->cards().size(), 2);

    // Prices with a decimal comma, letters refused, the total at once.
    PositionCard* first = s->cards()[0];
    typeInto(first->titleField(), u"fassade streichen"_s);
    EXPECT_EQ(first->titleField()->text(), u"Fassade streichen") << "sentences start with a capital";
    typeInto(first->descriptionField(), u"zwei Anstriche"_s);
    typeInto(first->quantityField(), u"2"_s);
    typeInto(first->unitPriceField(), u"12,5"_s);
    // 2 × 12.5 is 25. The amount is written with a decimal comma and a no-break space before the
    // euro sign, so an ordinary space would not match.
    EXPECT_EQ(first->amountText(), u"25,00\u00A0€");
    EXPECT_EQ(s->totalText(), u"25,00\u00A0€");
    typeInto(first->quantityField(), u"2x"_s);
    EXPECT_EQ(first->quantityField()->text(), u"2") << "letters do not go in";
    typeInto(first->quantityField(), QString());
    EXPECT_EQ(first->amountText(), u"0,00\u00A0€") << "an empty quantity reads 0";
    typeInto(first->quantityField(), u"3"_s);
    typeInto(s->titleField(), u"Wohnhaus Venmoor"_s);

    // The customer from the suggestions.
    QLineEdit* customer = s->customerPicker()->edit();
    // The suggestion popup depends on focus, which a line edit gets only in an active window.
    s->activateWindow();
    typeInto(customer, u"berg"_s);
    ASSERT_TRUE(waitUntil([&] { return s->customerPicker()->field()->popupShown(); }));
    // Return takes the suggestion. It has to set the customer's id along with the name, since
    // typed text alone names no stored customer.
    QTest::keyClick(customer, Qt::Key_Return);
    ASSERT_EQ(s->offer().customerId, u"c1");
    EXPECT_EQ(s->offer().customerName, u"Bau Berg GmbH");

    // A photo.
    picker->files = {picture(u"wand.png"_s)};
    await(s->addPhotos());
    ASSERT_EQ(s->photoGrid()->photos().size(), 1);
    EXPECT_FALSE(s->isBusy());

    QTest::mouseClick(s->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router->current().location() == u"/offers"; }));
    Offer saved;
    // Found by title, because the store also holds the demo quote and the new quote's id is not
    // known here.
    for (const Offer& o : stored())
        if (o.title == u"Wohnhaus Venmoor") saved = o;
    ASSERT_EQ(saved.positions.size(), 1) << "the untitled position is dropped";
    EXPECT_EQ(saved.positions[0].title, u"Fassade streichen");
    EXPECT_EQ(saved.positions[0].description, u"Zwei Anstriche");
    // The quantity was last set to 3, so 3 × 12.5 gives 37.5.
    EXPECT_DOUBLE_EQ(saved.total(), 37.5);
    EXPECT_EQ(saved.photos.size(), 1);
    EXPECT_EQ(saved.authorName, u"Ana Berg");
    EXPECT_EQ(saved.customerId, u"c1");
}

TEST_F(OfferEditorScreenTest, QuantityAndUnitPriceReadTypedNumbersOneWay) {
    OfferEditorScreen* s = openEditing(std::nullopt);
    ASSERT_EQ(s->cards().size(), 1);
    PositionCard* card = s->cards()[0];
    // The value is read through s->offer() at each check and not from a kept reference, so the
    // helper sees the quote as it is after each input.
    testing_support::checkTypedNumbers(card->quantityInput(), [&] { return s->offer().positions[0].quantity; },
                                       "quantity");
    testing_support::checkTypedNumbers(card->unitPriceInput(), [&] { return s->offer().positions[0].unitPrice; },
                                       "unit price");
}

TEST_F(OfferEditorScreenTest, NothingIsSavedWithoutATitledPositionAndAFailedSaveKeepsTheEdits) {
    OfferEditorScreen* s = openEditing(std::nullopt);
    // Blanks alone are no title, so the quote has no titled position and the save stops before it
    // reaches the repository.
    typeInto(s->cards()[0]->titleField(), u"   "_s);
    await(s->save());
    EXPECT_EQ(s->errorText(), u"Bitte mindestens einer Position einen Titel geben.");
    EXPECT_EQ(repo->saves, 0);
    EXPECT_FALSE(s->isBusy());
    EXPECT_EQ(router->current().location(), u"/offers/new");

    // Busy while the save runs; a refusal shows the one generic text.
    typeInto(s->cards()[0]->titleField(), u"Dach"_s);
    repo->failSaves = true;
    repo->hold();
    // Not awaited yet: the save runs up to the gate and stays there, so the busy state can be
    // seen. This works because a new quote goes through save(), the method that waits.
    auto saving = s->save();
    EXPECT_TRUE(s->isBusy());
    // The message about the missing title is cleared when the new attempt starts, not when it
    // ends.
    EXPECT_TRUE(s->errorText().isEmpty());
    EXPECT_FALSE(s->saveButton()->isEnabled());
    EXPECT_FALSE(s->addPhotoButton()->isEnabled());
    repo->release();
    await(std::move(saving));
    EXPECT_EQ(s->errorText(), u"Etwas ist schiefgelaufen");
    EXPECT_TRUE(s->saveButton()->isEnabled());
    EXPECT_EQ(s->offer().positions[0].title, u"Dach") << "the edits stay";
    EXPECT_EQ(router->current().location(), u"/offers/new");

    // The same screen saves on the second attempt, which shows that the refusal left it usable
    // with its edits in place.
    repo->failSaves = false;
    await(s->save());
    EXPECT_EQ(router->current().location(), u"/offers");

    // A refused pick shows the same text.
    OfferEditorScreen* next = openEditing(std::nullopt);
    picker->fail = true;
    await(next->addPhotos());
    EXPECT_EQ(next->errorText(), u"Etwas ist schiefgelaufen");
    EXPECT_FALSE(next->isBusy());
}

// Year and month say where a quote is filed and are independent of its date. The test moves the
// date from May to July and expects month 5 to stay, in the working copy and in the store.
TEST_F(OfferEditorScreenTest, AStoredQuoteOfAnEarlierMonthKeepsItsMonthAndShowsItsNumbers) {
    Offer earlier{.id = u"q1"_s, .year = 2024, .month = 5, .date = QDate(2024, 5, 14), .number = u"AN-2024-003"_s,
                  .title = u"Garage"_s,
                  .positions = {OfferPosition{.id = u"p1"_s, .title = u"Tor"_s, .quantity = 3, .unitPrice = 0},
                                OfferPosition{.id = u"p2"_s, .title = u"Putz"_s, .quantity = 2.5, .unit = u"m²"_s,
                                              .unitPrice = 12}}};
    await(repo->inner.save(earlier));
    OfferEditorScreen* s = openEditing(u"q1"_s);
    EXPECT_EQ(s->titleText(), u"Angebot bearbeiten");
    ASSERT_TRUE(s->key());
    EXPECT_EQ(s->key()->year, 2024);
    EXPECT_EQ(s->key()->month, 5);
    EXPECT_EQ(s->titleField()->text(), u"Garage");
    ASSERT_EQ(s->cards().size(), 2);
    EXPECT_EQ(s->cards()[0]->quantityField()->text(), u"3");
    // A unit price of 0 is shown as an empty field, so nobody has to delete a zero before typing.
    EXPECT_EQ(s->cards()[0]->unitPriceField()->text(), QString());
    EXPECT_EQ(s->cards()[1]->quantityField()->text(), u"2.5");
    EXPECT_EQ(s->cards()[1]->unitPriceField()->text(), u"12.00");
    EXPECT_EQ(s->cards()[1]->unitField()->text(), u"m²");
    // 3 × 0 plus 2.5 × 12 gives 30.
    EXPECT_EQ(s->totalText(), u"30,00\u00A0€");

    // The date picker spans two years either side of the quote's year.
    auto picking = s->pickDate();
    ui::DatePickerDialog* dialog = nullptr;
    // The dialog opens asynchronously as a child of the editor, so the condition looks for it
    // again each time and keeps the pointer once it is there.
    ASSERT_TRUE(waitUntil([&] { return (dialog = s->findChild<ui::DatePickerDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->date(), QDate(2024, 5, 14));
    // 2024 minus 2 and plus 2, in full years: from 1 January 2022 to 31 December 2026.
    EXPECT_EQ(dialog->calendar()->minimumDate(), QDate(2022, 1, 1));
    EXPECT_EQ(dialog->calendar()->maximumDate(), QDate(2026, 12, 31));
    dialog->pick(QDate(2024, 7, 2));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    await(std::move(picking));
    EXPECT_EQ(s->offer().date, QDate(2024, 7, 2));
    EXPECT_EQ(s->offer().month, 5) << "the quote stays in its month";

    // A quantity no double holds is no amount: the field says so, the quote
    // keeps the last good one and is not saved.
    const double before = s->offer().positions[0].quantity;
    // 400 nines are far above the largest double, about 1.8 × 10^308, so the text cannot be turned
    // into a finite number. The quantity stays at 3.
    testing_support::pasteInto(s->cards()[0]->quantityField(), QString(400, u'9'));
    EXPECT_EQ(s->offer().positions[0].quantity, before);
    EXPECT_EQ(s->cards()[0]->quantityInput()->message(), u"Zahl zu groß"_s);
    QTest::mouseClick(s->saveButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(s->errorText(), u"Bitte die markierten Felder korrigieren"_s);
    EXPECT_NE(router->current().location(), u"/offers");
    // Typed as in German, with a dot between thousands and a comma before the decimals, so it
    // reads as 1234.5. The valid number also lifts the block on saving.
    typeInto(s->cards()[0]->quantityField(), u"1.234,5"_s);
    EXPECT_EQ(s->offer().positions[0].quantity, 1234.5);

    QTest::mouseClick(s->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router->current().location() == u"/offers"; }));
    const QList<Offer> all = stored();
    // Searched by id: had the save created a new quote, this one would still hold the old date.
    const auto it = std::find_if(all.cbegin(), all.cend(), [](const Offer& o) { return o.id == u"q1"; });
    ASSERT_NE(it, all.cend());
    EXPECT_EQ(it->number, u"AN-2024-003") << "the same quote, not a new one";
    EXPECT_EQ(it->date, QDate(2024, 7, 2));
    EXPECT_EQ(it->month, 5);
}

TEST_F(OfferEditorScreenTest, AQuoteChangedMeanwhileIsOverwrittenOnlyWhenAskedAndKeepsItsNewPositions) {
    const Offer garage{.id = u"q1"_s, .year = 2024, .month = 5, .date = QDate(2024, 5, 14),
                       .number = u"AN-2024-003"_s, .title = u"Garage"_s,
                       .positions = {OfferPosition{.id = u"p1"_s, .title = u"Tor"_s}}};
    await(repo->inner.save(garage));
    OfferEditorScreen* s = openEditing(u"q1"_s);
    // Meanwhile another device adds a position.
    Offer elsewhere = garage;
    elsewhere.positions.append(OfferPosition{.id = u"p2"_s, .title = u"Putz"_s});
    // Written past the wrapper, so it does not count as a save of the editor, whose loaded version
    // still has p1 alone.
    await(repo->inner.save(elsewhere));
    // The change must have reached the provider before the save. Otherwise the editor could not
    // know of the newer version and would not ask.
    ASSERT_TRUE(waitUntil([&] {
        const QList<Offer> all = c->read(allOffersProvider).valueOr({});
        return std::any_of(all.cbegin(), all.cend(),
                           [](const Offer& o) { return o.id == u"q1" && o.positions.size() == 2; });
    }));
    typeInto(s->titleField(), u"Garage Nord"_s);

    // The save waits for an answer in the dialog, so it is started, answered and only then
    // awaited. Awaiting it first would never end.
    auto cancelled = s->save();
    ASSERT_TRUE(testing_support::answerStoredVersion(s, u"storedVersionCancel"_s));
    await(std::move(cancelled));
    // Cancelling writes nothing and keeps the typed title, so the same save can be tried again
    // right after.
    EXPECT_EQ(repo->saves, 0);
    EXPECT_EQ(s->titleField()->text(), u"Garage Nord"_s);

    auto overwritten = s->save();
    ASSERT_TRUE(testing_support::answerStoredVersion(s, u"storedVersionOverwrite"_s));
    await(std::move(overwritten));
    const QList<Offer> all = stored();
    const auto it = std::find_if(all.cbegin(), all.cend(), [](const Offer& o) { return o.id == u"q1"; });
    ASSERT_NE(it, all.cend());
    EXPECT_EQ(it->title, u"Garage Nord"_s);
    // Overwriting applies to what was edited here. Since p2 was not in the loaded version, its
    // absence from the edited one is no removal.
    ASSERT_EQ(it->positions.size(), 2) << "a position added elsewhere is not removed here";
    EXPECT_EQ(it->positions[1].id, u"p2"_s);
}

// Reloading is the third answer to a changed quote: the typed title is given up and the fields are
// filled from the stored version. Positions get new cards, so card pointers taken before a reload
// must not be used after it.
TEST_F(OfferEditorScreenTest, ReloadingShowsTheStoredQuoteWithFreshCards) {
    const Offer garage{.id = u"q1"_s, .year = 2024, .month = 5, .date = QDate(2024, 5, 14),
                       .number = u"AN-2024-003"_s, .title = u"Garage"_s,
                       .positions = {OfferPosition{.id = u"p1"_s, .title = u"Tor"_s}}};
    await(repo->inner.save(garage));
    OfferEditorScreen* s = openEditing(u"q1"_s);
    Offer elsewhere = garage;
    elsewhere.positions[0].title = u"Tor, zweiflügelig"_s;
    await(repo->inner.save(elsewhere));
    ASSERT_TRUE(waitUntil([&] {
        const QList<Offer> all = c->read(allOffersProvider).valueOr({});
        return std::any_of(all.cbegin(), all.cend(),
                           [](const Offer& o) { return o.positions.value(0).title == u"Tor, zweiflügelig"_s; });
    }));
    typeInto(s->titleField(), u"Garage Nord"_s);

    auto reloading = s->save();
    ASSERT_TRUE(testing_support::answerStoredVersion(s, u"storedVersionReload"_s));
    await(std::move(reloading));
    // Reloading only reads, so no save has been counted yet.
    EXPECT_EQ(repo->saves, 0);
    EXPECT_EQ(s->titleField()->text(), u"Garage"_s);
    EXPECT_EQ(s->offer().title, u"Garage"_s);
    ASSERT_EQ(s->cards().size(), 1);
    EXPECT_EQ(s->cards()[0]->titleField()->text(), u"Tor, zweiflügelig"_s);

    // The reloaded version is now the one to compare with, so the same state saves without asking
    // again.
    auto saving = s->save();
    await(std::move(saving));
    EXPECT_EQ(testing_support::storedVersionDialog(s), nullptr);
    EXPECT_EQ(repo->saves, 1);
}

TEST_F(OfferEditorScreenTest, TheEditorWaitsForTheListAndAnUnknownQuoteIsNotFound) {
    // Set before opening, as the editor requests the list while it is being built up.
    repo->holdList = true;
    OfferEditorScreen* s = open(u"q9"_s);
    drainEvents();
    EXPECT_EQ(s->mode(), OfferEditorScreen::Mode::loading);
    EXPECT_FALSE(s->key()) << "no working copy before the list is there";
    // The form is built only once the list has arrived, so its widgets are null until then and
    // must not be touched.
    EXPECT_EQ(s->saveButton(), nullptr);

    Offer stored{.id = u"q9"_s, .year = 2025, .month = 11, .date = QDate(2025, 11, 3), .number = u"AN-2025-009"_s,
                 .title = u"Treppenhaus"_s, .positions = {OfferPosition{.id = u"p"_s, .title = u"Streichen"_s}}};
    repo->held.add({stored});
    ASSERT_TRUE(waitUntil([&] { return s->mode() == OfferEditorScreen::Mode::editing; }));
    EXPECT_EQ(s->offer().number, u"AN-2025-009");
    EXPECT_EQ(s->titleField()->text(), u"Treppenhaus");
    // The quote vanishes from the list. The editor must not fall back to "not found" and throw
    // away what is being typed.
    repo->held.add({});
    drainEvents();
    EXPECT_EQ(s->mode(), OfferEditorScreen::Mode::editing) << "fixed once; the list changing later leaves it";

    // The held list is empty by now. It has arrived, though, so the answer is "not found" and not
    // a further wait.
    OfferEditorScreen* missing = open(u"gone"_s);
    ASSERT_TRUE(waitUntil([&] { return missing->mode() == OfferEditorScreen::Mode::notFound; }));
    EXPECT_TRUE(missing->findChild<NotFoundScreen*>()->isVisible());
}

TEST_F(OfferEditorScreenTest, AListThatFailsToLoadOffersARetry) {
    repo->holdList = true;
    OfferEditorScreen* failing = open(std::nullopt);
    repo->held.addError(std::make_exception_ptr(std::runtime_error("offline")));
    ASSERT_TRUE(waitUntil([&] { return failing->mode() == OfferEditorScreen::Mode::failed; }));
    auto* error = failing->findChild<ErrorView*>();
    ASSERT_TRUE(error && error->isVisible());
    // Switched before the click: the retry has to request the list again, and this time it gets
    // the working one.
    repo->holdList = false;
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return failing->mode() == OfferEditorScreen::Mode::editing; }));
}


// The quote list, a quote's page and its editor as PNG files in both themes,
// German and Albanian, at 1280 and 600 pixels, for people to look at. Runs
// only when VELTRANO_GALLERY_DIR names a folder.
TEST_F(OfferEditorScreenTest, Screenshots) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    const QDate today = QDate::currentDate();
    // Comes to 184.5 × 18.4 + 1250 = 4644.80, so the pictures show decimals, units and a larger
    // total.
    Offer quote{.id = u"q1"_s, .year = today.year(), .month = today.month(), .date = today,
                .number = u"AN-%1-004"_s.arg(today.year()), .title = u"Wohnhaus Venmoor, Fassade und Treppenhaus"_s,
                .positions = {OfferPosition{.id = u"p1"_s, .title = u"Fassade streichen, zwei Anstriche"_s,
                                            .description = u"Untergrund reinigen, grundieren und zweimal streichen."_s,
                                            .quantity = 184.5, .unit = u"m²"_s, .unitPrice = 18.4},
                              OfferPosition{.id = u"p2"_s, .title = u"Gerüst"_s, .quantity = 1, .unit = u"psch"_s,
                                            .unitPrice = 1250}},
                .photos = {Attachment{.id = u"a1"_s, .bytes = jpeg()}},
                .customerId = u"c1"_s, .customerName = u"Bau Berg GmbH"_s};
    await(repo->inner.save(quote));
    await(repo->inner.save(Offer{.id = u"q2"_s, .year = today.year(), .month = today.month(), .date = today,
                                 .number = u"AN-%1-005"_s.arg(today.year()), .title = u"Garage"_s,
                                 .positions = {OfferPosition{.id = u"p"_s, .title = u"Tor lackieren"_s,
                                                             .quantity = 1, .unitPrice = 380}}}));
    // Two themes, two languages, two widths and four screens make 32 pictures, with names such as
    // offers-dark-sq-600.png.
    for (const bool dark : {false, true}) {
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const bool albanian : {false, true}) {
            // The cast gives the conditional a common type, as neither language class converts to
            // the other. Each language needs a new container, while the quotes saved above stay in
            // the shared repository.
            makeContainer(albanian ? static_cast<const AppL10n&>(AppL10nSq()) : AppL10nDe());
            for (const int width : {1280, 600}) {
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s, albanian ? u"sq"_s : u"de"_s)
                                        .arg(width);
                const auto shoot = [&](QWidget* w, const QString& name, int height) {
                    w->resize(width, height);
                    w->show();
                    // Gives layout and painting a moment to settle before the picture is taken.
                    QTest::qWait(250);
                    w->grab().save(dir + u"/"_s + name + u"-"_s + tag + u".png"_s);
                };
                auto* list = new OffersScreen(*c);
                screen.reset(list);
                // Two quotes were saved for the current month; the picture waits until both have a
                // card.
                waitUntil([&] { return list->cards().size() >= 2; });
                shoot(list, u"offers"_s, 860);
                auto* page = new OfferDetailScreen(*c, u"q1"_s);
                screen.reset(page);
                waitUntil([&] { return page->shown() == OfferDetailScreen::Shown::quote; });
                shoot(page, u"offer-page"_s, 1000);
                OfferEditorScreen* editor = openEditing(u"q1"_s);
                shoot(editor, u"offer-editor"_s, 1300);
                editor = openEditing(std::nullopt);
                (void)editor->save();  // the missing-title message
                shoot(editor, u"offer-editor-new"_s, 1000);
            }
        }
    }
}

}  // namespace
}  // namespace offer_editor_screen_test
