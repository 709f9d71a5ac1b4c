#pragma once

#include "features/customers/domain/customer.h"
#include "features/customers/domain/customer_search.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class AppL10n;
class QAbstractButton;
class QAction;
class QLineEdit;
class QPushButton;
namespace ui {
class SuggestionField;
class Text;
}  // namespace ui

// The customer field of a document or appointment form. It suggests the
// firm's customers as the user types, offers to create an organisation named
// by the typed text when no customer has exactly that name, and opens a small
// form below it to create a person. Customers created here are saved at once
// through the customers controller; the picker never leaves the page.
//
// The holder learns the chosen customer through onChanged (a picked or
// created customer, or none when the user clears the field); the picker
// keeps that choice as its selected id, and the holder may set another one.
// Typing alone never reports anything.
class CustomerPicker : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const std::optional<Customer>&)>;

    CustomerPicker(state::ProviderContainer& container, std::optional<QString> selectedId, OnChanged onChanged,
                   QWidget* parent = nullptr);

    std::optional<QString> selectedId() const { return selectedId_; }
    // The first time the customer of the id is known, its name fills the
    // field (once for the picker's life).
    void setSelectedId(std::optional<QString> id);

    ui::SuggestionField* field() const { return field_; }
    QLineEdit* edit() const;
    QAction* clearAction() const { return clear_; }
    QAbstractButton* newCustomerButton() const { return toggle_; }
    bool personFormOpen() const { return personOpen_; }
    QWidget* personForm() const { return personForm_; }
    QLineEdit* firstNameField() const { return first_; }
    QLineEdit* lastNameField() const { return last_; }
    QLineEdit* emailField() const { return email_; }
    QPushButton* personSaveButton() const { return savePerson_; }
    // The chosen customer's address line (hidden when there is none).
    ui::Text* addressText() const { return address_; }
    // The suggestions for the field's text as it is now.
    QList<Customer> suggestions() const;

    // Text in the field that is not the chosen customer's name (typed and
    // never chosen or created): a form must not be saved as if it were one.
    bool holdsUnchosenText() const;
    // Marks the field and asks, under it, to choose or create the customer;
    // the mark goes once the field holds a choice again.
    void showUnchosen(bool on = true);
    // The request on show; empty when none.
    QString unchosenText() const;

    // The create suggestion's row text for a trimmed name.
    static QString createLabel(const AppL10n& l10n, const QString& name);

private:
    void rebuild();
    void retext(const AppL10n& l10n);
    void setPersonFormOpen(bool open);
    void choose(int row);
    void clear();
    void report(const std::optional<Customer>& customer);
    QCoro::Task<void> createFrom(QString text);
    // "Etwas ist schiefgelaufen" for a customer that could not be created.
    void showFailure();
    QCoro::Task<void> createPerson();

    state::Watcher watcher_;
    OnChanged onChanged_;
    std::optional<QString> selectedId_;
    CustomerSearch search_;
    QList<Customer> shownSuggestions_;
    bool filledOnce_ = false;
    bool personOpen_ = false;

    ui::Text* label_;
    ui::SuggestionField* field_;
    QAction* clear_;
    QAbstractButton* toggle_;
    ui::Text* address_;
    ui::Text* unchosen_;
    QWidget* personForm_;
    ui::Text* firstLabel_;
    ui::Text* lastLabel_;
    ui::Text* emailLabel_;
    QLineEdit* first_;
    QLineEdit* last_;
    QLineEdit* email_;
    QPushButton* savePerson_;
};
