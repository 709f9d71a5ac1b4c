/*
 * Lets the user pick a customer by typing, or create one on the spot. Typed text goes through
 * `search_` to the suggestion rows; a taken row reaches `choose()`, which either reports the
 * customer or first saves a new firm. The small person form saves through `createPerson()`. All
 * these paths end in `report()`, the one place that calls `onChanged_`. The text and `selectedId_`
 * are separate state: typing does not change the id, and `holdsUnchosenText()` tells whether the
 * two still agree.
 */
#include "features/customers/presentation/customer_picker.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/new_id.h"
#include "core/widgets/labelled_field.h"
#include "features/customers/data/providers.h"
#include "features/customers/presentation/customers_controller.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/suggestion_field.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Limits for the list of suggestions, passed to `setPopupLimits()` as width and height.
constexpr int panelMaxWidth = 460;
constexpr int panelMaxHeight = 280;

// A round button in the tonal colours whose icon can change.
class TonalToggle final : public QAbstractButton {
public:
    // Colours are looked up at each painting, so a change of theme needs no more than a repaint.
    explicit TonalToggle(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        ui::onThemeChanged(this, [this] { update(); });
    }
    void setSymbol(const QString& icon) {
        icon_ = icon;
        update();
    }
    QString symbol() const { return icon_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ui::ColorScheme& s = ui::Theme::of().colorScheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(s.secondaryContainer);
        // Half a pixel is taken off each side so the smoothed edge is not cut off: the 40 pixel
        // button gets a circle 39 wide.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawEllipse(box);
        // A second, faint circle marks the state: 12 percent while pressed, otherwise 8 percent
        // under the mouse or with focus.
        if (isDown() || underMouse() || hasFocus()) {
            p.setBrush(ui::withOpacity(s.onSecondaryContainer, isDown() ? 0.12 : 0.08));
            p.drawEllipse(box);
        }
        ui::paintSymbol(p, rect(), icon_, s.onSecondaryContainer, 22);
    }
    // The painting depends on `underMouse()`, so entering and leaving each have to ask for a
    // repaint.
    void enterEvent(QEnterEvent* e) override {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }

private:
    QString icon_;
};

// Blank parts are left out together with their separator: a city without an email gives the city
// alone, and neither gives an empty subtitle.
QString subtitleOf(const Customer& c) {
    QStringList parts;
    if (!c.city.trimmed().isEmpty()) parts << c.city;
    if (!c.email.trimmed().isEmpty()) parts << c.email;
    return parts.join(u" · "_s);
}

}  // namespace

// Builds the widgets first, then the connections, then the watches, because the watch callbacks
// call `retext()`, `rebuild()` and `refreshOptions()`, which use nearly all of the members.
CustomerPicker::CustomerPicker(state::ProviderContainer& container, std::optional<QString> selectedId,
                               OnChanged onChanged, QWidget* parent)
    : QWidget(parent), watcher_(container), onChanged_(std::move(onChanged)), selectedId_(std::move(selectedId)) {
    setObjectName(u"customerPicker"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    label_ = fieldCaption(this);
    column->addWidget(label_);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    field_ = new ui::SuggestionField(this);
    field_->setObjectName(u"customerField"_s);
    field_->setPopupLimits(panelMaxWidth, panelMaxHeight);
    field_->edit()->addAction(ui::symbolIcon(u"badge"_s, ui::ColorRole::onSurfaceVariant), QLineEdit::LeadingPosition);
    clear_ = field_->edit()->addAction(ui::symbolIcon(u"close"_s, ui::ColorRole::onSurfaceVariant),
                                       QLineEdit::TrailingPosition);
    // Hidden while there is nothing to clear; `rebuild()` shows it as soon as the field holds more
    // than blanks.
    clear_->setVisible(false);
    row->addWidget(field_, 1);
    auto* toggle = new TonalToggle(this);
    toggle->setObjectName(u"newCustomerButton"_s);
    toggle->setSymbol(u"add"_s);
    toggle_ = toggle;
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    // Focus given to the picker as a whole goes to the text field.
    setFocusProxy(field_);

    address_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    address_->setObjectName(u"customerAddress"_s);
    address_->setColorRole(ui::ColorRole::onSurfaceVariant);
    address_->setWordWrap(true);
    address_->hide();
    column->addWidget(address_);
    unchosen_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    unchosen_->setObjectName(u"customerUnchosen"_s);
    unchosen_->setColorRole(ui::ColorRole::error);
    unchosen_->setWordWrap(true);
    unchosen_->hide();
    column->addWidget(unchosen_);

    personForm_ = new QWidget(this);
    personForm_->setObjectName(u"personForm"_s);
    auto* form = new QVBoxLayout(personForm_);
    form->setContentsMargins(0, 6, 0, 0);
    form->setSpacing(10);
    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    first_ = new QLineEdit;
    first_->setObjectName(u"personFirstName"_s);
    first_->setValidator(new ui::WordCapitals(first_));
    last_ = new QLineEdit;
    last_->setObjectName(u"personLastName"_s);
    last_->setValidator(new ui::WordCapitals(last_));
    firstLabel_ = fieldCaption(personForm_);
    lastLabel_ = fieldCaption(personForm_);
    names->addWidget(labelledField(firstLabel_, first_, personForm_), 1);
    names->addWidget(labelledField(lastLabel_, last_, personForm_), 1);
    form->addLayout(names);
    auto* mailRow = new QHBoxLayout;
    mailRow->setSpacing(12);
    email_ = new QLineEdit;
    email_->setObjectName(u"personEmail"_s);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    email_->addAction(ui::symbolIcon(u"alternate_email"_s, ui::ColorRole::onSurfaceVariant), QLineEdit::LeadingPosition);
    emailLabel_ = fieldCaption(personForm_);
    mailRow->addWidget(labelledField(emailLabel_, email_, personForm_), 1);
    savePerson_ = ui::makeButton(ui::ButtonVariant::filled, {}, {}, 18, personForm_);
    savePerson_->setObjectName(u"savePerson"_s);
    mailRow->addWidget(savePerson_, 0, Qt::AlignBottom);
    form->addLayout(mailRow);
    personForm_->hide();
    column->addWidget(personForm_);

    // Keeps the suggestions in `shownSuggestions_` in the same order as the rows, one row for
    // each. That is how `choose()` gets from a row number back to a customer. For the row that
    // creates a customer, the title is the full sentence while the text is the bare name.
    field_->setOptionSource([this](const QString& text) {
        const AppL10n l10n = watcher_.read(appL10nProvider);
        shownSuggestions_ = search_.suggestions(text);
        QList<ui::SuggestionField::Option> rows;
        rows.reserve(shownSuggestions_.size());
        for (const Customer& c : shownSuggestions_) {
            if (CustomerSearch::isCreateSuggestion(c))
                rows.append({.text = c.firmName,
                             .title = createLabel(l10n, c.firmName),
                             .icon = u"add"_s,
                             .iconRole = ui::ColorRole::secondary});
            else
                rows.append({.text = c.displayName(), .subtitle = subtitleOf(c)});
        }
        return rows;
    });
    connect(field_, &ui::SuggestionField::taken, this, [this](int row, const QString&) { choose(row); });
    // Typing refreshes the clear icon and the notice but leaves the chosen id alone.
    connect(field_->edit(), &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(clear_, &QAction::triggered, this, [this] { clear(); });
    connect(toggle_, &QAbstractButton::clicked, this, [this] { setPersonFormOpen(!personOpen_); });
    connect(savePerson_, &QPushButton::clicked, this,
            [this] { async::spawn(createPerson(), u"creating a customer failed"_s, u"customers"_s); });
    connect(email_, &QLineEdit::returnPressed, this,
            [this] { async::spawn(createPerson(), u"creating a customer failed"_s, u"customers"_s); });

    // The controller lives as long as the picker, so its state tells of a failed save.
    watcher_.watch(customersControllerProvider, [](const CustomersController::Status&) {});
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    // Each new list replaces the search. While there is no value the list counts as empty, so a
    // chosen id may have no record for a time. `rebuild()` then looks the id up again, and
    // `refreshOptions()` renews rows that came from the old search.
    watcher_.watch(customersProvider, [this](const state::AsyncValue<QList<Customer>>& value) {
        search_ = CustomerSearch(value.valueOr({}));
        rebuild();
        field_->refreshOptions();
    });
}

QLineEdit* CustomerPicker::edit() const { return field_->edit(); }

// Searches afresh with the current text and does not touch `shownSuggestions_`, so calling it
// cannot shift what a row number means.
QList<Customer> CustomerPicker::suggestions() const { return search_.suggestions(field_->text()); }

QString CustomerPicker::createLabel(const AppL10n& l10n, const QString& name) {
    return l10n.pick(u"„"_s + name + u"“ als neuen Kunden anlegen"_s, u"Create “"_s + name + u"” as a new customer"_s,
                     u"Krijo „"_s + name + u"“ si klient të ri"_s);
}

// Sets the choice from outside without calling `onChanged_`. The field's text is filled in only if
// that has not happened before.
void CustomerPicker::setSelectedId(std::optional<QString> id) {
    selectedId_ = std::move(id);
    rebuild();
}

// Derives everything that depends on the chosen id, the customer list and the text. It runs after
// a change to any of them and may be repeated freely.
void CustomerPicker::rebuild() {
    std::optional<Customer> selected;
    if (selectedId_)
        for (const Customer& c : search_.customers())
            if (c.id == *selectedId_) {
                selected = c;
                break;
            }
    // The name is filled in once, when the chosen customer's record is first found. Since each
    // keystroke ends up here, filling it every time would overwrite what the user types.
    if (!filledOnce_ && selected) {
        // Set before `setText()`, because the text change leads straight back into this method and
        // the nested call must skip this block.
        filledOnce_ = true;
        if (field_->text() != selected->displayName()) field_->setText(selected->displayName());
    }
    const QStringList lines = selected ? selected->addressLines() : QStringList();
    address_->setText(lines.join(u", "_s));
    address_->setVisible(!lines.isEmpty());
    clear_->setVisible(!field_->text().trimmed().isEmpty());
    // Only takes the notice away, once the text fits the choice again; it does not raise it while
    // someone is typing.
    if (unchosen_->isVisible() && !holdsUnchosenText()) showUnchosen(false);
}

// True if the field holds a text that does not stand for the chosen customer. An empty field is no
// conflict. With "Anna Berg" chosen, shortening the text to "Anna B" gives true, and typing the
// name in full again gives false.
bool CustomerPicker::holdsUnchosenText() const {
    const QString text = field_->text().trimmed();
    if (text.isEmpty()) return false;
    if (!selectedId_) return true;
    for (const Customer& c : search_.customers())
        if (c.id == *selectedId_) return c.displayName() != text;
    return false;  // the chosen customer's record has not arrived yet
}

void CustomerPicker::showUnchosen(bool on) {
    unchosen_->setVisible(on);
    QLineEdit* edit = field_->edit();
    // A style sheet does not notice a changed property by itself, so the field is unpolished and
    // polished to apply the new look. The comparison skips that work when nothing changes; a
    // property not yet set reads as false.
    if (edit->property("error").toBool() != on) {
        edit->setProperty("error", on);
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
    }
    if (on) edit->setFocus(Qt::OtherFocusReason);
}

// `isVisible()` also requires the parents to be visible, so the result is empty while the picker
// itself is hidden.
QString CustomerPicker::unchosenText() const { return unchosen_->isVisible() ? unchosen_->sourceText() : QString(); }

void CustomerPicker::retext(const AppL10n& l) {
    const QString label = l.pick(u"Kunden"_s, u"Customers"_s, u"Klientët"_s);
    label_->setText(label);
    field_->edit()->setAccessibleName(label);
    const QString clearText = l.pick(u"Filter zurücksetzen"_s, u"Clear filters"_s, u"Pastro filtrat"_s);
    clear_->setText(clearText);
    clear_->setToolTip(clearText);
    const QString newText = l.pick(u"Neuer Kunde"_s, u"New customer"_s, u"Klient i ri"_s);
    toggle_->setToolTip(newText);
    toggle_->setAccessibleName(newText);
    const QString first = l.pick(u"Vorname"_s, u"First name"_s, u"Emri"_s);
    const QString last = l.pick(u"Nachname"_s, u"Last name"_s, u"Mbiemri"_s);
    const QString mail = l.pick(u"E-Mail"_s, u"Email"_s, u"Email"_s);
    firstLabel_->setText(first);
    first_->setAccessibleName(first);
    lastLabel_->setText(last);
    last_->setAccessibleName(last);
    emailLabel_->setText(mail);
    email_->setAccessibleName(mail);
    unchosen_->setText(l.pick(u"Bitte einen Kunden aus der Liste wählen oder neu anlegen"_s,
                              u"Please choose a customer from the list or create one"_s,
                              u"Ju lutem zgjidhni një klient nga lista ose krijoni një të ri"_s));
    const QString save = l.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s);
    savePerson_->setText(save);
    savePerson_->setAccessibleName(save);
    // The row for creating a customer contains a translated sentence, so the rows have to be made
    // again in the new language.
    field_->refreshOptions();
}

// Keeps the flag, the button's symbol and the form in step. Closing leaves the typed texts in
// place; `createPerson()` empties them after a successful save.
void CustomerPicker::setPersonFormOpen(bool open) {
    personOpen_ = open;
    static_cast<TonalToggle*>(toggle_)->setSymbol(open ? u"close"_s : u"add"_s);
    personForm_->setVisible(open);
    if (open) first_->setFocus(Qt::OtherFocusReason);
}

void CustomerPicker::choose(int row) {
    // Ignores a row number that does not fit the current suggestions.
    if (row < 0 || row >= shownSuggestions_.size()) return;
    // Copied, because `shownSuggestions_` is replaced whenever the field asks for its options
    // again.
    const Customer chosen = shownSuggestions_.at(row);
    if (CustomerSearch::isCreateSuggestion(chosen)) {
        // Nothing is reported yet: the previous choice stays until the save has succeeded or
        // failed.
        async::spawn(createFrom(chosen.firmName), u"creating a customer failed"_s, u"customers"_s);
        return;
    }
    report(chosen);
}

// The text goes first, while the old id is still set; `report()` then drops the id and rebuilds
// once more, so the address disappears too.
void CustomerPicker::clear() {
    field_->setText({});
    report(std::nullopt);
}

// The id and the display are brought up to date before the callback runs, so a callback that
// queries the picker finds the new state. No customer means that the choice was removed.
void CustomerPicker::report(const std::optional<Customer>& customer) {
    selectedId_ = customer ? std::optional<QString>(customer->id) : std::nullopt;
    rebuild();
    if (onChanged_) onChanged_(customer);
}

// Saves the typed name as an organisation and chooses it. `text` is taken by value so that the
// coroutine owns it, as the caller's copy is gone once `choose()` returns.
QCoro::Task<void> CustomerPicker::createFrom(QString text) {
    QPointer<CustomerPicker> self = this;
    const Customer fresh{.id = newId(), .kind = CustomerKind::organisation, .firmName = text.trimmed()};
    auto saving = watcher_.container().read(customersControllerProvider.notifier()).save(fresh);
    const std::optional<Customer> saved = co_await std::move(saving);
    // The picker may have been closed during the save, so no member may be touched before this
    // test.
    if (!self) co_return;
    if (!saved) {
        // The field shows the typed name, which is no customer: nothing stays
        // chosen, so no form is saved as if it were one.
        if (selectedId_) report(std::nullopt);
        showFailure();
        co_return;
    }
    // The customer list may not contain the new record yet. In that case the address stays hidden
    // until the list arrives, and `holdsUnchosenText()` does not count the name as unchosen.
    report(saved);
}

// Earlier messages are hidden first, so that a repeated failure does not pile them up.
void CustomerPicker::showFailure() {
    const AppL10n& l = watcher_.read(appL10nProvider);
    ui::hideSnackBars(this);
    ui::showSnackBar(this, l.somethingWentWrong());
}

// Saves the person form's entries and chooses the result. The button and the Return key in the
// email field both lead here.
QCoro::Task<void> CustomerPicker::createPerson() {
    const QString firstName = first_->text().trimmed();
    const QString lastName = last_->text().trimmed();
    // One of the two names is enough. Because both are trimmed, a name of blanks counts as empty,
    // and an email alone creates nothing.
    if (firstName.isEmpty() && lastName.isEmpty()) co_return;
    QPointer<CustomerPicker> self = this;
    const Customer fresh{.id = newId(),
                         .kind = CustomerKind::person,
                         .firstName = firstName,
                         .lastName = lastName,
                         .email = email_->text().trimmed()};
    auto saving = watcher_.container().read(customersControllerProvider.notifier()).save(fresh);
    const std::optional<Customer> saved = co_await std::move(saving);
    if (!self) co_return;
    if (!saved) {
        showFailure();  // the form stays open with its texts
        co_return;
    }
    // The person's name was typed in the form and not in this field, so it has to be put here.
    // `report()` comes last and sets the matching id, after which the text and the choice agree.
    field_->setText(saved->displayName());
    setPersonFormOpen(false);
    // The entries are dropped only now that the customer is stored, which leaves the form blank
    // for the next person.
    first_->clear();
    last_->clear();
    email_->clear();
    report(saved);
}
