/*
 * Holds the rules for a customer's texts: how names and addresses are composed, what a search
 * looks at, and how a customer becomes a table row and back. Display name, search text and address
 * lines are computed from the fields at each call, so they can't go stale after copyWith(). Texts
 * are trimmed when composed or stored, while the fields themselves keep what was typed.
 */
#include "features/customers/domain/customer.h"

#include "core/data/row_fields.h"

using namespace Qt::Literals::StringLiterals;

QString customerKindName(CustomerKind kind) {
    return kind == CustomerKind::person ? u"person"_s : u"organisation"_s;
}

// The comparison is case-sensitive: "Person" gives an organisation.
CustomerKind customerKindFromName(const std::optional<QString>& name) {
    return name && *name == "person"_L1 ? CustomerKind::person : CustomerKind::organisation;
}

// An unset patch field keeps the old value, while a set but empty text clears it: a patch with
// note "" empties the note, one without a note leaves it alone.
Customer Customer::copyWith(const Patch& p) const {
    Customer c = *this;
    if (p.kind) c.kind = *p.kind;
    if (p.customerNumber) c.customerNumber = *p.customerNumber;
    if (p.contactPerson) c.contactPerson = *p.contactPerson;
    if (p.salutation) c.salutation = *p.salutation;
    if (p.firstName) c.firstName = *p.firstName;
    if (p.lastName) c.lastName = *p.lastName;
    if (p.firmName) c.firmName = *p.firmName;
    if (p.email) c.email = *p.email;
    if (p.phone) c.phone = *p.phone;
    if (p.street) c.street = *p.street;
    if (p.postalCode) c.postalCode = *p.postalCode;
    if (p.city) c.city = *p.city;
    if (p.country) c.country = *p.country;
    if (p.vatId) c.vatId = *p.vatId;
    if (p.note) c.note = *p.note;
    return c;
}

// The inner trims prevent double blanks between the names; the outer one removes the joining blank
// when either name is empty. Both empty gives "".
QString Customer::personName() const { return (firstName.trimmed() + u' ' + lastName.trimmed()).trimmed(); }

// A person is shown by their own name even when a firm name is filled in. The result is empty when
// no usable name exists.
QString Customer::displayName() const {
    const QString company = firmName.trimmed();
    if (kind != CustomerKind::person && !company.isEmpty()) return company;
    return personName();
}

// Postal code and city share one line: "1070" and "Wien" give "1070 Wien", and a city alone gives
// just "Wien" because the joining blank is trimmed away.
QStringList Customer::addressLines() const {
    QStringList lines;
    for (const QString& line :
         {street.trimmed(), (postalCode + u' ' + city).trimmed(), country.trimmed()})
        if (!line.isEmpty()) lines.append(line);
    return lines;
}

// The person name is listed beside the display name so that an organisation shown by its firm name
// is also found by the person's name. Since the fields are joined by blanks, a query may run
// across two neighbours: "wien atu" matches the city Wien followed by a VAT id starting with ATU.
QString Customer::searchText() const {
    return QStringList{displayName(), personName(), email, city, vatId, customerNumber}.join(u' ').toLower();
}

bool Customer::matches(const QString& query) const {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return true;
    return searchText().contains(q);
}

// The firm name is stored in the column `company_name`; toRow() must use the same column names, or
// a saved value would not be read back.
Customer Customer::fromRow(const QJsonObject& row) {
    return Customer{
        .id = rows::requireString(row, "id"_L1),
        .kind = customerKindFromName(rows::optNullableString(row, "kind"_L1)),
        .customerNumber = rows::optString(row, "customer_number"_L1),
        .contactPerson = rows::optString(row, "contact_person"_L1),
        .salutation = rows::optString(row, "salutation"_L1),
        .firstName = rows::optString(row, "first_name"_L1),
        .lastName = rows::optString(row, "last_name"_L1),
        .firmName = rows::optString(row, "company_name"_L1),
        .email = rows::optString(row, "email"_L1),
        .phone = rows::optString(row, "phone"_L1),
        .street = rows::optString(row, "street"_L1),
        .postalCode = rows::optString(row, "postal_code"_L1),
        .city = rows::optString(row, "city"_L1),
        .country = rows::optString(row, "country"_L1),
        .vatId = rows::optString(row, "vat_id"_L1),
        .note = rows::optString(row, "note"_L1),
    };
}

// Empty texts are written as "" and not left out, so that a cleared field also replaces the stored
// value. The id goes out untrimmed because it is the key that rows are matched by.
QJsonObject Customer::toRow() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"kind"_s, customerKindName(kind)},
        {u"customer_number"_s, customerNumber.trimmed()},
        {u"contact_person"_s, contactPerson.trimmed()},
        {u"salutation"_s, salutation.trimmed()},
        {u"first_name"_s, firstName.trimmed()},
        {u"last_name"_s, lastName.trimmed()},
        {u"company_name"_s, firmName.trimmed()},
        {u"email"_s, email.trimmed()},
        {u"phone"_s, phone.trimmed()},
        {u"street"_s, street.trimmed()},
        {u"postal_code"_s, postalCode.trimmed()},
        {u"city"_s, city.trimmed()},
        {u"country"_s, country.trimmed()},
        {u"vat_id"_s, vatId.trimmed()},
        {u"note"_s, note.trimmed()},
    };
}
