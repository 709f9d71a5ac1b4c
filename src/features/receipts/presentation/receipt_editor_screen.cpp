/*
 * Edits one receipt, new or stored, in a form filled from a draft. Kind, VAT rate, date and photos
 * are written back to the draft as the user changes them, while title, supplier, gross and note
 * stay in their widgets until store() collects them. The stored receipt the form began from is
 * kept beside the draft, so that saving can tell this form's changes from those made elsewhere. A
 * shared frame drives loading and saving, and the page it works on shows the spinner, the form or
 * an error.
 */
#include "features/receipts/presentation/receipt_editor_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/date_format.h"
#include "core/utils/money_format.h"
#include "core/utils/new_id.h"
#include "core/widgets/app_card.h"
#include "core/widgets/ask_photo_source.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/error_view.h"
#include "core/widgets/growing_text_edit.h"
#include "core/widgets/labelled_field.h"
#include "core/widgets/number_input.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "core/widgets/pickers.h"
#include "features/entries/data/photo_service_provider.h"
#include "features/entries/presentation/photo_grid.h"
#include "features/receipts/data/providers.h"
#include "features/receipts/presentation/receipts_controller.h"
#include "log/developer_log.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/icons.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/suggestion_field.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What the form writes of a receipt, to tell whether the stored one changed
// since it was loaded: its row and its photos.
QJsonObject editedForm(const Receipt& receipt) {
    // Because toRow() trims title and supplier, receipts that differ only in blanks around these
    // two count as unchanged. The row holds no photos, so they are added under a key of their own.
    QJsonObject form = receipt.toRow();
    form.insert(QStringLiteral("photos"), storedPhotosForm(receipt.photos));
    return form;
}

// Used for the add tile and for the grid's photo tiles alike, so that they line up.
constexpr int kTile = 92;
// In percent and in the order of the box. startEditing() compares them exactly with a receipt's
// rate.
const double kRates[] = {20, 13, 10, 0};

// Capitalises a letter typed at the start of a sentence: at the start of the
// text, or after ".", "!" or "?" and a blank.
class SentenceCapitals final : public QValidator {
public:
    using QValidator::QValidator;
    // Changes the text in place and accepts everything, so no typing is ever refused. Only the
    // character just before the cursor is looked at; with the cursor at the start, `at` is -1 and
    // nothing happens.
    State validate(QString& input, int& pos) const override {
        const qsizetype at = pos - 1;
        if (at < 0 || at >= input.size() || !input.at(at).isLower()) return Acceptable;
        qsizetype before = at - 1;
        while (before >= 0 && input.at(before).isSpace()) --before;
        // In "Ok. f" the f is at 4 and the full stop at 2, with a blank between them, so it
        // becomes F. In "Ok.f" the full stop is directly before the letter, 2 < 2 fails and the f
        // stays, which spares texts such as web names. Leading blanks alone also count as the
        // start.
        const bool sentenceStart =
            before < 0 || (before < at - 1 && QStringView(u".!?").contains(input.at(before)));
        if (sentenceStart) input[at] = input.at(at).toUpper();
        return Acceptable;
    }
};

// A read-only field that asks for a date when clicked or on Enter or Space.
class DateField final : public QLineEdit {
public:
    DateField(std::function<void()> onActivate, QWidget* parent) : QLineEdit(parent), onActivate_(std::move(onActivate)) {
        // Keeps typed text out, while the field can still take the focus and receive keys.
        setReadOnly(true);
        setCursor(Qt::PointingHandCursor);
        auto* icon = addAction(ui::symbolIcon(u"calendar_today"_s, ui::ColorRole::onSurfaceVariant),
                               QLineEdit::LeadingPosition);
        // The icon is a button of its own inside the field and takes its clicks itself, so
        // mouseReleaseEvent() does not see them.
        connect(icon, &QAction::triggered, this, [this] { onActivate_(); });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLineEdit::mouseReleaseEvent(event);
        // Acts on release and only inside the field, so the user can still back out by dragging
        // away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onActivate_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            // Returning without passing the key on uses it up, so Enter does not also reach a
            // parent widget. Other keys keep their normal effect, such as copying the text.
            onActivate_();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<void()> onActivate_;
};

}  // namespace

namespace receipt_editor_detail {

AddPhotoTile::AddPhotoTile(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(u"addPhotoTile"_s);
    setFixedSize(kTile, kTile);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent() looks up the colours on each call, so a changed theme needs no more than a
    // repaint.
    ui::onThemeChanged(this, [this] { update(); });
}

void AddPhotoTile::paintEvent(QPaintEvent*) {
    const ui::ColorScheme& s = ui::Theme::of().colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tile paints itself completely, so this thicker, coloured frame is the only sign of
    // keyboard focus.
    p.setPen(QPen(hasFocus() ? s.primary : s.outline, hasFocus() ? 2 : 1));
    p.setBrush(underMouse() && isEnabled() ? ui::withOpacity(s.onSurface, 0.06) : QColor(Qt::transparent));
    // Moving the edges in by half a pixel puts a one pixel line on pixel centres, so it is sharp
    // and not cut off at the widget's border.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const int icon = 28;
    // Centres the symbol: with a tile of 92 and an icon of 28, (92 - 28) / 2 leaves 32 on each
    // side.
    ui::paintSymbol(p, QRectF((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon), u"add_a_photo"_s,
                    isEnabled() ? s.onSurfaceVariant : ui::withOpacity(s.onSurfaceVariant, 0.38), icon);
}

}  // namespace receipt_editor_detail

ReceiptEditorScreen::ReceiptEditorScreen(state::ProviderContainer& container, std::optional<QString> receiptId,
                                         QWidget* parent)
    : QWidget(parent),
      watcher_(container),
      receiptId_(std::move(receiptId)),
      frame_({.storedForm = editedForm,
              .storedList = [this] { return watcher_.container().read(allReceiptsProvider).valueOr({}); },
              .reload =
                  [this](const Receipt& stored) {
                      // The baseline moves together with the form. If only the form were refilled,
                      // the next save would still be compared with the outdated receipt.
                      loaded_ = stored;
                      startEditing(stored);
                  }}) {
    setObjectName(u"receiptEditorScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);
    auto* scroll = makeVerticalScroll(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 24);
    list->setSpacing(16);

    notFound_ = new EmptyState({.icon = u"search_off"_s});
    page_ = new EditorPage(container,
                           {.saveName = u"saveReceipt"_s,
                            .onBack = [this] { watcher_.read(goRouterProvider)->goNamed(u"receiptMonths"_s); },
                            .onSave = [this] { async::spawn(save(), u"saving a receipt failed"_s, u"receipts"_s); },
                            .spinner = {.margins = QMargins(0, 48, 0, 48)},
                            .busyRing = true,
                            .notFound = notFound_,
                            .onBusy =
                                [this](bool busy) {
                                    // Both widgets are created in buildForm(), so the page must
                                    // not turn busy before that has run.
                                    busyLine_->setVisible(busy);
                                    addPhoto_->setEnabled(!busy);
                                }},
                           column);
    // The frame is built in the initialiser list, before there is a page, and gets it here ahead
    // of any loading or saving.
    frame_.setPage(page_);
    list->addWidget(page_->header());
    formCard_ = new AppCard({.insets = {20, 20, 20, 20}}, page_);
    formCard_->setObjectName(u"receiptForm"_s);
    buildForm(formCard_);
    page_->setForm(formCard_);
    list->addWidget(page_);
    list->addStretch(1);
    scroll->setWidget(new ModulePanel({.body = column, .maxWidth = 880}));

    // The status itself is not used here; this subscribes the screen to the controller that
    // store() saves through.
    watcher_.watch(receiptsControllerProvider, [](const ReceiptsController::Status&) {});
    // Stays below the building of the widgets, because retext() writes into them. They are created
    // without captions and get them there.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    if (!receiptId_) {
        // The id is fixed when the form opens and not when it is saved, so saving again after a
        // failure writes to the same receipt instead of adding a second one.
        startEditing(Receipt{.id = newId(), .date = QDate::currentDate()});
    } else {
        // Read once, when the list has arrived; later lists never replace the form.
        watcher_.watch(allReceiptsProvider, [this](const state::AsyncValue<QList<Receipt>>& list) {
            frame_.settleOn(list, *receiptId_, [this] { watcher_.container().invalidate(allReceiptsProvider); },
                            [this](const Receipt& stored) {
                                loaded_ = stored;
                                startEditing(stored);
                            });
        });
    }
}

void ReceiptEditorScreen::buildForm(QWidget* card) {
    auto* body = new QWidget(card);
    static_cast<AppCard*>(card)->contentLayout()->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // Segment 0 is the expense and segment 1 the income. The handler below, startEditing() and
    // retext() all rely on this order.
    kind_ = new ui::SegmentedButton({{{}, u"south_west"_s}, {{}, u"north_east"_s}}, body);
    kind_->setObjectName(u"receiptKind"_s);
    kind_->setShowCheckmark(false);
    connect(kind_, &ui::SegmentedButton::selectionChanged, this, [this](int index) {
        draft_ = draft_.copyWith({.kind = index == 1 ? ReceiptKind::income : ReceiptKind::expense});
    });
    column->addWidget(kind_, 0, Qt::AlignLeft);

    title_ = new CaptionedField<QLineEdit>(new QLineEdit(body), body);
    titleField()->setObjectName(u"receiptTitleField"_s);
    titleField()->setValidator(new SentenceCapitals(titleField()));
    column->addWidget(title_);

    supplier_ = new CaptionedField<QLineEdit>(new QLineEdit(body), body);
    supplierField()->setObjectName(u"receiptSupplierField"_s);
    supplierField()->setValidator(new ui::WordCapitals(supplierField()));
    column->addWidget(supplier_);

    auto* amounts = new QWidget(body);
    auto* amountsRow = new QHBoxLayout(amounts);
    amountsRow->setContentsMargins(0, 0, 0, 0);
    amountsRow->setSpacing(12);
    gross_ = new CaptionedField<NumberInput>(new NumberInput(amounts), amounts);
    grossField()->setObjectName(u"receiptGrossField"_s);
    // Filters characters only: "1.234,50" can be typed and letters cannot, but "1,2,3" passes too.
    // Whether the text is a number is decided by the check step in save().
    grossField()->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[-+0-9.,\\s]*"_s), grossField()));
    amountsRow->addWidget(gross_, 2, Qt::AlignTop);
    vat_ = new CaptionedField<QComboBox>(new QComboBox(amounts), amounts);
    vatBox()->setObjectName(u"receiptVatBox"_s);
    // The rate is both label and item data: 20 shows as "20 %" and is stored as the number, so the
    // label never has to be parsed.
    for (double rate : kRates) vatBox()->addItem(u"%1 %"_s.arg(rate), rate);
    // activated() is sent only for a choice made by the user, so setting the index in
    // startEditing() does not write to the draft.
    connect(vatBox(), &QComboBox::activated, this, [this](int index) {
        const QVariant rate = vatBox()->itemData(index);
        draft_ = draft_.copyWith({.vatRate = rate.isValid() ? rate.toDouble() : 20.0});
    });
    amountsRow->addWidget(vat_, 1);
    column->addWidget(amounts);

    date_ = new CaptionedField<QLineEdit>(new DateField([this] {
        // The busy handler in the constructor disables the add tile but not this field, so the
        // field tests for busy itself.
        if (!page_->isBusy()) async::spawn(pickDate(), u"picking a date failed"_s, u"receipts"_s);
    }, body), body);
    dateField()->setObjectName(u"receiptDateField"_s);
    column->addWidget(date_);

    note_ = new CaptionedField<QPlainTextEdit>(new GrowingTextEdit(1, 3, body), body);
    noteField()->setObjectName(u"receiptNoteField"_s);
    column->addWidget(note_);

    photosLabel_ = new ui::Text({}, ui::TextRole::titleSmall, body);
    column->addWidget(photosLabel_);

    busyLine_ = new QWidget(body);
    busyLine_->setObjectName(u"photoBusyLine"_s);
    auto* busyRow = new QHBoxLayout(busyLine_);
    busyRow->setContentsMargins(0, 0, 0, 0);
    busyRow->setSpacing(10);
    busyRow->addWidget(new ui::CircularProgress(15, 2, busyLine_), 0, Qt::AlignVCenter);
    busyText_ = new ui::Text({}, ui::TextRole::bodySmall, busyLine_);
    busyText_->setColorRole(ui::ColorRole::onSurfaceVariant);
    busyRow->addWidget(busyText_, 1);
    // Hidden until the page's busy handler shows it.
    busyLine_->hide();
    column->addWidget(busyLine_);

    addPhoto_ = new AddPhotoTile;
    connect(addPhoto_, &QAbstractButton::clicked, this, [this] {
        if (!page_->isBusy()) async::spawn(addPhotos(), u"adding photos failed"_s, u"receipts"_s);
    });
    photos_ = new PhotoGrid(watcher_.container(),
                            {.onRemove =
                                 [this](const Attachment& photo) {
                                     QList<Attachment> kept = draft_.photos;
                                     // Only the draft loses the photo. A stored one is deleted
                                     // when the receipt is saved, because it is then in loaded_
                                     // but no longer in the draft; leaving without saving keeps
                                     // it.
                                     kept.removeIf([&photo](const Attachment& a) { return a.id == photo.id; });
                                     draft_ = draft_.copyWith({.photos = kept});
                                     photos_->setPhotos(draft_.photos);
                                 },
                             .trailing = addPhoto_,
                             .tileSize = kTile},
                            body);
    column->addWidget(photos_);
}

// Overwrites whatever the form holds, unsaved input included. It does not set loaded_, so callers
// with a stored receipt must do that themselves.
void ReceiptEditorScreen::startEditing(const Receipt& receipt) {
    draft_ = receipt;
    kind_->setSelected(receipt.kind == ReceiptKind::income ? 1 : 0);
    titleField()->setText(receipt.title);
    supplierField()->setText(receipt.supplier);
    // A gross of 0 shows as an empty field, so a new receipt does not start with a zero to delete;
    // 184.9 shows with two decimals.
    grossInput()->setText(receipt.gross == 0 ? QString() : QString::number(receipt.gross, 'f', 2));
    // An index of -1 leaves the box without a choice. A stored rate that is not offered, say 19,
    // therefore stays in the draft and is saved unchanged unless the user picks another.
    int rate = -1;
    for (int i = 0; i < vatBox()->count(); ++i)
        if (vatBox()->itemData(i).toDouble() == receipt.vatRate) rate = i;
    vatBox()->setCurrentIndex(rate);
    noteField()->setPlainText(receipt.note);
    photos_->setPhotos(receipt.photos);
    // Must come before showDate(), which does nothing while the form is not showing.
    page_->showForm();
    showDate();
}

QLineEdit* ReceiptEditorScreen::grossField() const { return grossInput()->edit(); }
// These answers come straight from the page, so the screen keeps no second copy of its state that
// could fall out of step.
QString ReceiptEditorScreen::title() const { return page_->titleText()->sourceText(); }
PageHeader* ReceiptEditorScreen::header() const { return page_->header(); }
QPushButton* ReceiptEditorScreen::saveButton() const { return page_->saveButton(); }
bool ReceiptEditorScreen::isBusy() const { return page_->isBusy(); }
bool ReceiptEditorScreen::showsForm() const { return page_->showsForm(); }
bool ReceiptEditorScreen::showsSpinner() const { return page_->showsSpinner(); }
ErrorView* ReceiptEditorScreen::errorView() const { return page_->errorView(); }

// Needs the widgets of buildForm(). The heading depends on the id given to the constructor:
// without one the form is for a new receipt.
void ReceiptEditorScreen::retext(const AppL10n& l) {
    page_->setTexts(l, receiptId_ ? l.pick(u"Beleg bearbeiten"_s, u"Edit receipt"_s, u"Ndrysho dëftesën"_s)
                                  : l.pick(u"Neuer Beleg"_s, u"New receipt"_s, u"Dëftesë e re"_s));
    const QString expense = l.pick(u"Ausgabe"_s, u"Expense"_s, u"Shpenzim"_s);
    const QString income = l.pick(u"Einnahme"_s, u"Income"_s, u"E ardhur"_s);
    kind_->segment(0)->setText(expense);
    kind_->segment(0)->setAccessibleName(expense);
    kind_->segment(1)->setText(income);
    kind_->segment(1)->setAccessibleName(income);
    // The labels differ in length between languages, so the layout is told to ask for the
    // segments' sizes again.
    kind_->segment(0)->updateGeometry();
    kind_->segment(1)->updateGeometry();
    title_->setCaption(l.pick(u"Beschreibung"_s, u"Description"_s, u"Përshkrimi"_s));
    supplier_->setCaption(l.pick(u"Lieferant"_s, u"Supplier"_s, u"Furnitori"_s));
    // The amount's caption names its text field, not the box around it.
    const QString gross = l.pick(u"Betrag brutto"_s, u"Gross amount"_s, u"Shuma bruto"_s);
    gross_->caption()->setText(gross);
    grossField()->setAccessibleName(gross);
    grossInput()->setL10n(l);
    vat_->setCaption(l.pick(u"MwSt."_s, u"VAT"_s, u"TVSH"_s));
    date_->setCaption(l.pick(u"Datum"_s, u"Date"_s, u"Data"_s));
    note_->setCaption(l.pick(u"Notiz"_s, u"Note"_s, u"Shënim"_s));
    photosLabel_->setText(l.pick(u"Fotos (beliebig viele)"_s, u"Photos (as many as you like)"_s, u"Foto (sa të doni)"_s));
    busyText_->setText(l.pick(u"Fotos werden verarbeitet …"_s, u"Processing photos …"_s, u"Fotot po përpunohen …"_s));
    const QString add = l.pick(u"Fotos hinzufügen"_s, u"Add photos"_s, u"Shto foto"_s);
    addPhoto_->setAccessibleName(add);
    addPhoto_->setToolTip(add);
    notFound_->setMessage(l.pick(u"Dieser Beleg wurde nicht gefunden."_s, u"This receipt was not found."_s,
                                 u"Kjo dëftesë nuk u gjet."_s));
    // The date's text is formatted with the language as well, so it is written anew.
    showDate();
}

void ReceiptEditorScreen::showDate() {
    // While a stored receipt is still loading, the draft has no date worth showing. startEditing()
    // calls this again once the form is up.
    if (!page_->showsForm()) return;
    dateField()->setText(formatShortDate(watcher_.read(appL10nProvider), draft_.date));
}

QCoro::Task<void> ReceiptEditorScreen::pickDate() {
    // The screen may be destroyed while the dialog is open. The guarded pointer is then null, and
    // no member may be used after a wait before it has been tested; addPhotos() and store() follow
    // the same rule.
    QPointer<ReceiptEditorScreen> self = this;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    const int year = QDate::currentDate().year();
    // Offers whole years, from the start of the third year back to the end of the second year
    // ahead.
    auto picking = showDatePicker(this, l10n,
                                  DatePickerOptions{.initial = draft_.date,
                                                    .first = QDate(year - 3, 1, 1),
                                                    .last = QDate(year + 2, 12, 31)});
    const std::optional<QDate> picked = co_await std::move(picking);
    // No date means that none was picked, and the draft keeps its old one.
    if (!self || !picked) co_return;
    draft_ = draft_.copyWith({.date = *picked});
    showDate();
}

QCoro::Task<void> ReceiptEditorScreen::addPhotos() {
    QPointer<ReceiptEditorScreen> self = this;
    auto asking = askPhotoSource(this);
    const std::optional<PhotoSource> source = co_await std::move(asking);
    // Tested after each of the two waits, since the screen can disappear during either. Without a
    // source nothing is opened.
    if (!self || !source) co_return;
    // Only picking and processing count as busy; the question for the source before it does not.
    auto picking = page_->whileBusy(pickPhotosFor(watcher_.read(photoServiceProvider), *source, u"receipts"_s));
    const std::optional<PickedPhotos> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    // On failure a message is shown and nothing is added. A result that is empty without a failure
    // passes silently.
    if (picked->failed) {
        page_->toast(EditorPage::genericError(watcher_.read(appL10nProvider)));
    } else if (!picked->photos.isEmpty()) {
        // Appends to the draft as it is now and not to a copy from before the wait, so changes
        // made to it in the meantime are kept.
        draft_ = draft_.copyWith({.photos = draft_.photos + picked->photos});
        photos_->setPhotos(draft_.photos);
    }
}

// Describes the save as steps and leaves running them to the frame: check the numbers, store, then
// either report a failure or go back to the list. The language is read once and copied into the
// steps that show messages.
QCoro::Task<void> ReceiptEditorScreen::save() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    // A gross typed as "12,5" or "1.234,50" is read as the price fields read
    // it; what is no number keeps the receipt from being stored.
    Frame::SaveSteps steps{.check = [this, l10n] { return page_->numbersRead(l10n, this); },
                           .store = [this] { return store(); },
                           .failed = [this, l10n] { page_->toast(EditorPage::genericError(l10n)); },
                           .stored = [this] { watcher_.read(goRouterProvider)->goNamed(u"receiptMonths"_s); }};
    // loaded_ goes along as the state the form started from, to be compared with the receipt
    // stored by now.
    auto saving = frame_.save(this, l10n, loaded_, std::move(steps));
    co_await std::move(saving);
}

QCoro::Task<bool> ReceiptEditorScreen::store() {
    QPointer<ReceiptEditorScreen> self = this;
    // Takes the four typed fields from their widgets; the rest is already current in the draft. Id
    // and author come along unchanged, since a patch cannot set them. Reading the gross here
    // relies on the check step having accepted its text.
    const Receipt receipt = draft_.copyWith({.title = titleField()->text(),
                                             .supplier = supplierField()->text(),
                                             .gross = grossInput()->reading().value,
                                             .note = noteField()->toPlainText()});
    // Both versions are passed, because the photos to delete are worked out from the difference
    // between them.
    auto saving = watcher_.container().read(receiptsControllerProvider.notifier()).save(receipt, loaded_);
    const std::optional<Receipt> saved = co_await std::move(saving);
    // An empty result counts as not saved and leaves loaded_ as it was, so another try starts from
    // the same baseline.
    if (!self || !saved) co_return false;
    // From now on changes are measured against what has just been stored, including its photos.
    loaded_ = *saved;
    co_return true;
}
