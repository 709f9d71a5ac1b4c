/*
 * Edits one invoice, new or stored, as a draft in memory and writes it when the user saves. Once
 * the invoice list and the company are both loaded, checkLoaded lets the page call makeDraft,
 * which fills draft_ and builds the form. Edits in the form go through setDraft, which replaces
 * draft_ and pushes it to the totals, dates, positions, design and side preview. loaded_ keeps the
 * stored version the draft began from, and saving hands both on so that a change made elsewhere
 * can be noticed. Saving runs as named steps in frame_: check the form, store, then show the
 * failure or go to the invoice's page. Work that waits on a dialog or a write checks afterwards
 * that the screen still exists.
 */
#include "features/invoices/presentation/invoice_editor_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/widgets/app_card.h"
#include "core/widgets/error_view.h"
#include "core/widgets/growing_text_edit.h"
#include "core/widgets/number_input.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "core/widgets/pickers.h"
#include "core/widgets/title_lines.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/customers/presentation/customer_picker.h"
#include "features/invoices/data/providers.h"
#include "features/invoices/presentation/invoice_design_panel.h"
#include "features/invoices/presentation/invoice_editor_parts.h"
#include "features/invoices/presentation/invoice_preview.h"
#include "features/invoices/presentation/invoices_controller.h"
#include "features/invoices/presentation/position_editor.h"
#include "features/print/print_dialog_provider.h"
#include "routing/app_router.h"
#include "routing/not_found_screen.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/overlay_page.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using invoice_editor::DateSlot;
using invoice_editor::Letterhead;
using invoice_editor::ResponsiveLine;
using invoice_editor::Totals;

namespace {

// What the editor writes of an invoice, to tell whether the stored one
// changed since it was loaded: its row without status and paid date (the
// editor never writes them) and its positions.
QJsonObject editedForm(const Invoice& invoice) {
    QJsonObject form = invoice.toRow();
    form.remove(u"status"_s);
    form.remove(u"paid_at"_s);
    QJsonArray positions;
    // The index goes into each row and the array keeps the order, so moving a position up or down
    // also counts as a change.
    for (qsizetype i = 0; i < invoice.positions.size(); ++i)
        positions.append(invoice.positions[i].toRow(invoice.id, static_cast<int>(i)));
    form.insert(u"positions"_s, positions);
    return form;
}

// The discount as the field first shows it: at least one decimal, empty for none.
QString discountText(double percent) {
    // Examples: 0 gives an empty text, 10 gives "10.0", 12.5 gives "12.5". QString::number writes
    // a dot whatever the language is.
    if (percent == 0) return {};
    if (percent == std::trunc(percent)) return QString::number(percent, 'f', 1);
    return QString::number(percent, 'f', QLocale::FloatingPointShortest);
}

// The invoice over the whole window, as it is at the moment it opens, with
// print and close.
class PreviewPage : public ui::OverlayPage {
public:
    // The page holds its own copy of the invoice, so its preview and its printout show the same
    // state even if the draft behind it changes.
    PreviewPage(state::ProviderContainer& container, QWidget* window, Invoice invoice)
        : ui::OverlayPage(window), container_(container), invoice_(std::move(invoice)) {
        setObjectName(u"invoicePreviewPage"_s);
        const AppL10n l = container.read(appL10nProvider);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* bar = new QHBoxLayout();
        bar->setContentsMargins(8, 8, 12, 8);
        auto* close = ui::makeIconButton(u"close"_s, l.pick(u"Schließen"_s, u"Close"_s, u"Mbyll"_s), this);
        auto* title = new ui::Text(l.pick(u"Vorschau"_s, u"Preview"_s, u"Parapamje"_s), ui::TextRole::titleLarge, this);
        print_ = ui::makeIconButton(u"print"_s, l.pick(u"Drucken"_s, u"Print"_s, u"Printo"_s), this);
        print_->setObjectName(u"printInvoice"_s);
        bar->addWidget(close);
        bar->addWidget(title, 1);
        bar->addWidget(print_);
        layout->addLayout(bar);
        layout->addWidget(new InvoicePreview(container, invoice_, this), 1);
        // The local variable named close hides the method of the same name here, so the call has
        // to be qualified.
        connect(close, &QToolButton::clicked, this, [this] { ui::OverlayPage::close(); });
        connect(print_, &QToolButton::clicked, this, [this] { async::spawn(print(), u"printing failed"_s); });
        // Opens last, when the layout is complete and the buttons are connected.
        open();
    }

    QToolButton* printButton() const { return print_; }

private:
    // Builds the PDF from the page's copy of the invoice, with the company, customer and language
    // read at the moment of the click. Without a company there is nothing to print from, and it
    // ends silently.
    QCoro::Task<void> print() {
        // The user can close the page while the print job is still waiting. The error message
        // needs a living page to appear on, so it is dropped when the page is gone.
        QPointer<PreviewPage> self = this;
        const std::optional<Company> company = container_.read(companyStreamProvider).valueOrNull();
        if (!company) co_return;
        const AppL10n l = container_.read(appL10nProvider);
        const DocumentPdf pdf =
            invoicePdf(l, *company, container_.read(customerByIdProvider(invoice_.customerId)), invoice_);
        // The dialog and the PDF are locals of the coroutine and so live until the awaited
        // printing has ended.
        auto dialog = container_.read(printDialogProvider);
        try {
            auto printing = pdf.printIt(this, *dialog);
            co_await std::move(printing);
        } catch (...) {
            if (self) ui::showSnackBar(self, EditorPage::genericError(l) + u" — "_s + errorText(std::current_exception()));
        }
    }

    state::ProviderContainer& container_;
    Invoice invoice_;
    QToolButton* print_;
};

}  // namespace

// With an id the screen edits that stored invoice; without one it makes a new invoice. The
// callbacks given to frame_ read the members when they are called, so storedList yields an empty
// list until invoices_ has arrived.
InvoiceEditorScreen::InvoiceEditorScreen(state::ProviderContainer& container, std::optional<QString> invoiceId,
                                         QWidget* parent)
    : QWidget(parent),
      watcher_(container),
      invoiceId_(std::move(invoiceId)),
      l10n_(container.read(appL10nProvider)),
      frame_({.storedForm = editedForm,
              .storedList = [this] { return invoices_.value_or(QList<Invoice>()); },
              .reload = [this](const Invoice& stored) { reload(stored); }}) {
    setObjectName(u"invoiceEditorScreen"_s);
    previewButton_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), u"visibility"_s, 18);
    previewButton_->setObjectName(u"invoicePreviewButton"_s);
    connect(previewButton_, &QPushButton::clicked, this, [this] { openPreviewPage(); });
    // The page gets its behaviour as callbacks: back leads to the month list, and save starts the
    // coroutine without waiting for it, with errors reported under the given text.
    page_ = new EditorPage(container,
                           {.saveName = u"invoiceSave"_s,
                            .actions = {previewButton_},
                            .onBack = [this] { watcher_.read(goRouterProvider)->goNamed(u"invoiceMonths"_s); },
                            .onSave = [this] { async::spawn(save(), u"saving the invoice failed"_s); },
                            .titleWraps = false,
                            .makeNotFound = [this] { return new NotFoundScreen(watcher_.container()); }},
                           this);
    // The page has to exist and be known to frame_ before the watchers below are set up, because
    // checkLoaded uses page_ without a null check.
    frame_.setPage(page_);
    page_->fill(this);

    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        retext();
    });
    // Both the list and the profile must be there before the draft is made:
    // an id still loading must not become a new invoice, and a new invoice
    // must not take its number, footer or tax from a profile yet to come.
    watcher_.watch(allInvoicesProvider, [this](const state::AsyncValue<QList<Invoice>>& v) {
        // A state without a value, such as an error after a good load, leaves the last list in
        // place, so an open form does not lose its data.
        if (auto list = v.valueOrNull()) invoices_ = std::move(list);
        checkLoaded();
    });
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>&) { checkLoaded(); });
    // The save button is off while the controller writes or the page is busy. save() reads this
    // same enabled state as its lock, so the two belong together.
    watcher_.watch(invoicesControllerProvider, [this](const GuardedController::Status& status) {
        if (editor_) page_->saveButton()->setEnabled(!status.isLoading() && !page_->isBusy());
    });
}

InvoiceEditorScreen::~InvoiceEditorScreen() = default;

// Runs whenever the list or the company reports something, and tells the page whether to wait,
// show an error or build the form.
void InvoiceEditorScreen::checkLoaded() {
    auto& c = watcher_.container();
    const auto company = c.read(companyStreamProvider);
    const auto list = c.read(allInvoicesProvider);
    // An error counts only for a source that has no value to work with, and the list's error goes
    // first. If the list was loaded once and a later refresh fails, invoices_ is still set and no
    // error is shown for it.
    const std::exception_ptr failure = !invoices_ && list.hasError()                  ? list.error()
                                       : !company.hasValue() && company.hasError() ? company.error()
                                                                                   : nullptr;
    page_->settle({.ready = invoices_ && company.hasValue(),
                   .error = failure,
                   .retry =
                       [this] {
                           auto& c = watcher_.container();
                           // A retry reloads just the source that has no value yet; the one
                           // already loaded is left alone.
                           if (!invoices_) c.invalidate(allInvoicesProvider);
                           if (!c.read(companyStreamProvider).hasValue()) c.invalidate(companyStreamProvider);
                       }},
                  [this] { return makeDraft(); });
}

// Fills draft_ and builds the form. It returns false when the id is not in the loaded list, and
// then no form is built.
bool InvoiceEditorScreen::makeDraft() {
    if (invoiceId_) {
        draft_ = storedInvoice();
        if (!draft_) return false;
        // loaded_ is set for a stored invoice and stays empty for a new one. store() passes it to
        // the controller along with the invoice.
        loaded_ = draft_;
    } else {
        const Company company = watcher_.container().read(companyStreamProvider).valueOrNull().value_or(Company{});
        const QDate today = QDate::currentDate();
        // The number is asked for by the current year, and the same date sets the month, year and
        // invoice date of the draft. today is read once, so these agree even around midnight at
        // the turn of the year.
        const QString number = watcher_.container().read(nextInvoiceNumberProvider(today.year()));
        draft_ = emptyInvoice(company.invoiceFooter, company.isSmallBusiness, today.month(), number, today.year(), today);
    }
    buildForm();
    return true;
}

InvoiceEditorScreen::State InvoiceEditorScreen::state() const {
    return page_->shownAs(State::loading, State::editing, State::notFound, State::failed);
}

QPushButton* InvoiceEditorScreen::saveButton() const { return page_->formSaveButton(); }
// Null until the form is built, although the button itself exists from the constructor on.
QPushButton* InvoiceEditorScreen::previewButton() const { return editor_ ? previewButton_ : nullptr; }
ErrorView* InvoiceEditorScreen::errorView() const { return page_->errorView(); }

// Empty while the list is loading, for a new invoice, and for an id the list does not contain.
std::optional<Invoice> InvoiceEditorScreen::storedInvoice() const {
    if (!invoices_ || !invoiceId_) return std::nullopt;
    return listedRecord(*invoices_, *invoiceId_);
}

// Starts over from the stored invoice and gives up the edits in the draft; frame_ calls it with
// the record to take.
void InvoiceEditorScreen::reload(const Invoice& stored) {
    draft_ = stored;
    loaded_ = stored;
    // These members point into the old form. With the old previewColumn_ and sidePreview_ kept,
    // arrange would see a preview already made and never put one into the new form.
    previewColumn_ = nullptr;
    sidePreview_ = nullptr;
    // buildForm appends four slots. Without the clear there would be eight, and the first four,
    // which refreshDraftViews writes to, would belong to the old form.
    slots_.clear();
    buildForm();
}

// Builds the widgets from draft_, in this order: content, design, preview column, then texts and
// values. The fields get their starting text before their signals are connected, so filling them
// does not write to the draft.
void InvoiceEditorScreen::buildForm() {
    auto& c = watcher_.container();
    const Invoice& d = *draft_;
    editor_ = new QWidget;
    auto* outer = new QHBoxLayout(editor_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(editor_);
    page->setMaximumWidth(maxWidth);
    outer->addWidget(page);
    auto* split = new QHBoxLayout(page);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(24);

    auto* scroll = makeVerticalScroll(page);
    auto* form = new QWidget(scroll);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);
    scroll->setWidget(form);
    // The form and the preview share the width 6 to 5. While the preview column is hidden, the
    // form takes all of it.
    split->addWidget(scroll, 6);

    column->addWidget(page_->header());

    // The segments start without text; retext names them, here and on each language change.
    segments_ = new ui::SegmentedButton({{QString(), u"description"_s}, {QString(), u"palette"_s}}, form);
    segments_->setSelected(0);
    column->addWidget(segments_, 0, Qt::AlignLeft);
    segmentStack_ = new QStackedWidget(form);
    column->addWidget(segmentStack_);
    connect(segments_, &ui::SegmentedButton::selectionChanged, this,
            [this](int index) { segmentStack_->setCurrentIndex(index); });

    // Content.
    auto* content = new QWidget(segmentStack_);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(12);
    // A widget can have just one parent, so each of the two tabs gets its own letterhead. Both
    // watch the same providers and show the same content.
    contentColumn->addWidget(new Letterhead(c, content));
    contentColumn->addWidget(buildTermsCard(content));
    contentColumn->addWidget(buildTextCard(content));
    totals_ = new Totals(content);
    contentColumn->addWidget(new AppCard({.child = totals_}, content));
    contentColumn->addSpacing(24);
    contentColumn->addStretch(1);
    segmentStack_->addWidget(content);

    // Design.
    auto* design = new QWidget(segmentStack_);
    auto* designColumn = new QVBoxLayout(design);
    designColumn->setContentsMargins(0, 0, 0, 0);
    designColumn->setSpacing(12);
    designColumn->addWidget(new Letterhead(c, design));
    // The callback copies draft_ as it is when the design changes, not as it was when the panel
    // was made, so edits made in between are kept.
    designPanel_ = new InvoiceDesignPanel(c, d.design, [this](const DocumentDesign& next) {
        setDraft(draft_->copyWith({.design = next}));
    });
    designColumn->addWidget(new AppCard({.child = designPanel_}, design));
    designColumn->addStretch(1);
    segmentStack_->addWidget(design);

    // The invoice beside the form.
    previewColumn_ = new QWidget(page);
    auto* previewLayout = new QVBoxLayout(previewColumn_);
    previewLayout->setContentsMargins(0, 16, 24, 24);
    previewLayout->setSpacing(8);
    previewLabel_ = new ui::Text(QString(), ui::TextRole::labelMedium, previewColumn_);
    previewLabel_->setUpperCase(true);
    previewLabel_->setColorRole(ui::ColorRole::onSurfaceVariant);
    QFont spaced = previewLabel_->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
    previewLabel_->setFont(spaced);
    previewLayout->addWidget(previewLabel_);
    split->addWidget(previewColumn_, 5);

    page_->setForm(editor_);
    // From here on the widgets must all exist: retext and refreshDraftViews write to them without
    // checking each one. arrange comes last and decides from the current width whether the preview
    // is made.
    retext();
    refreshDraftViews();
    arrange();
}

QWidget* InvoiceEditorScreen::buildTermsCard(QWidget* parent) {
    auto& c = watcher_.container();
    const Invoice& d = *draft_;
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The id and the name are set together, so the draft never pairs one customer's id with
    // another's name. Clearing needs its own flag, because a field left out of copyWith means that
    // it stays as it is.
    picker_ = new CustomerPicker(c, d.customerId, [this](const std::optional<Customer>& customer) {
        if (customer)
            setDraft(draft_->copyWith({.customerId = customer->id, .customerName = customer->displayName()}));
        else
            setDraft(draft_->copyWith({.clearCustomer = true}));
    }, body);
    column->addWidget(picker_);

    // The slots are later found by position, as slots_[0] to slots_[3] and through int(slot). They
    // must be made in the order invoice date, due date, service from, service to.
    auto slot = [this](Slot which, QWidget* owner) {
        auto* s = new DateSlot(owner);
        slots_.append(s);
        connect(s, &QAbstractButton::clicked, this, [this, which] { async::spawn(pickDate(which), u"date"_s); });
        return s;
    };
    // A line of a captioned text field (made into `field`) and two dates.
    auto datedLine = [&](CaptionedField<QLineEdit>*& field, const QString& text, Slot from, Slot to) {
        auto* line = new ResponsiveLine(body);
        field = new CaptionedField<QLineEdit>(new QLineEdit(text), line);
        line->addItem(field);
        line->addItem(slot(from, line));
        line->addItem(slot(to, line));
        column->addWidget(line);
        return line;
    };
    // These two calls set the order of the slots: the first line makes 0 and 1, the second 2 and
    // 3. Swapping them would show the dates under the wrong labels.
    datedLine(number_, d.number, Slot::invoice, Slot::due);
    ResponsiveLine* second = datedLine(reference_, d.reference, Slot::serviceFrom, Slot::serviceTo);
    paymentTerm_ = new CaptionedField<QComboBox>(new QComboBox(), second);
    // Each item carries its number of days as data and gets its text in retext. Reading and
    // finding a term goes by the data, so the wording can change with the language.
    for (int days : paymentTerms) paymentTermField()->addItem(QString(), days);
    second->addItem(paymentTerm_);

    // textEdited is emitted for typing but not for setText, so code that sets the number field
    // must update the draft itself, as showSaveFailure does.
    connect(numberField(), &QLineEdit::textEdited, this,
            [this](const QString& t) { setDraft(draft_->copyWith({.number = t})); });
    connect(referenceField(), &QLineEdit::textEdited, this,
            [this](const QString& t) { setDraft(draft_->copyWith({.reference = t})); });
    // activated comes from a choice by the user, not from setCurrentIndex, so refreshing the form
    // does not end up here. An index below 0 falls back to 14 days.
    connect(paymentTermField(), &QComboBox::activated, this, [this](int index) {
        setDraft(draft_->copyWith({.paymentDays = index >= 0 ? paymentTermField()->itemData(index).toInt() : 14}));
    });
    return new AppCard({.child = body}, parent);
}

QWidget* InvoiceEditorScreen::buildTextCard(QWidget* parent) {
    auto& c = watcher_.container();
    const Invoice& d = *draft_;
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    headerText_ = new CaptionedField<QPlainTextEdit>(new GrowingTextEdit(1, 3, body), body);
    // The text is set before textChanged is connected further down. That signal also fires for
    // changes made by code and would otherwise replace the draft while the form is still being
    // built.
    headerTextField()->setPlainText(d.headerText);
    column->addWidget(headerText_);

    positions_ = new PositionEditor(c, d.positions, [this](const QList<InvoicePosition>& next) {
        setDraft(draft_->copyWith({.positions = next}));
    }, d.isSmallBusiness, body);
    column->addWidget(positions_);

    auto* smallRow = new QHBoxLayout();
    const TitleLines smallTexts = titleOverLine(body, ui::TextRole::bodyLarge);
    smallBusinessTitle_ = smallTexts.title;
    smallBusinessLine_ = smallTexts.line;
    smallBusinessLine_->setWordWrap(true);
    smallBusiness_ = new ui::Switch(body);
    smallRow->addLayout(smallTexts.layout, 1);
    smallRow->addWidget(smallBusiness_);
    column->addLayout(smallRow);

    auto* discountRow = new QWidget();
    auto* discountLayout = new QHBoxLayout(discountRow);
    discountLayout->setContentsMargins(0, 0, 0, 0);
    discountLayout->setSpacing(6);
    discount_ = new NumberInput(discountRow);
    // The field is filled from the draft once, here. refreshDraftViews leaves it alone, so typing
    // "12." is not rewritten under the cursor.
    discount_->setText(discountText(d.discountPercent));
    discountSuffix_ = new ui::Text(u"%"_s, ui::TextRole::bodyLarge, discountRow);
    discountLayout->addWidget(discount_, 1);
    discountLayout->addWidget(discountSuffix_, 0, Qt::AlignTop);
    discountBox_ = new CaptionedField<QWidget>(discountRow, body);
    discountBox_->setFixedWidth(220);
    column->addWidget(discountBox_);

    footerText_ = new CaptionedField<QPlainTextEdit>(new GrowingTextEdit(1, 3, body), body);
    footerTextField()->setPlainText(d.footerText);
    column->addWidget(footerText_);

    connect(headerTextField(), &QPlainTextEdit::textChanged, this,
            [this] { setDraft(draft_->copyWith({.headerText = headerTextField()->toPlainText()})); });
    connect(footerTextField(), &QPlainTextEdit::textChanged, this,
            [this] { setDraft(draft_->copyWith({.footerText = footerTextField()->toPlainText()})); });
    connect(smallBusiness_, &QAbstractButton::toggled, this, [this](bool on) {
        // toggled also fires when code sets the switch, so a value the draft already has is
        // ignored.
        if (on != draft_->isSmallBusiness) setDraft(draft_->copyWith({.isSmallBusiness = on}));
    });
    connect(discount_, &NumberInput::valueEdited, this,
            [this](double percent) { setDraft(draft_->copyWith({.discountPercent = percent})); });
    return new AppCard({.child = body}, parent);
}

// The way edits reach draft_. The new draft comes in as a value of its own, so a copy made from
// the old draft is complete before the old one is replaced.
void InvoiceEditorScreen::setDraft(Invoice draft) {
    draft_ = std::move(draft);
    refreshDraftViews();
}

// Pushes the draft into the views that depend on it. The number, reference, header, footer and
// discount fields are left out on purpose of the flow: they are where the text comes from, and
// setting them again would move the cursor.
void InvoiceEditorScreen::refreshDraftViews() {
    if (!draft_ || !editor_) return;
    const Invoice& d = *draft_;
    // This also runs when the position editor itself reported the change, so it gets its own list
    // back. setPositions must not report that as a new edit, or the two would call each other
    // without end; the same holds for setDesign below.
    positions_->setPositions(d.positions, d.isSmallBusiness);
    totals_->setInvoice(l10n_, d);
    slots_[0]->setDate(l10n_, d.date);
    // Shows the effective due date, since the draft's own dueDate may be unset.
    slots_[1]->setDate(l10n_, d.effectiveDueDate());
    slots_[2]->setDate(l10n_, d.serviceFrom);
    slots_[3]->setDate(l10n_, d.serviceTo);
    {
        const QSignalBlocker block(paymentTermField());
        // findData gives -1 for a term that is not among the items. The box then shows no choice,
        // and the draft keeps its number of days.
        paymentTermField()->setCurrentIndex(paymentTermField()->findData(d.paymentDays));
    }
    {
        // setChecked would emit toggled; with the signal blocked, a refresh cannot be taken for a
        // click.
        const QSignalBlocker block(smallBusiness_);
        smallBusiness_->setChecked(d.isSmallBusiness);
    }
    designPanel_->setDesign(d.design);
    if (sidePreview_) sidePreview_->setInvoice(d);
}

QLineEdit* InvoiceEditorScreen::discountField() const { return discount_ ? discount_->edit() : nullptr; }

// Sets the texts for the current language. It does nothing before the form exists; buildForm calls
// it once the widgets are there, and the language watcher calls it after that.
void InvoiceEditorScreen::retext() {
    if (!editor_) return;
    const AppL10n& l = l10n_;
    page_->setTexts(l, invoiceId_ ? l.pick(u"Rechnung bearbeiten"_s, u"Edit invoice"_s, u"Ndrysho faturën"_s)
                                  : l.pick(u"Neue Rechnung"_s, u"New invoice"_s, u"Faturë e re"_s));
    previewButton_->setText(l.pick(u"Vorschau"_s, u"Preview"_s, u"Parapamje"_s));
    previewButton_->setAccessibleName(previewButton_->text());
    const QString contentLabel = l.language() == AppL10n::Language::de   ? u"Inhalt"_s
                                 : l.language() == AppL10n::Language::sq ? u"Përmbajtja"_s
                                                                         : u"Content"_s;
    segments_->segment(0)->setText(contentLabel);
    segments_->segment(0)->setAccessibleName(contentLabel);
    segments_->segment(1)->setText(u"Design"_s);
    segments_->segment(1)->setAccessibleName(u"Design"_s);
    number_->setCaption(l.pick(u"Rechnungsnummer"_s, u"Invoice number"_s, u"Numri i faturës"_s));
    reference_->setCaption(
        l.pick(u"Referenz / Auftragsnummer"_s, u"Reference / order number"_s, u"Referenca / numri i porosisë"_s));
    paymentTerm_->setCaption(l.pick(u"Zahlungsziel"_s, u"Payment term"_s, u"Afati i pagesës"_s));
    const QString discount = l.pick(u"Rabatt"_s, u"Discount"_s, u"Zbritje"_s);
    discountBox_->setCaption(discount);
    discount_->edit()->setAccessibleName(discount);
    discount_->setL10n(l);
    const QString days = l.pick(u" Tage"_s, u" days"_s, u" ditë"_s);
    QComboBox* term = paymentTermField();
    // The text is made from the item's data, so it can be rebuilt any number of times: data 14
    // becomes "14 days" in English and "14 Tage" in German.
    for (int i = 0; i < term->count(); ++i) term->setItemText(i, QString::number(term->itemData(i).toInt()) + days);
    const QString period = l.pick(u"Leistungszeitraum"_s, u"Service period"_s, u"Periudha e shërbimit"_s) + u" ·  "_s;
    slots_[0]->setLabel(l.pick(u"Rechnungsdatum"_s, u"Invoice date"_s, u"Data e faturës"_s));
    slots_[1]->setLabel(l.pick(u"Fällig am"_s, u"Due"_s, u"Afati"_s));
    slots_[2]->setLabel(period);
    slots_[3]->setLabel(period);
    headerText_->setCaption(
        l.pick(u"Text über den Positionen"_s, u"Text above the positions"_s, u"Teksti mbi pozicionet"_s));
    footerText_->setCaption(
        l.pick(u"Text unter den Positionen"_s, u"Text below the positions"_s, u"Teksti nën pozicionet"_s));
    smallBusinessTitle_->setText(l.pick(u"Kleinunternehmer"_s, u"Small business"_s, u"Biznes i vogël"_s));
    smallBusinessLine_->setText(l.pick(u"Keine Umsatzsteuer ausweisen (§ 6 Abs. 1 Z 27 UStG)."_s,
                                       u"Do not charge VAT (§ 6 (1) 27 UStG)."_s, u"Pa TVSH (§ 6 Abs. 1 Z 27 UStG)."_s));
    smallBusiness_->setAccessibleName(smallBusinessTitle_->sourceText());
    previewLabel_->setText(
        l.pick(u"So sieht die Rechnung aus"_s, u"How the invoice looks"_s, u"Kështu duket fatura"_s));
    // Has to come after the labels: setDate builds the accessible name from the label, and the
    // dates and amounts are formatted for the language too.
    refreshDraftViews();
}

void InvoiceEditorScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// The preview column from 1080 wide; it is made the first time it shows.
void InvoiceEditorScreen::arrange() {
    // A resize can arrive before the form is built, when there is no column to arrange.
    if (!previewColumn_) return;
    const bool wide = width() >= previewFrom;
    // Once made, the preview is kept. Narrowing the window hides the column, but refreshDraftViews
    // goes on updating the preview, so it is current when the window is widened again.
    if (wide && !sidePreview_) {
        sidePreview_ = new InvoicePreview(watcher_.container(), *draft_, previewColumn_);
        previewColumn_->layout()->addWidget(sidePreview_);
    }
    previewColumn_->setVisible(wide);
}

InvoicePreview* InvoiceEditorScreen::sidePreview() const { return sidePreview_; }
// isHidden tells whether the column itself was hidden. isVisible would also be false while a
// parent or the window is not shown yet.
bool InvoiceEditorScreen::sidePreviewShown() const { return previewColumn_ && !previewColumn_->isHidden(); }

QPlainTextEdit* InvoiceEditorScreen::headerTextField() const { return headerText_ ? headerText_->field() : nullptr; }
QPlainTextEdit* InvoiceEditorScreen::footerTextField() const { return footerText_ ? footerText_->field() : nullptr; }
// value() returns a null pointer when the index is out of range, so asking before the form is
// built does no harm.
DateSlot* InvoiceEditorScreen::dateSlot(Slot slot) const { return slots_.value(int(slot)); }
QStringList InvoiceEditorScreen::totalsLines() const { return totals_ ? totals_->lines() : QStringList{}; }

// The page gets a copy of the draft as it stands, including edits that are not saved yet.
void InvoiceEditorScreen::openPreviewPage() {
    if (!draft_) return;
    auto* page = new PreviewPage(watcher_.container(), window(), *draft_);
    // The page belongs to this screen: a route change that takes the screen
    // away (a sign-out, a firm switch) takes the page too.
    page->closeWith(this);
}

// Asks for one of the four dates and writes the answer to the draft. The screen can be deleted
// while the picker is open, hence the QPointer.
QCoro::Task<void> InvoiceEditorScreen::pickDate(Slot slot) {
    if (!draft_) co_return;
    QPointer<InvoiceEditorScreen> self = this;
    const Invoice& d = *draft_;
    QDate initial;
    switch (slot) {
    case Slot::invoice: initial = d.date; break;
    case Slot::due: initial = d.dueDate.value_or(d.effectiveDueDate()); break;
    case Slot::serviceFrom: initial = d.serviceFrom.value_or(d.date); break;
    // The picker opens on the nearest date known. With no service end but a start on 3 March it
    // opens on 3 March; with neither, on the invoice date.
    case Slot::serviceTo: initial = d.serviceTo.value_or(d.serviceFrom.value_or(d.date)); break;
    }
    const int year = QDate::currentDate().year();
    // Three years either way, in whole years: in 2025 the choice runs from 1 January 2022 to 31
    // December 2028.
    auto picking = showDatePicker(this, l10n_,
                                  {.initial = initial, .first = QDate(year - 3, 1, 1), .last = QDate(year + 3, 12, 31)});
    const std::optional<QDate> picked = co_await std::move(picking);
    // A cancelled picker leaves the draft as it was. What follows copies draft_ afresh instead of
    // using d from before the wait, so the date is added to the draft as it is now.
    if (!self || !picked || !draft_) co_return;
    switch (slot) {
    case Slot::invoice: setDraft(draft_->copyWith({.date = *picked})); break;
    case Slot::due: setDraft(draft_->copyWith({.dueDate = *picked})); break;
    case Slot::serviceFrom: setDraft(draft_->copyWith({.serviceFrom = *picked})); break;
    case Slot::serviceTo: setDraft(draft_->copyWith({.serviceTo = *picked})); break;
    }
}

QCoro::Task<void> InvoiceEditorScreen::save() {
    // Not while the invoices' controller writes (a status change, say).
    if (!draft_ || !page_->saveButton()->isEnabled()) co_return;
    // The steps are handed over as callbacks, and frame_ runs them around its own handling of a
    // stored invoice that has changed meanwhile.
    Frame::SaveSteps steps{.check = [this] { return checkForm(); },
                           .store = [this] { return store(); },
                           .failed = [this] { showSaveFailure(); },
                           .stored = [this] {
                               // The id comes from loaded_, which store() has just set. For a new
                               // invoice loaded_ was empty until then, so this step may run only
                               // after a successful store.
                               watcher_.read(goRouterProvider)
                                   ->goNamed(u"invoiceDetail"_s, {{u"invoiceId"_s, loaded_->id}});
                           }};
    auto saving = frame_.save(this, l10n_, loaded_, std::move(steps));
    co_await std::move(saving);
}

// store() reports a failure as a plain false, so the reason is read from the controller's status
// here. Without an error in that status the general message stands alone.
void InvoiceEditorScreen::showSaveFailure() {
    QString text = EditorPage::genericError(l10n_);
    const GuardedController::Status status = watcher_.read(invoicesControllerProvider);
    if (const auto taken = invoiceNumberTaken(status.error())) {
        // Another invoice has the number: the next free one is offered.
        numberField()->setText(taken->nextFree());
        // setText on the field does not emit textEdited, so the draft must be given the new number
        // separately; otherwise the preview would still show the number that is taken.
        setDraft(draft_->copyWith({.number = taken->nextFree()}));
        // This text replaces the general message, while other errors are added behind it.
        text = invoiceNumberTakenText(l10n_, *taken);
    } else if (status.hasError()) {
        text += u" — "_s + errorText(status.error());
    }
    page_->toast(text);
}

// Runs before anything is written, and the first problem found ends it: number fields first, then
// the customer. False keeps the form open with the user's input untouched.
bool InvoiceEditorScreen::checkForm() {
    // A number field whose text is no usable number keeps the invoice from
    // being stored with a figure the user did not type.
    if (!page_->numbersRead(l10n_, editor_)) return false;
    // A typed name that is no customer is never dropped without a word.
    if (picker_->holdsUnchosenText()) {
        // The picker marks the open name in the form, and the toast says the same in words.
        picker_->showUnchosen();
        page_->toast(picker_->unchosenText());
        return false;
    }
    return true;
}

// Writes the invoice through the controller. True means that it is stored and loaded_ holds the
// stored version.
QCoro::Task<bool> InvoiceEditorScreen::store() {
    QPointer<InvoiceEditorScreen> self = this;
    // The text fields and the discount are read from the widgets once more, so what is stored is
    // what they show. checkForm has already turned away number texts that cannot be read, so the
    // discount's value can be used here.
    const Invoice toStore = draft_->copyWith({.discountPercent = discount_->reading().value,
                                              .footerText = footerTextField()->toPlainText(),
                                              .headerText = headerTextField()->toPlainText(),
                                              .number = numberField()->text(),
                                              .reference = referenceField()->text()});
    auto saving = watcher_.container().read(invoicesControllerProvider.notifier()).save(toStore, loaded_);
    const std::optional<Invoice> saved = co_await std::move(saving);
    // The screen may be gone once the write ends, and then no member may be touched. An empty
    // result means that the controller did not save.
    if (!self || !saved) co_return false;
    // The saved version becomes the new base for comparison; with the old one kept, the editor's
    // own write would look like a change made elsewhere.
    loaded_ = *saved;
    co_return true;
}
