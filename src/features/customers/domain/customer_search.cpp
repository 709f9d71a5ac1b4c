/*
 * Answers the picker's typed text from texts prepared once in the constructor. The three lists run
 * in parallel: index i means the same customer in each, so they must be filled together and keep
 * their order.
 */
#include "features/customers/domain/customer_search.h"

#include <algorithm>

CustomerSearch::CustomerSearch(QList<Customer> customers) : customers_(std::move(customers)) {
    searchTexts_.reserve(customers_.size());
    displayNames_.reserve(customers_.size());
    for (const Customer& c : customers_) {
        searchTexts_.append(c.searchText());
        displayNames_.append(c.displayName().toLower());
    }
}

QList<Customer> CustomerSearch::suggestions(const QString& text) const {
    const QString trimmed = text.trimmed();
    // A blank text offers no create suggestion: there is no name to create.
    if (trimmed.isEmpty()) return customers_.mid(0, std::min<qsizetype>(4, customers_.size()));
    // Lower-cased to fit the prepared texts; `trimmed` keeps the typed letter case for the create
    // suggestion.
    const QString query = trimmed.toLower();
    QList<Customer> out;
    for (qsizetype i = 0; i < customers_.size(); ++i)
        if (searchTexts_.at(i).contains(query)) out.append(customers_.at(i));
    // Only an equal name suppresses the suggestion. Typing "Bau" with a customer "Bau GmbH" lists
    // that customer and then offers to create "Bau".
    if (!displayNames_.contains(query)) out.append(createSuggestion(trimmed));
    return out;
}

Customer CustomerSearch::createSuggestion(const QString& text) {
    return Customer{.id = QString::fromUtf16(newCustomerSuggestionId),
                    .kind = CustomerKind::organisation,
                    .firmName = text.trimmed()};
}

// The id alone decides, so a suggestion must be given a real id before it is saved.
bool CustomerSearch::isCreateSuggestion(const Customer& customer) {
    return customer.id == QStringView(newCustomerSuggestionId);
}
