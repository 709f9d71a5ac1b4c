#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Whether a customer is a private person or an organisation. Stored by the
// value's name.
enum class CustomerKind { person, organisation };

QString customerKindName(CustomerKind kind);
// Exactly "person" is a person; any other text, or none, an organisation.
CustomerKind customerKindFromName(const std::optional<QString>& name);

// A person or organisation that receives the firm's quotes and invoices.
// Every text is "" when never filled. Customers have no equality of their
// own: two are the same customer when their ids are equal.
struct Customer {
    QString id;
    CustomerKind kind = CustomerKind::organisation;
    QString customerNumber;
    QString contactPerson;
    QString salutation;
    QString firstName;
    QString lastName;
    QString firmName;
    QString email;
    QString phone;
    QString street;
    QString postalCode;
    QString city;
    QString country;
    QString vatId;
    QString note;

    bool operator==(const Customer&) const = default;

    struct Patch {
        std::optional<CustomerKind> kind;
        std::optional<QString> customerNumber;
        std::optional<QString> contactPerson;
        std::optional<QString> salutation;
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> firmName;
        std::optional<QString> email;
        std::optional<QString> phone;
        std::optional<QString> street;
        std::optional<QString> postalCode;
        std::optional<QString> city;
        std::optional<QString> country;
        std::optional<QString> vatId;
        std::optional<QString> note;
    };
    // The id is never changed by a copy.
    Customer copyWith(const Patch& patch) const;

    // First and last name, each trimmed, joined by a blank, trimmed again.
    QString personName() const;
    // The trimmed company name of an organisation that has one, else personName().
    QString displayName() const;
    // Street; postal code and city; country; each trimmed, empty lines left out.
    QStringList addressLines() const;
    // The search test of lists and pickers: the trimmed, lower-cased query
    // found anywhere in display name, person name, e-mail, city, VAT id and
    // customer number joined by blanks. A blank query matches everyone.
    bool matches(const QString& query) const;
    // The lower-cased text that matches() searches.
    QString searchText() const;

    // Reads a `customers` row; `display_name` is the service's and not read.
    // Throws rows::RowFormatError without an id.
    static Customer fromRow(const QJsonObject& row);
    // The stored row, every text trimmed.
    QJsonObject toRow() const;
};
