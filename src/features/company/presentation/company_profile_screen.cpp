/*
 * Shows and edits the firm's profile in one scrolling form, with a spinner and an error page in
 * the same stack. The company stream drives it: onProfile() builds the form for the first profile,
 * refills it after a firm change, and otherwise renews just the parts nobody types into, so
 * unsaved input survives an update. save() lays the fields over the last received profile and
 * hands the result to the repository. busy_ locks the three buttons during work, and stale_ marks
 * fields that still hold the previous firm's values. Language changes reach the form through
 * retext().
 */
#include "features/company/presentation/company_profile_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/widgets/app_card.h"
#include "core/widgets/error_view.h"
#include "core/widgets/growing_text_edit.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "features/auth/presentation/auth_field.h"
#include "features/company/data/providers.h"
#include "features/company/presentation/company_logo.h"
#include "features/company/presentation/logo_upload.h"
#include "log/developer_log.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using Field = CompanyProfileScreen::Field;

namespace {

// One text in German, English and Albanian, in the order AppL10n::pick() is given them.
struct Label {
    QString de, en, sq;
};

// copyEmail leaves the switch and takes the final return. As there is no default branch, a
// compiler can warn about a Field without a case; a new one needs an entry here and in
// storedValue().
Label labelOf(Field field) {
    switch (field) {
    case Field::name: return {u"Firmenname"_s, u"Company name"_s, u"Emri i firmës"_s};
    case Field::email: return {u"E-Mail"_s, u"Email"_s, u"Email"_s};
    case Field::phone: return {u"Telefon"_s, u"Phone"_s, u"Telefoni"_s};
    case Field::street: return {u"Straße"_s, u"Street"_s, u"Rruga"_s};
    case Field::postal: return {u"PLZ"_s, u"Postcode"_s, u"Kodi postar"_s};
    case Field::city: return {u"Ort"_s, u"City"_s, u"Qyteti"_s};
    case Field::country: return {u"Land"_s, u"Country"_s, u"Shteti"_s};
    case Field::vat: return {u"UID-Nummer"_s, u"VAT ID"_s, u"Numri i TVSH-së"_s};
    case Field::tax: return {u"Steuer"_s, u"Tax"_s, u"Tatimi"_s};
    case Field::iban: return {u"IBAN"_s, u"IBAN"_s, u"IBAN"_s};
    case Field::bic: return {u"BIC"_s, u"BIC"_s, u"BIC"_s};
    case Field::bank: return {u"Bankverbindung"_s, u"Bank details"_s, u"Të dhënat bankare"_s};
    case Field::prefix: return {u"Nummernkreis"_s, u"Number prefix"_s, u"Prefiksi i numrit"_s};
    case Field::footer: return {u"Fußtext auf Rechnungen"_s, u"Footer on invoices"_s, u"Teksti në fund të faturës"_s};
    case Field::copyEmail: break;
    }
    return {u"Adresse für die Kopie"_s, u"Address for the copy"_s, u"Adresa për kopjen"_s};
}

QString pick(const AppL10n& l10n, const Label& label) { return l10n.pick(label.de, label.en, label.sq); }

// Maps a form field to its profile member. addLine() and fillForm() both use it, so the first fill
// and a refill read the same source; save() does the reverse mapping by hand and has to agree with
// it.
QString storedValue(const Company& c, Field field) {
    switch (field) {
    case Field::name: return c.name;
    case Field::email: return c.email;
    case Field::phone: return c.phone;
    case Field::street: return c.street;
    case Field::postal: return c.postalCode;
    case Field::city: return c.city;
    case Field::country: return c.country;
    case Field::vat: return c.vatId;
    case Field::tax: return c.taxNumber;
    case Field::iban: return c.iban;
    case Field::bic: return c.bic;
    case Field::bank: return c.bankName;
    case Field::prefix: return c.invoicePrefix;
    case Field::footer: return c.invoiceFooter;
    case Field::copyEmail: break;
    }
    return c.documentCopyEmail;
}

}  // namespace

namespace company_profile_detail {

// Fields that share one row in equal widths while the card they lie in is
// at least CompanyProfileScreen::sideBySideFrom wide, and stack below that.
class FieldRow : public QWidget {
public:
    FieldRow(QWidget* card, const QList<QWidget*>& fields, QWidget* parent) : QWidget(parent), card_(card) {
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box_->setContentsMargins(0, 0, 0, 0);
        box_->setSpacing(12);
        for (QWidget* field : fields) box_->addWidget(field, 1, Qt::AlignTop);
        // The card is watched, not this row, because the threshold is compared with the card's
        // width, insets included. Qt drops the filter when either object is destroyed.
        card_->installEventFilter(this);
        // Sets the direction for the card's present width; later widths come through
        // eventFilter().
        arrange();
    }

    bool isSideBySide() const { return box_->direction() == QBoxLayout::LeftToRight; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The card already has its new width when the resize event is delivered. The event is not
        // consumed, so the card handles it as usual.
        if (watched == card_ && event->type() == QEvent::Resize) arrange();
        return QWidget::eventFilter(watched, event);
    }

private:
    // A card exactly sideBySideFrom wide still has its fields side by side.
    void arrange() {
        const auto direction =
            card_->width() >= CompanyProfileScreen::sideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (box_->direction() != direction) box_->setDirection(direction);
    }

    QWidget* card_;
    QBoxLayout* box_;
};

// A switch with its title and subtitle; a click anywhere on the row toggles it.
class SwitchRow : public QWidget {
public:
    explicit SwitchRow(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(16);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        title_ = new ui::Text({}, ui::TextRole::bodyLarge, this);
        title_->setWordWrap(true);
        texts->addWidget(title_);
        subtitle_ = new ui::Text({}, ui::TextRole::bodySmall, this);
        subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
        subtitle_->setWordWrap(true);
        texts->addWidget(subtitle_);
        row->addLayout(texts, 1);
        switch_ = new ui::Switch(this);
        row->addWidget(switch_, 0, Qt::AlignVCenter);
        setCursor(Qt::PointingHandCursor);
    }

    ui::Switch* toggle() const { return switch_; }
    void setTexts(const QString& title, const QString& subtitle) {
        title_->setText(title);
        subtitle_->setText(subtitle);
        // The title is a separate label, so the switch needs it as its own name for screen
        // readers.
        switch_->setAccessibleName(title);
    }
    QString subtitle() const { return subtitle_->sourceText(); }

protected:
    // Goes through click(), so the switch emits toggled just as for a direct click, and a disabled
    // switch stays as it is. Releasing another button, or dragging off the row before releasing,
    // does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) switch_->click();
    }

private:
    ui::Text* title_;
    ui::Text* subtitle_;
    ui::Switch* switch_;
};

// The multi-line footer field with its label and how much of it prints; the
// field grows with its text from two to four lines and scrolls beyond that.
class LabelledFooter : public QWidget {
public:
    explicit LabelledFooter(QWidget* parent) : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        label_ = new ui::Text({}, ui::TextRole::labelLarge, this);
        label_->setColorRole(ui::ColorRole::onSurfaceVariant);
        column->addWidget(label_);
        edit_ = new GrowingTextEdit(2, 4, this);
        edit_->setSpare(0);
        column->addWidget(edit_);
        count_ = new ui::Text({}, ui::TextRole::bodySmall, this);
        count_->setObjectName(u"footerCount"_s);
        column->addWidget(count_);
        // setPlainText() emits this signal too, so the count follows when the form is filled or
        // refilled, not just while typing.
        connect(edit_, &QPlainTextEdit::textChanged, this, [this] { showCount(); });
    }

    QPlainTextEdit* edit() const { return edit_; }
    void setLabel(const QString& label) {
        label_->setText(label);
        edit_->setAccessibleName(label);
    }
    // How much of the text the footer prints: "{n} / {max} …" with "%1" and
    // "%2" in `pattern`; in the error colour once the text is longer.
    void setCountPattern(const QString& pattern) {
        pattern_ = pattern;
        showCount();
    }
    QString countText() const { return count_->sourceText(); }

private:
    void showCount() {
        // Blanks at either end do not count. A text of 312 characters shows 312 against the limit
        // of 300 in the error colour; one of exactly 300 keeps the normal colour.
        const int length = int(edit_->toPlainText().trimmed().size());
        // Each arg() replaces the lowest-numbered marker left, so the length goes to "%1" and the
        // limit to "%2".
        count_->setText(pattern_.arg(length).arg(footerPrintedChars));
        count_->setColorRole(length > footerPrintedChars ? ui::ColorRole::error : ui::ColorRole::onSurfaceVariant);
    }

    ui::Text* label_;
    GrowingTextEdit* edit_;
    ui::Text* count_;
    // Kept so that an edit can be recounted without asking for the language again.
    QString pattern_;
};

}  // namespace company_profile_detail

using namespace company_profile_detail;

// Creates the spinner page alone; the form and the error page are made when first needed. The
// first page added to a stacked layout becomes the current one, so the spinner shows until the
// stream delivers something.
CompanyProfileScreen::CompanyProfileScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    setObjectName(u"companyProfileScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);
    spinnerPage_ = new QWidget(this);
    auto* centre = new QVBoxLayout(spinnerPage_);
    centre->addWidget(new ui::CircularProgress(36, 3, spinnerPage_), 0, Qt::AlignCenter);
    pages_->addWidget(spinnerPage_);

    // retext() returns at once while there is no form, and buildForm() calls it itself, so a
    // language change before that is not lost.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& value) {
        if (value.isLoading()) {
            // The profile starts again (a firm switch, another account): what
            // it still carries is the previous firm's. Nothing shows and
            // nothing is written until the new one has come.
            if (form_) stale_ = true;
            pages_->setCurrentWidget(spinnerPage_);
        } else if (value.hasValue() && !((!form_ || stale_) && value.hasError())) {
            // A value that comes with an error gets here only if a form for the current firm
            // exists: the form then stays and a failed refresh does not take unsaved input away.
            // Without a form, or with a stale one, the same state leads to the error page.
            onProfile(value.requireValue());
        } else if (value.hasError()) {
            // The error page is made once and afterwards just given the new error. Its callback
            // invalidates the stream provider, so the profile is requested again.
            if (!errorView_) {
                errorView_ = new ErrorView(watcher_.container(), value.error(),
                                           [this] { watcher_.container().invalidate(companyStreamProvider); }, this);
                pages_->addWidget(errorView_);
            } else {
                errorView_->setError(value.error());
            }
            pages_->setCurrentWidget(errorView_);
        } else {
            pages_->setCurrentWidget(spinnerPage_);
        }
    });
}

bool CompanyProfileScreen::showsForm() const { return form_ && pages_->currentWidget() == form_; }
bool CompanyProfileScreen::showsSpinner() const { return pages_->currentWidget() == spinnerPage_; }

// Null until the field exists. The copy address has its own member because it may be made later
// than the form, and the footer is not a line edit, so asking for it here gives null.
QLineEdit* CompanyProfileScreen::lineEdit(Field field) const {
    if (field == Field::copyEmail) return copyEmail_ ? copyEmail_->edit() : nullptr;
    const AuthField* line = lines_.value(field);
    return line ? line->edit() : nullptr;
}

QPlainTextEdit* CompanyProfileScreen::footerEdit() const { return footer_ ? footer_->edit() : nullptr; }
QString CompanyProfileScreen::footerCountText() const { return footer_ ? footer_->countText() : QString(); }
ui::Switch* CompanyProfileScreen::smallBusinessSwitch() const { return smallBusinessRow_ ? smallBusinessRow_->toggle() : nullptr; }
ui::Switch* CompanyProfileScreen::copySwitch() const { return copyRow_ ? copyRow_->toggle() : nullptr; }
QString CompanyProfileScreen::copySubtitle() const { return copyRow_ ? copyRow_->subtitle() : QString(); }
bool CompanyProfileScreen::contactSideBySide() const { return contactRow_ && contactRow_->isSideBySide(); }

// Takes in one delivered profile. For a form that is already current neither buildForm() nor
// fillForm() runs: the fields and switches keep what the user entered, and refreshFromProfile()
// updates the rest.
void CompanyProfileScreen::onProfile(const Company& company) {
    // Stored before anything else, because showCopyField() and refreshFromProfile() read profile_
    // and not the argument.
    profile_ = company;
    if (!initialised_) {
        // The switches are taken from the first profile only.
        smallBusiness_ = company.isSmallBusiness;
        sendCopy_ = company.sendDocumentCopy;
        initialised_ = true;
    }
    // buildForm() sets the switches from smallBusiness_ and sendCopy_, so both must have been
    // taken from the profile by now.
    if (!form_) buildForm(company);
    else if (stale_) fillForm(company);
    // Cleared after the refill it asks for; from here on save() is willing to write again.
    stale_ = false;
    refreshFromProfile();
    pages_->setCurrentWidget(form_);
}

// Fills a new field and registers it in lines_, through which retext(), fillForm(), fieldText()
// and lineEdit() find it. Each Field may be added once, since a second insert would replace the
// first pointer. The field has no parent until the caller puts it into a layout.
AuthField* CompanyProfileScreen::addLine(Field field, const Company& company) {
    auto* line = new AuthField({.capitalizeWords = false});
    line->setText(storedValue(company, field));
    lines_.insert(field, line);
    return line;
}

// Hands the title and the inner layout back through the pointers, so the caller can go on filling
// the card. The title starts empty and is appended to cardTitles_, where its position decides
// which text retext() gives it.
AppCard* CompanyProfileScreen::addCard(QWidget* column, QVBoxLayout* list, ui::Text** title, QVBoxLayout** content) {
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    *title = new ui::Text({}, ui::TextRole::titleMedium, body);
    v->addWidget(*title);
    v->addSpacing(2);
    auto* card = new AppCard({.child = body, .insets = {20, 18, 20, 20}}, column);
    list->addWidget(card);
    cards_.append(card);
    cardTitles_.append(*title);
    *content = v;
    return card;
}

// Runs once, when the first profile arrives. Widgets are created without texts, and the closing
// calls add the language and the busy state.
void CompanyProfileScreen::buildForm(const Company& company) {
    auto* scroll = makeVerticalScroll(this);
    form_ = scroll;

    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);

    title_ = new ui::Text({}, ui::TextRole::headlineSmall);
    title_->setWordWrap(true);
    subtitle_ = new ui::Text({}, ui::TextRole::bodyMedium);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subtitle_->setWordWrap(true);
    save_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"check"_s, 18);
    connect(save_, &QPushButton::clicked, this, [this] {
        // save() sets busy_ before it first waits, so a second click during a save starts nothing.
        if (!busy_) async::spawn(save(), u"saving the company profile failed"_s, u"company"_s);
    });
    header_ = new PageHeader({.title = title_,
                              .subtitle = subtitle_,
                              .onBack = [this] { watcher_.read(goRouterProvider)->goNamed(u"settings"_s); },
                              .actions = {save_}},
                             column);
    list->addWidget(header_);

    ui::Text* title = nullptr;
    QVBoxLayout* content = nullptr;

    // Firm: logo, name, contact.
    AppCard* card = addCard(column, list, &title, &content);
    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(16);
    logo_ = new CompanyLogo(company.logo, company.name, 64);
    logoRow->addWidget(logo_);
    upload_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"upload"_s, 18);
    connect(upload_, &QPushButton::clicked, this, [this] {
        if (!busy_) async::spawn(uploadLogo(), u"uploading the logo failed"_s, u"company"_s);
    });
    remove_ = ui::makeButton(ui::ButtonVariant::text, {}, {}, 18);
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (!busy_) async::spawn(removeLogo(), u"removing the logo failed"_s, u"company"_s);
    });
    auto* logoButtons = new QHBoxLayout;
    logoButtons->setSpacing(8);
    logoButtons->addWidget(upload_);
    // refreshFromProfile() shows this button only while the profile has a logo.
    logoButtons->addWidget(remove_);
    logoButtons->addStretch(1);
    logoRow->addLayout(logoButtons, 1);
    content->addLayout(logoRow);
    content->addWidget(addLine(Field::name, company));
    // The card is passed twice: as the widget whose width is watched and as the row's parent.
    contactRow_ = new FieldRow(card, {addLine(Field::email, company), addLine(Field::phone, company)}, card);
    content->addWidget(contactRow_);
    // Works because addLine() has just registered both fields; for a field not yet added,
    // operator[] would insert a null pointer.
    lines_[Field::email]->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    lines_[Field::phone]->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    // Address.
    card = addCard(column, list, &title, &content);
    content->addWidget(addLine(Field::street, company));
    content->addWidget(new FieldRow(
        card, {addLine(Field::postal, company), addLine(Field::city, company), addLine(Field::country, company)}, card));

    // Tax.
    card = addCard(column, list, &title, &content);
    content->addWidget(new FieldRow(card, {addLine(Field::vat, company), addLine(Field::tax, company)}, card));
    smallBusinessRow_ = new SwitchRow(card);
    // Set before the signal is connected, so the stored value does not come back as a change by
    // the user.
    smallBusinessRow_->toggle()->setChecked(smallBusiness_);
    connect(smallBusinessRow_->toggle(), &QAbstractButton::toggled, this, [this](bool on) { smallBusiness_ = on; });
    content->addWidget(smallBusinessRow_);

    // Bank.
    card = addCard(column, list, &title, &content);
    content->addWidget(new FieldRow(card, {addLine(Field::iban, company), addLine(Field::bic, company)}, card));
    content->addWidget(addLine(Field::bank, company));

    // Invoice defaults.
    card = addCard(column, list, &title, &content);
    content->addWidget(addLine(Field::prefix, company));
    footer_ = new LabelledFooter(card);
    footer_->edit()->setPlainText(company.invoiceFooter);
    content->addWidget(footer_);
    copyRow_ = new SwitchRow(card);
    // Also set before connecting: the handler calls showCopyField(), which needs invoiceContent_,
    // and that is assigned further down.
    copyRow_->toggle()->setChecked(sendCopy_);
    connect(copyRow_->toggle(), &QAbstractButton::toggled, this, [this](bool on) {
        sendCopy_ = on;
        showCopyField(on);
    });
    content->addWidget(copyRow_);
    // By now content is the layout of the last card. It is kept so that the copy address can be
    // appended under its switch whenever it is first wanted.
    invoiceContent_ = content;
    // Called directly, because the switch was set before its handler was connected.
    showCopyField(sendCopy_);

    list->addSpacing(8);
    list->addStretch(1);
    scroll->setWidget(new ModulePanel({.body = column, .maxWidth = 900}));
    pages_->addWidget(form_);
    // Gives texts to the labels created empty above, and through refreshFromProfile() also fills
    // the copy row.
    retext(watcher_.read(appL10nProvider));
    // Brings the new buttons in line with busy_, which setBusy() records even when there is no
    // form.
    setBusy(busy_);
}

// Every field and switch again from `company`: the form now writes to
// that firm.
void CompanyProfileScreen::fillForm(const Company& company) {
    // Covers the fields in lines_; the footer and the copy address are kept outside it and follow
    // separately.
    for (auto it = lines_.cbegin(); it != lines_.cend(); ++it) it.value()->setText(storedValue(company, it.key()));
    footer_->edit()->setPlainText(company.invoiceFooter);
    smallBusiness_ = company.isSmallBusiness;
    sendCopy_ = company.sendDocumentCopy;
    // setChecked() emits toggled only when the state changes, so the members are assigned directly
    // above and showCopyField() is called below whether or not a handler ran.
    smallBusinessRow_->toggle()->setChecked(smallBusiness_);
    copyRow_->toggle()->setChecked(sendCopy_);
    // If the field has not been made yet, showCopyField() creates it with the new firm's address,
    // since onProfile() has already replaced profile_.
    if (copyEmail_) copyEmail_->setText(company.documentCopyEmail);
    showCopyField(sendCopy_);
}

// Hiding before the field was ever shown creates nothing; save() then keeps the stored copy
// address.
void CompanyProfileScreen::showCopyField(bool shown) {
    if (shown && !copyEmail_) {
        // Made the first time it shows, with the address stored at that moment.
        copyEmail_ = new AuthField({});
        copyEmail_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        copyEmail_->setText(profile_ ? profile_->documentCopyEmail : QString());
        // retext() labels this field only if it exists, so one made later gets its label here.
        copyEmail_->setLabel(pick(watcher_.read(appL10nProvider), labelOf(Field::copyEmail)));
        invoiceContent_->addWidget(copyEmail_);
    }
    if (copyEmail_) copyEmail_->setVisible(shown);
}

// Updates what comes straight from the stored profile: the logo, its letter, the remove button and
// the copy row's texts. It leaves the input fields alone, so it can run for every profile and
// every language change.
void CompanyProfileScreen::refreshFromProfile() {
    if (!form_ || !profile_) return;
    logo_->setLogo(profile_->logo);
    logo_->setName(profile_->name);
    remove_->setVisible(profile_->hasLogo());
    const AppL10n l10n = watcher_.read(appL10nProvider);
    // Uses the stored addresses, not those being typed, so the subtitle changes when a newly
    // stored profile arrives.
    const QString address = profile_->copyAddress();
    copyRow_->setTexts(
        l10n.pick(u"Kopie an den Betrieb"_s, u"Copy to the business"_s, u"Kopje për firmën"_s),
        address.isEmpty()
            ? l10n.pick(u"Dafür fehlt noch eine E-Mail-Adresse des Betriebs."_s,
                        u"The business has no email address for this yet."_s,
                        u"Mungon ende një adresë emaili e firmës për këtë."_s)
            : AppL10n::fill(l10n.pick(u"Jede gesendete Rechnung und jedes Angebot geht als Blindkopie an {address}."_s,
                                      u"Every invoice and quote you send is blind-copied to {address}."_s,
                                      u"Çdo faturë dhe ofertë e dërguar shkon si kopje e fshehtë te {address}."_s),
                            {{u"address", address}}));
}

// Sets the form's texts in the given language without touching what was entered. It needs every
// widget of buildForm() to exist except copyEmail_, which is tested.
void CompanyProfileScreen::retext(const AppL10n& l10n) {
    if (!form_) return;
    title_->setText(l10n.pick(u"Firmenprofil"_s, u"Company profile"_s, u"Profili i firmës"_s));
    subtitle_->setText(l10n.pick(u"Name, Logo, Anschrift, UID und Bankverbindung — alles, was auf der Rechnung steht."_s,
                                 u"Name, logo, address, VAT ID and bank details — everything that appears on an invoice."_s,
                                 u"Emri, logoja, adresa, numri i TVSH-së dhe banka — gjithçka që del në faturë."_s));
    header_->setBackTooltip(l10n.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s));
    save_->setText(l10n.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s));
    upload_->setText(l10n.pick(u"Logo hochladen"_s, u"Upload logo"_s, u"Ngarko logon"_s));
    remove_->setText(l10n.pick(u"Logo entfernen"_s, u"Remove logo"_s, u"Hiq logon"_s));
    for (QPushButton* b : {save_, upload_, remove_}) b->setAccessibleName(b->text());
    // Matches the order of the addCard() calls in buildForm(). The loop below runs over the cards,
    // so a new card needs an entry at the same position, or titles shift and the last index passes
    // the end of this array.
    static const Label cardTitles[] = {{u"Firma"_s, u"Company"_s, u"Kompania"_s},
                                       {u"Anschrift"_s, u"Address"_s, u"Adresa"_s},
                                       {u"Steuer"_s, u"Tax"_s, u"Tatimi"_s},
                                       {u"Bankverbindung"_s, u"Bank details"_s, u"Të dhënat bankare"_s},
                                       {u"Rechnungs-Standards"_s, u"Invoice defaults"_s, u"Parazgjedhjet e faturës"_s}};
    for (int i = 0; i < cardTitles_.size(); ++i) cardTitles_[i]->setText(pick(l10n, cardTitles[i]));
    // Labels are found by key, so the order in which the fields were added does not matter here.
    for (auto it = lines_.cbegin(); it != lines_.cend(); ++it) it.value()->setLabel(pick(l10n, labelOf(it.key())));
    footer_->setLabel(pick(l10n, labelOf(Field::footer)));
    footer_->setCountPattern(l10n.pick(u"%1 / %2 Zeichen passen in die Fußzeile"_s, u"%1 / %2 characters fit in the footer"_s,
                                       u"%1 / %2 karaktere hyjnë në fund të faqes"_s));
    if (copyEmail_) copyEmail_->setLabel(pick(l10n, labelOf(Field::copyEmail)));
    smallBusinessRow_->setTexts(l10n.pick(u"Kleinunternehmer"_s, u"Small business"_s, u"Biznes i vogël"_s),
                                l10n.pick(u"Keine Umsatzsteuer ausweisen (§ 6 Abs. 1 Z 27 UStG)."_s,
                                          u"Do not charge VAT (§ 6 (1) 27 UStG)."_s,
                                          u"Pa TVSH (§ 6 Abs. 1 Z 27 UStG)."_s));
    // The copy row's texts contain the address as well as the language, so they are set there and
    // have to be renewed too.
    refreshFromProfile();
}

// The flag is kept even without a form. With one, saving, uploading and removing are locked
// together, so no two of them can be started during a save.
void CompanyProfileScreen::setBusy(bool busy) {
    busy_ = busy;
    if (!form_) return;
    for (QPushButton* b : {save_, upload_, remove_}) b->setEnabled(!busy);
}

void CompanyProfileScreen::showMessage(const QString& text) { ui::showSnackBar(this, text); }

// Gives the text as typed, untrimmed. The footer is read from its own widget, and a field that is
// not in lines_ gives an empty string.
QString CompanyProfileScreen::fieldText(Field field) const {
    if (field == Field::footer) return footer_ ? footer_->edit()->toPlainText() : QString();
    const AuthField* line = lines_.value(field);
    return line ? line->text() : QString();
}

// Writes the form to the repository and reports the outcome in a snack bar. It does nothing before
// the first profile or while the form is stale, because the fields would then carry the previous
// firm's data.
QCoro::Task<void> CompanyProfileScreen::save() {
    if (!profile_ || stale_) co_return;
    // The screen can be closed during the write; this pointer turns null when that happens.
    QPointer<CompanyProfileScreen> self = this;
    setBusy(true);
    // Starts from the last received profile, so members without a field here, such as website,
    // industry or accentColor, go back as they were received. Every field is read before the first
    // wait, so typing during the write does not alter what is sent.
    const Company company = profile_->copyWith({
        .name = fieldText(Field::name),
        .street = fieldText(Field::street),
        .postalCode = fieldText(Field::postal),
        .city = fieldText(Field::city),
        .country = fieldText(Field::country),
        .email = fieldText(Field::email),
        .phone = fieldText(Field::phone),
        .vatId = fieldText(Field::vat),
        .taxNumber = fieldText(Field::tax),
        .iban = fieldText(Field::iban),
        .bic = fieldText(Field::bic),
        .bankName = fieldText(Field::bank),
        .invoiceFooter = fieldText(Field::footer),
        .invoicePrefix = fieldText(Field::prefix),
        .isSmallBusiness = smallBusiness_,
        .setupDone = true,
        .sendDocumentCopy = sendCopy_,
        // A field hidden by the switch keeps what was typed into it.
        .documentCopyEmail = copyEmail_ ? copyEmail_->text() : profile_->documentCopyEmail,
    });
    auto repository = watcher_.read(companyRepositoryProvider);
    std::exception_ptr failure;
    try {
        auto task = repository->saveProfile(company);
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the check on self, so a failure is recorded even if the screen has been
    // closed.
    if (failure) devlog::write(u"saving the company profile failed"_s, u"company"_s, failure);
    // Everything after this uses members of the screen.
    if (!self) co_return;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    showMessage(failure ? l10n.somethingWentWrong() : l10n.pick(u"Gespeichert"_s, u"Saved"_s, u"U ruajt"_s));
    // Reached after success and failure alike, so the buttons come back and the user can try
    // again.
    setBusy(false);
}

// The upload itself is done by uploadCompanyLogo(), which receives setBusy() as a callback to
// report when it is working.
QCoro::Task<void> CompanyProfileScreen::uploadLogo() {
    return uploadCompanyLogo(this, watcher_.container(), [this](bool busy) { setBusy(busy); });
}

// Passes an empty optional to saveLogo(), which stands for removing the logo.
QCoro::Task<void> CompanyProfileScreen::removeLogo() {
    QPointer<CompanyProfileScreen> self = this;
    auto repository = watcher_.read(companyRepositoryProvider);
    std::exception_ptr failure;
    try {
        auto task = repository->saveLogo(std::nullopt);
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // Success shows no message: the picture and the remove button change when the updated profile
    // reaches refreshFromProfile().
    if (!failure) co_return;
    devlog::write(u"removing the logo failed"_s, u"company"_s, failure);
    // The log entry above is written in any case; the message needs the screen to be still there.
    if (self) showMessage(watcher_.read(appL10nProvider).somethingWentWrong());
}
