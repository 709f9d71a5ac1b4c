/*
 * Shows one quote as a form and keeps it in step with a working copy held by a provider. The quote
 * list must settle first; then the key is fixed, the provider watched and the form built, so until
 * that point the key is unset and the form's widget pointers are null. From there edits run in a
 * circle: a field calls the editor, the provider hands back a new quote, and rendering updates the
 * date, cards, total and photos without writing back into text fields. Saving checks the form,
 * stores the working copy and then goes back to the list.
 */
#include "features/offers/presentation/offer_editor_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/date_format.h"
#include "core/utils/money_format.h"
#include "core/widgets/add_photo_tile.h"
#include "core/widgets/ask_photo_source.h"
#include "core/widgets/decimal_filter.h"
#include "core/widgets/editor_page.h"
#include "core/widgets/error_view.h"
#include "core/widgets/growing_text_edit.h"
#include "core/widgets/item_cards.h"
#include "core/widgets/labelled_field.h"
#include "core/widgets/mono_figure.h"
#include "core/widgets/number_input.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "core/widgets/pickers.h"
#include "features/customers/presentation/customer_picker.h"
#include "features/entries/data/photo_service_provider.h"
#include "features/entries/presentation/photo_grid.h"
#include "features/invoices/presentation/invoice_editor_parts.h"
#include "features/offers/data/providers.h"
#include "routing/app_router.h"
#include "routing/not_found_screen.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/progress.h"
#include "ui/sentence_capitals.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using offer_editor_detail::PositionCard;

namespace {

// What the editor writes of a quote, to tell whether the stored one changed
// since it was loaded: its row, its positions and its photos.
QJsonObject editedForm(const Offer& offer) {
    QJsonObject form = offer.toRow();
    // The positions go in by list order, so the same positions in another order give a different
    // array and count as a change.
    QJsonArray positions;
    for (qsizetype i = 0; i < offer.positions.size(); ++i)
        positions.append(offer.positions[i].toRow(offer.id, static_cast<int>(i)));
    form.insert(u"positions"_s, positions);
    form.insert(u"photos"_s, storedPhotosForm(offer.photos));
    return form;
}

// A strong figure of `size` pixels in the theme's monospaced face.
QLabel* figure(qreal size, QWidget* parent) {
    auto* label = new MonoFigure(true, parent);
    label->setPixelSize(size);
    return label;
}

// The tooltip doubles as the accessible name, so a screen reader gives the same words that the
// mouse brings up.
void setTip(QWidget* w, const QString& text) {
    w->setToolTip(text);
    w->setAccessibleName(text);
}

}  // namespace

namespace offer_editor_detail {

// 3.0 becomes "3" and 2.5 becomes "2.5". A value that is not finite gives an empty field instead
// of "nan" or "inf".
QString PositionCard::quantityText(double quantity) {
    if (!std::isfinite(quantity)) return QString();
    // The limit keeps the cast within the range of qint64, since casting a larger double is
    // undefined. Whole numbers from 1e15 up take the decimal form below.
    if (quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'f', QLocale::FloatingPointShortest);
}

QString PositionCard::unitPriceText(double unitPrice) {
    if (unitPrice == 0 || !std::isfinite(unitPrice)) return QString();
    return QString::number(unitPrice, 'f', 2);
}

// The fields are filled before their signals are connected at the end, so making a card reports no
// change. Captions, hints and the line amount are not set here but in setPosition(), which has the
// language.
PositionCard::PositionCard(const OfferPosition& position, std::function<void(const OfferPosition&)> onChange,
                           std::function<void()> onRemove, QWidget* parent)
    : NumberedCard(parent), position_(position), onChange_(std::move(onChange)) {
    setObjectName(u"offerPositionCard"_s);
    QVBoxLayout* column = body();
    titleField()->setText(position.title);
    titleField()->setObjectName(u"positionTitle"_s);
    ui::SentenceCapitals::install(titleField());
    removeButton()->setObjectName(u"removePosition"_s);

    description_ = new CaptionedField<QPlainTextEdit>(new GrowingTextEdit(2, 4, this), this,
                                                      {.role = ui::TextRole::labelMedium, .spacing = 4});
    descriptionField()->setObjectName(u"positionDescription"_s);
    descriptionField()->setPlainText(position.description);
    ui::SentenceCapitals::install(descriptionField());
    column->addWidget(description_);

    // Quantity, unit, unit price and the line amount side by side.
    auto* cells = new QGridLayout;
    cells->setHorizontalSpacing(10);
    cells->setVerticalSpacing(4);
    const auto numberField = [this](const QString& text) {
        auto* input = new NumberInput(this);
        // The line edit does not take ownership of a validator, so the filter gets it as its
        // parent and goes when it goes.
        input->edit()->setValidator(new DecimalFilter(input->edit()));
        input->edit()->setMinimumWidth(60);
        input->setText(text);
        return input;
    };
    quantity_ = numberField(quantityText(position.quantity));
    quantity_->edit()->setObjectName(u"positionQuantity"_s);
    unit_ = new QLineEdit(position.unit, this);
    unit_->setObjectName(u"positionUnit"_s);
    unit_->setMinimumWidth(60);
    unitPrice_ = numberField(unitPriceText(position.unitPrice));
    unitPrice_->edit()->setObjectName(u"positionUnitPrice"_s);
    auto* priceBox = new QWidget(this);
    auto* priceRow = new QHBoxLayout(priceBox);
    priceRow->setContentsMargins(0, 0, 0, 0);
    priceRow->setSpacing(6);
    // numberField() makes its input a child of the card; this one belongs in the box it shares
    // with the euro sign.
    unitPrice_->setParent(priceBox);
    priceRow->addWidget(unitPrice_, 1);
    euro_ = new ui::Text(u"€"_s, ui::TextRole::bodyLarge, priceBox);
    euro_->setColorRole(ui::ColorRole::onSurfaceVariant);
    priceRow->addWidget(euro_, 0, Qt::AlignTop);
    amount_ = figure(15, this);
    amount_->setObjectName(u"positionAmount"_s);
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount_->setMinimumWidth(90);
    QWidget* inputs[] = {quantity_, unit_, priceBox};
    // Captions stand in row 0 and inputs in row 1. cellLabels_ is filled in column order, and
    // setPosition() finds each caption by that index.
    for (int i = 0; i < 3; ++i) {
        ui::Text* label = fieldCaption(this, ui::TextRole::labelMedium);
        cellLabels_ << label;
        cells->addWidget(label, 0, i);
        cells->addWidget(inputs[i], 1, i, Qt::AlignTop);
        // With the amount's 2 the factors are 2, 2, 3 and 2, so the price column gets three ninths
        // of the stretch, which leaves room for the euro sign.
        cells->setColumnStretch(i, i == 2 ? 3 : 2);
    }
    cells->addWidget(amount_, 1, 3, Qt::AlignTop);
    cells->setColumnStretch(3, 2);
    column->addLayout(cells);

    // Each handler copies the card's latest position with its one field replaced and passes the
    // whole position on, so the receiver need not know which field changed.
    connect(titleField(), &QLineEdit::textChanged, this,
            [this](const QString& t) { change(position_.copyWith({.title = t})); });
    connect(descriptionField(), &QPlainTextEdit::textChanged, this,
            [this] { change(position_.copyWith({.description = descriptionField()->toPlainText()})); });
    connect(quantity_, &NumberInput::valueEdited, this,
            [this](double v) { change(position_.copyWith({.quantity = v})); });
    connect(unit_, &QLineEdit::textChanged, this,
            [this](const QString& t) { change(position_.copyWith({.unit = t})); });
    connect(unitPrice_, &NumberInput::valueEdited, this,
            [this](double v) { change(position_.copyWith({.unitPrice = v})); });
    // The callback lives in the connection, which ends with the card, so it needs no member.
    connect(removeButton(), &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
}

void PositionCard::change(const OfferPosition& next) {
    // Kept here too, so that a second field changed before the quote comes
    // back builds on the first.
    position_ = next;
    // Called last because it can lead back into setPosition() on this same card; storing `next`
    // after that would overwrite the position the quote has just handed back.
    onChange_(next);
}

// This also runs after changes typed into this very card. Writing the texts back here would move
// the cursor and reformat a half-typed number, so the fields' contents stay alone. `index` counts
// from 0 and the shown number from 1.
void PositionCard::setPosition(const OfferPosition& position, int index, bool removable, const AppL10n& l) {
    position_ = position;
    setNumber(index + 1);
    removeButton()->setVisible(removable);
    setTip(removeButton(), l.pick(u"Position entfernen"_s, u"Remove position"_s, u"Hiq pozicionin"_s));
    const QString hint = l.pick(u"z. B. Fassade streichen, 2 Anstriche …"_s, u"e.g. paint facade, two coats …"_s,
                                u"p.sh. Lyerja e fasadës, dy duar …"_s);
    titleField()->setPlaceholderText(hint);
    // The title gets no caption here, so its hint serves as the accessible name as well.
    titleField()->setAccessibleName(hint);
    description_->setCaption(
        l.pick(u"Beschreibung der Arbeit"_s, u"Description of the work"_s, u"Përshkrimi i punës"_s));
    descriptionField()->setPlaceholderText(
        l.pick(u"Details zu dieser Position …"_s, u"Details for this position …"_s, u"Detaje për këtë pozicion …"_s));
    // Both arrays keep the order of cellLabels_: quantity, unit, unit price. A new cell has to be
    // added at the same place in all three.
    const QString labels[] = {l.pick(u"Menge"_s, u"Quantity"_s, u"Sasia"_s),
                              l.pick(u"Einheit"_s, u"Unit"_s, u"Njësia"_s),
                              l.pick(u"Einzelpreis"_s, u"Unit price"_s, u"Çmimi për njësi"_s)};
    QLineEdit* fields[] = {quantity_->edit(), unit_, unitPrice_->edit()};
    for (int i = 0; i < 3; ++i) {
        cellLabels_[i]->setText(labels[i]);
        fields[i]->setAccessibleName(labels[i]);
    }
    quantity_->setL10n(l);
    unitPrice_->setL10n(l);
    amount_->setText(formatPrice(l, position.lineAmount()));
}

QString PositionCard::amountText() const { return amount_->text(); }
// Defined here and not in the header, where NumberInput is only declared and its edit() cannot be
// called.
QLineEdit* PositionCard::quantityField() const { return quantity_->edit(); }
QLineEdit* PositionCard::unitPriceField() const { return unitPrice_->edit(); }

}  // namespace offer_editor_detail

// Without an offerId the screen writes a new quote. The callbacks given to the frame read the list
// at the time they are called, and a list without a value counts as empty.
OfferEditorScreen::OfferEditorScreen(state::ProviderContainer& container, std::optional<QString> offerId,
                                     QWidget* parent)
    : QWidget(parent),
      watcher_(container),
      offerId_(std::move(offerId)),
      l10n_(container.read(appL10nProvider)),
      frame_({.storedForm = editedForm,
              .storedList = [this] { return watcher_.container().read(allOffersProvider).valueOr({}); },
              .reload = [this](const Offer& stored) { reloadFrom(stored); }}) {
    setObjectName(u"offerEditorScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);
    // onBusy uses addPhoto_, which buildForm() makes. save() and addPhotos() return early while
    // there is no key, so neither starts busy work before that button exists.
    page_ = new EditorPage(container,
                           {.saveName = u"saveOffer"_s,
                            .onBack = [this] { watcher_.read(goRouterProvider)->goNamed(u"offerMonths"_s); },
                            .onSave = [this] { async::spawn(save(), u"saving a quote failed"_s, u"offers"_s); },
                            .makeNotFound = [this] { return new NotFoundScreen(watcher_.container()); },
                            .onBusy = [this](bool busy) { addPhoto_->setEnabled(!busy); }},
                           this);
    // The frame needs its page before the list is watched below, because settling the list decides
    // what the page shows.
    frame_.setPage(page_);
    page_->fill(this);

    // A language change before the form exists only stores the language; retext() then returns at
    // once, and buildForm() calls it again later.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        retext();
    });
    // Which quote this is can only be told once the list is there, and a new
    // quote's number comes from the whole list; after that it never changes.
    watcher_.watch(allOffersProvider, [this](const state::AsyncValue<QList<Offer>>& list) {
        // The last callback answers whether the quote could be fixed: true for a new one, and for
        // an id only if the list holds it.
        frame_.settleOnList(list, [this] { watcher_.container().invalidate(allOffersProvider); },
                            [this](const QList<Offer>& offers) {
                                if (!offerId_) {
                                    // Today is read once and goes into the key. A form opened on
                                    // the last day of a month and saved after midnight still has
                                    // the key of the month it was opened in.
                                    const QDate today = QDate::currentDate();
                                    fixKey({.year = today.year(), .month = today.month()});
                                    return true;
                                }
                                const std::optional<Offer> stored = listedRecord(offers, *offerId_);
                                // A stored quote is keyed by its own year and month, which need
                                // not be today's.
                                if (stored) fixKey({.year = stored->year, .month = stored->month, .offerId = stored->id});
                                return stored.has_value();
                            });
    });
}

// The page alone knows which of its views is up; this only translates it into Mode, so there is no
// second state to keep in step.
OfferEditorScreen::Mode OfferEditorScreen::mode() const {
    return page_->shownAs(Mode::loading, Mode::editing, Mode::notFound, Mode::failed);
}

PageHeader* OfferEditorScreen::header() const { return page_->formHeader(); }
QPushButton* OfferEditorScreen::saveButton() const { return page_->formSaveButton(); }
bool OfferEditorScreen::isBusy() const { return page_->isBusy(); }

// Meant to run once per screen, as a second run would build a second form. The order matters:
// editor() and the watch need key_, and buildForm() takes its first texts from offer_, which the
// watch fills. A quote that arrives before body_ exists is therefore stored but not rendered.
void OfferEditorScreen::fixKey(OfferEditorKey key) {
    key_ = std::move(key);
    watcher_.watch(offerEditorProvider(*key_), [this](const Offer& offer) {
        offer_ = offer;
        if (body_) render(offer);
    });
    buildForm();
    render(offer_);
}

// Reads through key_, so it may be called only after fixKey(). The form's widgets do not exist
// before that, and the coroutines test key_ first. It is the notifier of the watched provider, so
// what it changes comes back through render().
OfferEditor& OfferEditorScreen::editor() { return watcher_.container().read(offerEditorProvider(*key_).notifier()); }

void OfferEditorScreen::buildForm() {
    auto& c = watcher_.container();
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(16);

    // The header stands outside the scroll area and stays in place while the fields move.
    pageColumn->addWidget(page_->header());

    scroll_ = makeVerticalScroll(page);
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    // The page frame gives the sides their room; the scroll bar keeps its own.
    column->setContentsMargins(0, 4, 14, 24);
    column->setSpacing(12);

    // The date, with its weekday beside it.
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(14);
    date_ = new invoice_editor::DateSlot(body_);
    date_->setObjectName(u"offerDate"_s);
    date_->setMinimumWidth(180);
    weekday_ = new ui::Text({}, ui::TextRole::bodyLarge, body_);
    weekday_->setColorRole(ui::ColorRole::onSurfaceVariant);
    weekday_->setContentsMargins(0, 0, 0, 14);  // level with the date's text
    dateRow->addWidget(date_);
    dateRow->addWidget(weekday_, 1, Qt::AlignBottom);
    column->addLayout(dateRow);

    // The name travels with the id. When the picker reports no customer, the quote gets no id and
    // an empty name.
    picker_ = new CustomerPicker(c, offer_.customerId, [this](const std::optional<Customer>& customer) {
        if (customer) editor().setCustomer(customer->id, customer->displayName());
        else editor().setCustomer(std::nullopt, QString());
    }, body_);
    column->addWidget(picker_);

    // The texts are taken from the working copy once; later copies come from
    // what is typed here.
    title_ = new CaptionedField<QLineEdit>(new QLineEdit(offer_.title), body_, {.spacing = 4});
    titleField()->setObjectName(u"offerTitle"_s);
    ui::SentenceCapitals::install(titleField());
    column->addWidget(title_);
    column->addSpacing(6);

    positionsLabel_ = fieldCaption(body_, ui::TextRole::labelMedium);
    positionsLabel_->setUpperCase(true);
    positionsLabel_->setWeightOverride(600);
    column->addWidget(positionsLabel_);
    auto* cardsBox = new QWidget(body_);
    cardsLayout_ = new QVBoxLayout(cardsBox);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(12);
    column->addWidget(cardsBox);
    addPosition_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"add"_s, 18, body_);
    addPosition_->setObjectName(u"addPosition"_s);
    column->addWidget(addPosition_, 0, Qt::AlignLeft);

    auto* totalRow = new QHBoxLayout;
    totalRow->setSpacing(12);
    totalRow->addStretch(1);
    totalCaption_ = new ui::Text({}, ui::TextRole::titleMedium, body_);
    total_ = figure(20, body_);
    total_->setObjectName(u"offerTotal"_s);
    totalRow->addWidget(totalCaption_, 0, Qt::AlignVCenter);
    totalRow->addWidget(total_, 0, Qt::AlignVCenter);
    column->addLayout(totalRow);
    column->addSpacing(6);

    photosLabel_ = fieldCaption(body_, ui::TextRole::labelMedium);
    photosLabel_->setUpperCase(true);
    photosLabel_->setWeightOverride(600);
    column->addWidget(photosLabel_);
    // Made before the grid, which takes it as its trailing tile.
    addPhoto_ = new AddPhotoTile;
    photos_ = new PhotoGrid(c,
                            {.onRemove = [this](const Attachment& a) { editor().removePhoto(a.id); },
                             .trailing = addPhoto_,
                             .tileSize = 92},
                            body_);
    column->addWidget(photos_);

    errorLine_ = formErrorLine(u"offerError"_s, body_);
    column->addWidget(errorLine_);
    column->addStretch(1);
    // The scroll area takes ownership of body_ here. It is handed over with its layout already
    // set, as QScrollArea expects.
    scroll_->setWidget(body_);
    pageColumn->addWidget(scroll_, 1);

    page_->setForm(new ModulePanel({.body = page, .maxWidth = 900}));

    // Signal handlers cannot await, so the coroutines are handed to async::spawn with a text that
    // says what failed.
    connect(date_, &QAbstractButton::clicked, this,
            [this] { async::spawn(pickDate(), u"picking a date failed"_s, u"offers"_s); });
    // Connected only after the field got its first text, so opening a quote is not taken for an
    // edit of its title.
    connect(titleField(), &QLineEdit::textChanged, this, [this](const QString& t) { editor().setTitle(t); });
    connect(addPosition_, &QPushButton::clicked, this, [this] { editor().addPosition(); });
    connect(addPhoto_, &QAbstractButton::clicked, this,
            [this] { async::spawn(addPhotos(), u"adding photos failed"_s, u"offers"_s); });
    // Comes last because retext() ends in render(), and together they use nearly all the widgets
    // made above.
    retext();
}

// Runs for each new state of the working copy, so also while someone types. The title field and
// the customer picker are left alone; apart from their first values, only reloadFrom() sets them
// from a quote.
void OfferEditorScreen::render(const Offer& offer) {
    offer_ = offer;
    date_->setDate(l10n_, offer.date);
    weekday_->setText(offer.date.isValid() ? weekdayName(l10n_, offer.date) : QString());
    syncCards();
    total_->setText(formatPrice(l10n_, offer.total()));
    // Photos are compared by id and order. Typing a title leaves the ids as they were and the grid
    // untouched, while removing the second of two photos gives a shorter list and a new
    // setPhotos().
    QList<QString> shown;
    for (const Attachment& a : offer.photos) shown << a.id;
    if (shown != shownPhotos_) {
        shownPhotos_ = shown;
        photos_->setPhotos(offer.photos);
    }
}

void OfferEditorScreen::syncCards() {
    // A card keeps its fields while its position exists; only its number,
    // amount and remove button follow the quote.
    syncItemCards(
        cards_, cardsLayout_, offer_.positions, l10n_,
        [this](const OfferPosition& changed) { editor().updatePosition(changed); },
        [this](const QString& id) { editor().removePosition(id); }, &PositionCard::setPosition);
}

void OfferEditorScreen::setError(const QString& text) {
    error_ = text;
    errorLine_->setText(text);
    errorLine_->setVisible(!text.isEmpty());
    // The line ends the form: brought into view once it has its place.
    if (!text.isEmpty())
        QTimer::singleShot(0, errorLine_, [this] {
            // The error may have been cleared again before the timer fires.
            if (errorLine_->isVisible()) scroll_->ensureWidgetVisible(errorLine_);
        });
}

// These getters may be called while the list is still loading; they give an empty text instead of
// following a null pointer.
QString OfferEditorScreen::titleText() const { return body_ ? page_->titleText()->sourceText() : QString(); }
QString OfferEditorScreen::weekdayText() const { return weekday_ ? weekday_->sourceText() : QString(); }
QString OfferEditorScreen::totalText() const { return total_ ? total_->text() : QString(); }
// The header only declares AddPhotoTile, so the conversion to its base class has to happen here,
// where the full type is known.
QAbstractButton* OfferEditorScreen::addPhotoButton() const { return addPhoto_; }
QString OfferEditorScreen::errorText() const { return error_; }

void OfferEditorScreen::retext() {
    if (!body_) return;
    const AppL10n& l = l10n_;
    page_->setTexts(l, offerId_ ? l.pick(u"Angebot bearbeiten"_s, u"Edit quote"_s, u"Ndrysho ofertën"_s)
                                : l.pick(u"Neues Angebot"_s, u"New quote"_s, u"Ofertë e re"_s));
    date_->setLabel(l.pick(u"Datum"_s, u"Date"_s, u"Data"_s));
    title_->setCaption(l.pick(u"Kunde / Objekt"_s, u"Client / property"_s, u"Klienti / objekti"_s));
    positionsLabel_->setText(l.pick(u"Positionen"_s, u"Positions"_s, u"Pozicionet"_s));
    const QString add = l.pick(u"Weitere Position"_s, u"Another position"_s, u"Pozicion tjetër"_s);
    addPosition_->setText(add);
    addPosition_->setAccessibleName(add);
    totalCaption_->setText(l.pick(u"Gesamt"_s, u"Total"_s, u"Gjithsej"_s));
    photosLabel_->setText(l.pick(u"Fotos (beliebig viele)"_s, u"Photos (as many as you like)"_s,
                                 u"Foto (sa të doni)"_s));
    setTip(addPhoto_, l.pick(u"Fotos hinzufügen"_s, u"Add photos"_s, u"Shto foto"_s));
    // Date, weekday and prices are written in the current language too, and the cards get it
    // through syncCards().
    render(offer_);
}

QCoro::Task<void> OfferEditorScreen::pickDate() {
    if (!key_) co_return;
    QPointer<OfferEditorScreen> self = this;
    // The range hangs on the key's year and not on the date chosen so far, so repeated picking
    // cannot shift it. A key year of 2030 allows 2028 to 2032, both in full.
    auto picking = showDatePicker(this, l10n_,
                                  {.initial = offer_.date,
                                   .first = QDate(key_->year - 2, 1, 1),
                                   .last = QDate(key_->year + 2, 12, 31)});
    const std::optional<QDate> picked = co_await std::move(picking);
    // The screen can be destroyed while the dialog is open, so `self` is tested before any member
    // is used. No date means nothing was picked, and the quote stays as it is.
    if (!self || !picked) co_return;
    editor().setDate(*picked);
}

// Waits twice, for the source and for the photos, and after each wait checks that the screen still
// exists. A call during other busy work does nothing.
QCoro::Task<void> OfferEditorScreen::addPhotos() {
    if (!key_ || page_->isBusy()) co_return;
    QPointer<OfferEditorScreen> self = this;
    auto asking = askPhotoSource(this);
    const std::optional<PhotoSource> source = co_await std::move(asking);
    if (!self || !source) co_return;
    // Only the picking counts as busy, not the question before it; meanwhile onBusy keeps the add
    // button disabled.
    auto picking = page_->whileBusy(pickPhotosFor(watcher_.read(photoServiceProvider), *source, u"offers"_s));
    const std::optional<PickedPhotos> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    // A failure shows the general error and adds nothing. An empty pick is no failure and leaves
    // the quote unchanged.
    if (picked->failed) setError(EditorPage::genericError(l10n_));
    else if (!picked->photos.isEmpty()) editor().addPhotos(picked->photos);
}

void OfferEditorScreen::reloadFrom(const Offer& stored) {
    // Fresh cards: a kept card would keep the texts typed into it.
    cards_.clear(cardsLayout_);
    editor().reload(stored);
    {
        // Without the blocker the new text would go to setTitle() as if it had been typed. The
        // block ends with these braces, so later typing is heard again.
        const QSignalBlocker block(titleField());
        titleField()->setText(stored.title);
    }
    // render() does not touch the picker, so the stored customer has to be set here.
    picker_->setSelectedId(stored.customerId);
    setError({});
}

// The frame gets the quote as it was loaded, to compare it with the stored one by way of
// editedForm(). The steps hold the screen's part: check the form, write, show an error, or leave
// for the list.
QCoro::Task<void> OfferEditorScreen::save() {
    if (!key_) co_return;
    Frame::SaveSteps steps{.check = [this] { return checkForm(); },
                           .store = [this] { return store(); },
                           .failed = [this] { setError(EditorPage::genericError(l10n_)); },
                           .stored = [this] { watcher_.read(goRouterProvider)->goNamed(u"offerMonths"_s); }};
    auto saving = frame_.save(this, l10n_, editor().loaded(), std::move(steps));
    co_await std::move(saving);
}

// Only the first problem found is shown: numbers, then the customer, then the titles. One titled
// position is enough, and spaces do not count: "" and "Roof" pass, while "" and "  " fail, as does
// a quote without positions.
bool OfferEditorScreen::checkForm() {
    const bool titled = std::any_of(offer_.positions.cbegin(), offer_.positions.cend(),
                                    [](const OfferPosition& p) { return !p.title.trimmed().isEmpty(); });
    if (NumberInput::firstInvalidIn(this)) {
        setError(NumberInput::fixMarkedFields(l10n_));
        return false;
    }
    // Typed text reaches the quote only as a chosen customer, so saving now would silently leave
    // it out.
    if (picker_ && picker_->holdsUnchosenText()) {
        picker_->showUnchosen();
        setError(picker_->unchosenText());
        return false;
    }
    if (!titled) {
        setError(l10n_.pick(u"Bitte mindestens einer Position einen Titel geben."_s,
                            u"Please give at least one position a title."_s,
                            u"Ju lutem jepini të paktën një pozicioni një titull."_s));
        return false;
    }
    return true;
}

QCoro::Task<bool> OfferEditorScreen::store() {
    // Removes the message of an earlier attempt before the new one starts.
    setError({});
    auto saving = editor().save();
    co_await std::move(saving);
    // There is no path that returns false; a failed save leaves as an exception at the co_await
    // above.
    co_return true;
}
