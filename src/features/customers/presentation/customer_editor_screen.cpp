/*
 * Builds and runs the customer form. The constructor either builds a blank form straight away or
 * watches the customer list and lets `frame_` decide when to build the form for the given id.
 * `buildForm()` creates the widgets without captions, and `retext()` fills in all wording, so it
 * has to run after every page that is built. `customer_` is the record the form started from:
 * `edited()` lays the field texts over it, `save()` hands it to the frame as the known state, and
 * `reloadFrom()` replaces it.
 */
#include "features/customers/presentation/customer_editor_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/new_id.h"
#include "core/widgets/app_card.h"
#include "core/widgets/editor_page.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/error_view.h"
#include "core/widgets/growing_text_edit.h"
#include "core/widgets/labelled_field.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "features/customers/data/providers.h"
#include "features/customers/presentation/customers_controller.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace customer_editor_detail {

// Fields side by side, equally wide, while the row has at least
// `sideBySideFrom` of width; stacked below that.
class FieldRow final : public QWidget {
public:
    // Every field gets the same stretch of 1, which makes the widths equal. The row starts side by
    // side, and the first resize event corrects that if it is too narrow.
    FieldRow(const QList<QWidget*>& fields, QWidget* parent) : QWidget(parent) {
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box_->setContentsMargins(0, 0, 0, 0);
        box_->setSpacing(12);
        for (QWidget* field : fields) box_->addWidget(field, 1, Qt::AlignTop);
    }
    bool isSideBySide() const { return box_->direction() == QBoxLayout::LeftToRight; }

protected:
    // The choice depends on the row's own width, not the window's: at 520 the fields stand side by
    // side, at 519 they are stacked.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const auto direction =
            width() >= CustomerEditorScreen::sideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Setting the direction only when it differs avoids a new layout pass on each step of a
        // resize.
        if (box_->direction() != direction) box_->setDirection(direction);
    }

private:
    QBoxLayout* box_;
};

}  // namespace customer_editor_detail

using namespace customer_editor_detail;

namespace {

// The keys of the single-line fields and the customer's value under each.
QString valueOf(const Customer& c, const QString& key) {
    if (key == "company"_L1) return c.firmName;
    if (key == "contact"_L1) return c.contactPerson;
    if (key == "salutation"_L1) return c.salutation;
    if (key == "first"_L1) return c.firstName;
    if (key == "last"_L1) return c.lastName;
    if (key == "number"_L1) return c.customerNumber;
    if (key == "vat"_L1) return c.vatId;
    if (key == "street"_L1) return c.street;
    if (key == "postal"_L1) return c.postalCode;
    if (key == "city"_L1) return c.city;
    if (key == "country"_L1) return c.country;
    if (key == "email"_L1) return c.email;
    if (key == "phone"_L1) return c.phone;
    // An unknown key gives an empty text instead of an error. The same keys appear in
    // `buildForm()`, in the label list of `retext()` and in `edited()`, so a new field has to be
    // added in all four places.
    return {};
}

}  // namespace

// `customerId` decides the mode for the life of the page: without one a new customer is created,
// with one a stored customer is edited. The callbacks given to `frame_` and `page_` capture `this`
// and run later, when the members they use have been set.
CustomerEditorScreen::CustomerEditorScreen(state::ProviderContainer& container, std::optional<QString> customerId,
                                           QWidget* parent)
    : QWidget(parent),
      watcher_(container),
      customerId_(std::move(customerId)),
      frame_({.storedForm = [](const Customer& c) { return c.toRow(); },
              .storedList = [this] { return watcher_.container().read(customersProvider).valueOr({}); },
              .reload = [this](const Customer& stored) { reloadFrom(stored); }}) {
    page_ = new EditorPage(container,
                           {.saveName = u"saveCustomer"_s,
                            .onBack = [this] { watcher_.read(goRouterProvider)->goNamed(u"customers"_s); },
                            .onSave = [this] { async::spawn(save(), u"saving a customer failed"_s, u"customers"_s); },
                            // No customer has the id: a notice, never a blank form that would save a new one.
                            .makeNotFound = [this] { return makeMissingPage(); }},
                           this);
    frame_.setPage(page_);
    page_->fill(this);
    setObjectName(u"customerEditorScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);

    // The controller lives as long as the page, so a failed save's error can be read.
    watcher_.watch(customersControllerProvider, [](const CustomersController::Status&) {});
    if (!customerId_) {
        // The id is made once, with the form. A second try after a failed save therefore carries
        // the same id and does not describe another customer.
        buildForm(Customer{.id = newId()});
        page_->showForm();
    } else {
        watcher_.watch(customersProvider, [this](const state::AsyncValue<QList<Customer>>& value) {
            frame_.settleOn(value, *customerId_, [this] { watcher_.container().invalidate(customersProvider); },
                            [this](const Customer& stored) {
                                // Must be set before `retext()`, which picks "Edit customer" or
                                // "New customer" by it, and it also makes `save()` pass
                                // `customer_` along for comparison.
                                stored_ = true;
                                buildForm(stored);
                                // The form may arrive long after the language watch below was set
                                // up, so its captions are filled here instead of at the next
                                // language change.
                                retext(watcher_.read(appL10nProvider));
                            });
        });
    }
    // For a new customer this watch is what gives the form its captions, as nothing else in that
    // path calls `retext()`. It therefore has to come after `buildForm()`.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
}

// Creates the notice page when `page_` asks for it. The header, title and message widgets must all
// exist before `retext()` is called, because `retext()` takes a set `missingHeader_` as the sign
// that the other two are there as well.
QWidget* CustomerEditorScreen::makeMissingPage() {
    missingPage_ = new QWidget;
    auto* column = new QVBoxLayout(missingPage_);
    column->setContentsMargins(0, 0, 0, 0);
    missingTitle_ = new ui::Text({}, ui::TextRole::headlineSmall);
    missingHeader_ = new PageHeader(
        {.title = missingTitle_, .onBack = [this] { watcher_.read(goRouterProvider)->goNamed(u"customers"_s); }},
        missingPage_);
    column->addWidget(new ModulePanel({.body = missingHeader_, .maxWidth = 960}));
    missing_ = new EmptyState({.icon = u"person_off"_s}, missingPage_);
    column->addWidget(missing_, 1, Qt::AlignHCenter | Qt::AlignTop);
    retext(watcher_.read(appL10nProvider));
    return missingPage_;
}

// Translates the page's own state into this class's enum; the arguments are positional, in the
// order loading, form, not found, error.
CustomerEditorScreen::Shown CustomerEditorScreen::shown() const {
    return page_->shownAs(Shown::loading, Shown::form, Shown::notFound, Shown::error);
}

PageHeader* CustomerEditorScreen::header() const { return page_->formHeader(); }
QPushButton* CustomerEditorScreen::saveButton() const { return page_->formSaveButton(); }
ErrorView* CustomerEditorScreen::errorView() const { return page_->errorView(); }

// Creates the form's widgets for one customer and hands them to `page_`. `customer_` is assigned
// first because `makeField` reads its starting texts from there.
void CustomerEditorScreen::buildForm(const Customer& customer) {
    customer_ = customer;
    formPage_ = new QWidget;
    auto* outer = new QVBoxLayout(formPage_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = makeVerticalScroll(formPage_);
    outer->addWidget(scroll);

    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 24);
    list->setSpacing(16);

    list->addWidget(page_->header());

    // One key serves three purposes: it selects the starting value, names the widget ("city"
    // becomes "customer_city") and finds the field again through `fields_`. The caption stays
    // empty until `retext()`.
    auto makeField = [this](const QString& key, QWidget* parent) -> QWidget* {
        auto* field = new CaptionedField<QLineEdit>(new QLineEdit(valueOf(customer_, key)), parent);
        field->field()->setObjectName(u"customer_"_s + key);
        fields_.insert(key, field);
        return field;
    };
    // Headings are collected in the order the cards are made, and `retext()` pairs them with its
    // texts by index. Moving a card here means moving its text there too.
    auto makeCard = [this, list, column]() {
        auto* card = new AppCard({}, column);
        card->contentLayout()->setSpacing(12);
        auto* heading = new ui::Text({}, ui::TextRole::titleMedium, card);
        card->contentLayout()->addWidget(heading);
        cardTitles_ << heading;
        list->addWidget(card);
        return card;
    };

    AppCard* who = makeCard();
    // Segment 0 stands for an organisation and segment 1 for a person. The handler below,
    // `showKind()` and `retext()` all rely on this order.
    kind_ = new ui::SegmentedButton({{.label = {}, .icon = u"apartment"_s}, {.label = {}, .icon = u"person"_s}}, who);
    kind_->setObjectName(u"customerKind"_s);
    kind_->setShowCheckmark(false);
    who->contentLayout()->addWidget(kind_, 0, Qt::AlignLeft);
    // The company name and the contact person share a box so that `showKind()` can hide both with
    // one call.
    companyBox_ = new QWidget(who);
    auto* company = new QVBoxLayout(companyBox_);
    company->setContentsMargins(0, 0, 0, 0);
    company->setSpacing(12);
    company->addWidget(makeField(u"company"_s, companyBox_));
    company->addWidget(makeField(u"contact"_s, companyBox_));
    who->contentLayout()->addWidget(companyBox_);
    firstRow_ = new FieldRow({makeField(u"salutation"_s, who), makeField(u"first"_s, who), makeField(u"last"_s, who)}, who);
    who->contentLayout()->addWidget(firstRow_);
    who->contentLayout()->addWidget(new FieldRow({makeField(u"number"_s, who), makeField(u"vat"_s, who)}, who));
    // Records a choice made by the user. Until that happens `chosenKind_` stays empty and
    // `edited()` keeps the kind of the loaded customer.
    connect(kind_, &ui::SegmentedButton::selectionChanged, this, [this](int index) {
        chosenKind_ = index == 1 ? CustomerKind::person : CustomerKind::organisation;
        showKind(*chosenKind_);
    });

    AppCard* address = makeCard();
    address->contentLayout()->addWidget(makeField(u"street"_s, address));
    address->contentLayout()->addWidget(
        new FieldRow({makeField(u"postal"_s, address), makeField(u"city"_s, address), makeField(u"country"_s, address)},
                     address));

    AppCard* contact = makeCard();
    contact->contentLayout()->addWidget(
        new FieldRow({makeField(u"email"_s, contact), makeField(u"phone"_s, contact)}, contact));
    // These are hints for input methods such as on-screen keyboards; they do not check that the
    // text is an address.
    field(u"email"_s)->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // The note grows with its text from two to four lines and scrolls beyond.
    auto* note = new GrowingTextEdit(2, 4, contact);
    note->setSpare(0);
    note->setObjectName(u"customer_note"_s);
    note->setPlainText(customer_.note);
    note_ = new CaptionedField<QPlainTextEdit>(note, contact, {.spacing = 12});
    contact->contentLayout()->addWidget(note_);

    list->addStretch(1);
    scroll->setWidget(new ModulePanel({.body = column, .maxWidth = 960}));
    // Runs after `kind_` and `companyBox_` have been created, since it uses both. It takes the
    // customer's own kind and leaves `chosenKind_` empty.
    showKind(customer_.kind);
    page_->setForm(formPage_);
}

// Brings the switch and the visible fields in line with `kind`. It is called both for a stored
// kind and from the switch's own handler.
void CustomerEditorScreen::showKind(CustomerKind kind) {
    {
        // With its signals blocked, the switch cannot call back into the handler from
        // `buildForm()`, which would record a stored kind as the user's choice.
        const QSignalBlocker quiet(kind_);
        kind_->setSelected(kind == CustomerKind::person ? 1 : 0);
    }
    // Hidden fields keep their texts.
    companyBox_->setVisible(kind != CustomerKind::person);
}

// Returns null for an unknown key, and for every key until the form has been built, because
// `fields_` is empty till then.
QLineEdit* CustomerEditorScreen::field(const QString& key) const {
    const CaptionedField<QLineEdit>* box = fields_.value(key);
    return box ? box->field() : nullptr;
}

QPlainTextEdit* CustomerEditorScreen::noteField() const { return note_ ? note_->field() : nullptr; }

// False as long as there is no form. The cast holds because `buildForm()` assigns nothing but a
// `FieldRow` to `firstRow_`.
bool CustomerEditorScreen::rowsSideBySide() const {
    return firstRow_ && static_cast<FieldRow*>(firstRow_)->isSideBySide();
}

// The form's title goes first, then the one of the not-found page; while neither page exists the
// result is empty.
QString CustomerEditorScreen::title() const {
    if (formPage_) return page_->titleText()->sourceText();
    return missingTitle_ ? missingTitle_->sourceText() : QString();
}

// Sets every text in the current language. It can run before either page exists, so each half
// checks for its own page, and it can be repeated because it changes captions and messages but no
// typed values.
void CustomerEditorScreen::retext(const AppL10n& l) {
    const QString back = l.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s);
    if (missingHeader_) {
        missingTitle_->setText(l.pick(u"Kunde bearbeiten"_s, u"Edit customer"_s, u"Ndrysho klientin"_s));
        missingHeader_->setBackTooltip(back);
        missing_->setMessage(l.pick(u"Diese Seite existiert nicht."_s, u"This page does not exist."_s,
                                    u"Kjo faqe nuk ekziston."_s));
    }
    if (!formPage_) return;
    page_->setTexts(l, stored_ ? l.pick(u"Kunde bearbeiten"_s, u"Edit customer"_s, u"Ndrysho klientin"_s)
                               : l.pick(u"Neuer Kunde"_s, u"New customer"_s, u"Klient i ri"_s));
    const QStringList cards{l.pick(u"Kunden"_s, u"Customers"_s, u"Klientët"_s),
                            l.pick(u"Anschrift"_s, u"Address"_s, u"Adresa"_s),
                            l.pick(u"Kontakt"_s, u"Contact"_s, u"Kontakti"_s)};
    // `value(i)` gives an empty heading if there are more cards than texts, where indexing would
    // go out of range.
    for (int i = 0; i < cardTitles_.size(); ++i) cardTitles_[i]->setText(cards.value(i));
    const QString organisation = l.pick(u"Organisation"_s, u"Organisation"_s, u"Organizatë"_s);
    kind_->segment(0)->setText(organisation);
    kind_->segment(0)->setAccessibleName(organisation);
    kind_->segment(1)->setText(u"Person"_s);
    kind_->segment(1)->setAccessibleName(u"Person"_s);
    const QList<std::pair<QString, QString>> labels{
        {u"company"_s, l.pick(u"Firma"_s, u"Company"_s, u"Firma"_s)},
        {u"contact"_s, l.pick(u"Ansprechpartner"_s, u"Contact person"_s, u"Personi i kontaktit"_s)},
        {u"salutation"_s, l.pick(u"Anrede"_s, u"Salutation"_s, u"Përshëndetja"_s)},
        {u"first"_s, l.pick(u"Vorname"_s, u"First name"_s, u"Emri"_s)},
        {u"last"_s, l.pick(u"Nachname"_s, u"Last name"_s, u"Mbiemri"_s)},
        {u"number"_s, l.pick(u"Kundennummer"_s, u"Customer number"_s, u"Numri i klientit"_s)},
        {u"vat"_s, l.pick(u"UID-Nummer"_s, u"VAT ID"_s, u"Numri i TVSH-së"_s)},
        {u"street"_s, l.pick(u"Straße"_s, u"Street"_s, u"Rruga"_s)},
        {u"postal"_s, l.pick(u"PLZ"_s, u"Postcode"_s, u"Kodi postar"_s)},
        {u"city"_s, l.pick(u"Ort"_s, u"City"_s, u"Qyteti"_s)},
        {u"country"_s, l.pick(u"Land"_s, u"Country"_s, u"Shteti"_s)},
        {u"email"_s, l.pick(u"E-Mail"_s, u"Email"_s, u"Email"_s)},
        {u"phone"_s, l.pick(u"Telefon"_s, u"Phone"_s, u"Telefoni"_s)},
    };
    // Each key in the list needs a field made by `buildForm()`: `value(key)` returns null for a
    // missing one, and the result is used at once.
    for (const auto& [key, text] : labels) fields_.value(key)->setCaption(text);
    note_->setCaption(l.pick(u"Notiz"_s, u"Note"_s, u"Shënim"_s));
}

// Gives the customer as the form now describes it. Since it starts from `customer_`, whatever has
// no field, such as the id, is carried over. Texts are taken as typed, including those of the
// hidden company box: a customer switched to person keeps its firm name. It needs a built form, as
// `field()` would otherwise return null.
Customer CustomerEditorScreen::edited() const {
    auto text = [this](const char* key) { return field(QString::fromLatin1(key))->text(); };
    return customer_.copyWith({.kind = chosenKind_.value_or(customer_.kind),
                               .customerNumber = text("number"),
                               .contactPerson = text("contact"),
                               .salutation = text("salutation"),
                               .firstName = text("first"),
                               .lastName = text("last"),
                               .firmName = text("company"),
                               .email = text("email"),
                               .phone = text("phone"),
                               .street = text("street"),
                               .postalCode = text("postal"),
                               .city = text("city"),
                               .country = text("country"),
                               .vatId = text("vat"),
                               .note = noteField()->toPlainText()});
}

// Replacing `customer_` matters as much as refilling the fields, because it is what the next
// `save()` passes on as the known state.
void CustomerEditorScreen::reloadFrom(const Customer& stored) {
    customer_ = stored;
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) it.value()->field()->setText(valueOf(stored, it.key()));
    noteField()->setPlainText(stored.note);
    // Forgets the user's choice of kind, so that `edited()` falls back to the kind just loaded.
    chosenKind_.reset();
    showKind(stored.kind);
}

// Leaves the sequence to `frame_` and supplies its steps: `store()` does the writing, and the
// other two report a failure or return to the customer list.
QCoro::Task<void> CustomerEditorScreen::save() {
    auto& container = watcher_.container();
    Frame::SaveSteps steps{.store = [this] { return store(); },
                           .failed = [this] { showSaveFailure(); },
                           .stored = [this] { watcher_.read(goRouterProvider)->goNamed(u"customers"_s); }};
    // A stored customer is passed as it was loaded, so that a change made elsewhere can be
    // noticed. A new one has no earlier state, hence `nullopt`.
    auto saving = frame_.save(this, container.read(appL10nProvider), stored_ ? std::optional(customer_) : std::nullopt,
                              std::move(steps));
    co_await std::move(saving);
}

// Appends the controller's error to the general message, separated by a dash, if there is one.
// This depends on the constructor's watch, which keeps the controller and its status alive after
// the failure.
void CustomerEditorScreen::showSaveFailure() {
    auto& container = watcher_.container();
    QString message = EditorPage::genericError(container.read(appL10nProvider));
    const auto status = container.read(customersControllerProvider);
    if (status.hasError()) message += u" — "_s + errorText(status.error());
    page_->toast(message);
}

QCoro::Task<bool> CustomerEditorScreen::store() {
    // The page can be destroyed while the save is pending. The guarded pointer lives in the
    // coroutine and turns null in that case.
    QPointer<CustomerEditorScreen> self = this;
    // `edited()` is evaluated here, before the coroutine waits, so anything typed during the save
    // is not part of it.
    auto saving = watcher_.container().read(customersControllerProvider.notifier()).save(edited());
    const std::optional<Customer> saved = co_await std::move(saving);
    // `self` has to be tested before any member is touched. A page that has gone and a save that
    // gave no customer both count as not stored.
    if (!self || !saved) co_return false;
    // Takes over the record as the controller returned it, which may differ from what was sent.
    customer_ = *saved;
    co_return true;
}
