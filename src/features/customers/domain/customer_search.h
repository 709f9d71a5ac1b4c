#pragma once

#include "features/customers/domain/customer.h"

#include <QList>
#include <QString>
#include <QStringList>

// The id of the "create this organisation" suggestion of the customer
// picker; never stored.
inline constexpr auto newCustomerSuggestionId = u"__new__";

// The customer picker's suggestions over one customer list. The lower-cased
// search texts and display names are made once per list, so that each typed
// text costs one substring test per customer.
class CustomerSearch {
public:
    CustomerSearch() = default;
    explicit CustomerSearch(QList<Customer> customers);

    const QList<Customer>& customers() const { return customers_; }

    // For a blank text the first four customers in list order; otherwise every
    // customer that matches the text, in list order. When no customer's
    // display name equals the trimmed text (any letter case), the create
    // suggestion (createSuggestion) for it comes last.
    QList<Customer> suggestions(const QString& text) const;

    // The unsaved organisation named by the trimmed text, id "__new__".
    static Customer createSuggestion(const QString& text);
    static bool isCreateSuggestion(const Customer& customer);

private:
    QList<Customer> customers_;
    QStringList searchTexts_;
    QStringList displayNames_;  // lower-cased
};
