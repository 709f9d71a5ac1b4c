/*
 * Checks the customer value type without a database or a user interface: reading and writing JSON
 * rows, the derived names, the address lines, the text search and copying. Most tests run a table
 * of cases through one method and pass the case name or the query to the assertion, so a failure
 * tells which entry broke. Rows go in through fromRow and out through toRow. Trimming belongs to
 * the derived texts and to writing, while reading fills missing texts with empty ones.
 */
#include "features/customers/domain/customer.h"

#include "core/data/row_fields.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The comparison is case-sensitive and has a default: "Person", an empty text, null and an absent
// key end up as organisation.
TEST(CustomerTest, StoredKindReadsPersonOnlyForTheExactName) {
    struct Case {
        QJsonValue stored;
        CustomerKind expected;
    };
    const Case cases[] = {
        {u"person"_s, CustomerKind::person},          {u"Person"_s, CustomerKind::organisation},
        {u""_s, CustomerKind::organisation},           {QJsonValue::Null, CustomerKind::organisation},
        {QJsonValue::Undefined, CustomerKind::organisation}, {u"organisation"_s, CustomerKind::organisation},
    };
    for (const auto& tc : cases) {
        QJsonObject row{{u"id"_s, u"c1"_s}};
        // An Undefined case stands for a row without the key, so nothing is inserted and only the
        // id remains.
        if (!tc.stored.isUndefined()) row.insert(u"kind"_s, tc.stored);
        EXPECT_EQ(Customer::fromRow(row).kind, tc.expected) << tc.stored.toString().toStdString();
    }
}

TEST(CustomerTest, NamesFollowTheKind) {
    struct Case {
        const char* name;
        Customer customer;
        QString personName;
        QString displayName;
    };
    // personName joins the trimmed first and last name, and displayName prefers the company for an
    // organisation only. A company of three blanks counts as missing, so the contact name steps
    // in. With one name there is no stray space: " Berg" gives "Berg".
    const Case cases[] = {
        {"organisation shows its trimmed company",
         {.kind = CustomerKind::organisation, .firstName = u"Ilvie"_s, .lastName = u"Venmoor"_s,
          .firmName = u"  Venmoor GmbH "_s},
         u"Ilvie Venmoor"_s, u"Venmoor GmbH"_s},
        {"organisation without company shows its contact",
         {.kind = CustomerKind::organisation, .firstName = u" Selvar"_s, .lastName = u"Quarnet "_s,
          .firmName = u"   "_s},
         u"Selvar Quarnet"_s, u"Selvar Quarnet"_s},
        {"a person never shows a company",
         {.kind = CustomerKind::person, .firstName = u"Ana"_s, .lastName = u"Berg"_s, .firmName = u"Berg AG"_s},
         u"Ana Berg"_s, u"Ana Berg"_s},
        {"only a last name", {.kind = CustomerKind::person, .lastName = u" Berg"_s}, u"Berg"_s, u"Berg"_s},
        {"no names", {.kind = CustomerKind::person}, u""_s, u""_s},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(tc.customer.personName(), tc.personName) << tc.name;
        EXPECT_EQ(tc.customer.displayName(), tc.displayName) << tc.name;
    }
}

TEST(CustomerTest, AddressLinesLeaveOutEmptyLines) {
    struct Case {
        const char* name;
        Customer customer;
        QStringList expected;
    };
    // Postal code and city share one line, and the space between them appears only when both are
    // there: "1070 " alone gives "1070". A street of blanks gives no line.
    const Case cases[] = {
        {"full", {.street = u" Birkenweg 7 "_s, .postalCode = u"70173"_s, .city = u"Stuttgart"_s,
                  .country = u"Deutschland"_s},
         {u"Birkenweg 7"_s, u"70173 Stuttgart"_s, u"Deutschland"_s}},
        {"city only", {.city = u"Wien"_s}, {u"Wien"_s}},
        {"postal code only", {.postalCode = u"1070 "_s}, {u"1070"_s}},
        {"nothing", {.street = u"  "_s}, {}},
    };
    for (const auto& tc : cases) EXPECT_EQ(tc.customer.addressLines(), tc.expected) << tc.name;
}

TEST(CustomerTest, MatchesSearchesTheJoinedFields) {
    const Customer c{.kind = CustomerKind::organisation, .customerNumber = u"K-17"_s, .firstName = u"Jörg"_s,
                     .lastName = u"Übel"_s, .firmName = u"Bau Übel"_s, .email = u"jo@uebel.example"_s,
                     .city = u"Graz"_s, .vatId = u"ATU12345678"_s};
    struct Case {
        QString query;
        bool expected;
    };
    // The trimmed query must occur as one piece in the joined text, whatever its capitals. "graz
    // atu" matches because the city is followed by the VAT id with one space between. "Jörg  Übel"
    // fails because its inner double space is kept. A blank query matches.
    const Case cases[] = {
        {u""_s, true},          {u"   "_s, true},      {u"BAU ÜBEL"_s, true},   {u"jörg"_s, true},
        {u" uebel.ex "_s, true}, {u"graz atu"_s, true}, {u"k-17"_s, true},      {u"Wien"_s, false},
        {u"Jörg  Übel"_s, false},
    };
    for (const auto& tc : cases) EXPECT_EQ(c.matches(tc.query), tc.expected) << tc.query.toStdString();
}

TEST(CustomerTest, RowsReadEmptyTextsAndWriteTrimmedOnes) {
    const Customer read = Customer::fromRow(QJsonObject{
        {u"id"_s, u"c1"_s}, {u"first_name"_s, QJsonValue::Null}, {u"company_name"_s, u"Firma"_s},
        {u"display_name"_s, u"ignored"_s}});
    EXPECT_EQ(read.firstName, u""_s);
    EXPECT_EQ(read.firmName, u"Firma"_s);
    EXPECT_EQ(read.note, u""_s);
    // The id is the one text without a fallback here: a row lacking it throws.
    EXPECT_THROW(Customer::fromRow(QJsonObject{{u"first_name"_s, u"x"_s}}), rows::RowFormatError);

    const Customer c{.id = u"c2"_s, .kind = CustomerKind::person, .firstName = u"  Ana "_s, .vatId = u" DE1 "_s};
    const QJsonObject row = c.toRow();
    // Unset fields are written too, so the row has its 16 keys although only four members were
    // given. The display name is not among them.
    EXPECT_EQ(row.size(), 16);
    EXPECT_EQ(row[u"kind"_s], u"person"_s);
    EXPECT_EQ(row[u"first_name"_s], u"Ana"_s);
    EXPECT_EQ(row[u"vat_id"_s], u"DE1"_s);
    EXPECT_FALSE(row.contains(u"display_name"_s));
}

TEST(CustomerTest, CopyWithKeepsTheId) {
    const Customer c{.id = u"c1"_s, .city = u"Wien"_s};
    // The argument has no id, so a copy can't change identity.
    const Customer copy = c.copyWith({.kind = CustomerKind::person, .city = u"Graz"_s});
    EXPECT_EQ(copy.id, u"c1"_s);
    EXPECT_EQ(copy.city, u"Graz"_s);
    EXPECT_EQ(copy.kind, CustomerKind::person);
}
