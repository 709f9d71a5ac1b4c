/*
 * Checks the rules of the company record: how address lines and the copy address are put together,
 * how copies treat the logo, and which defaults a database row gets. The tests work on plain
 * values, without a store or an event loop. The logo exists both as image bytes and as a stored
 * path, and clearing it has to drop the two together.
 */
#include "features/company/domain/company.h"

#include <gtest/gtest.h>

// Parts are trimmed before they are judged, so a street of two spaces gives no line. Postal code
// and city share a line, and either can stand alone without a stray space: "1234" or "Bern".
TEST(CompanyTest, AddressLinesLeaveOutEmptyParts) {
    struct Case {
        Company company;
        QStringList lines;
    };
    const Case cases[] = {
        {Company{.street = " Lindenweg 12 ", .postalCode = "8400", .city = "Winterthur", .country = " CH "},
         {"Lindenweg 12", "8400 Winterthur", "CH"}},
        {Company{.postalCode = "1234"}, {"1234"}},
        {Company{.city = "Bern"}, {"Bern"}},
        {Company{.street = "  "}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.company.addressLines(), c.lines);
}

TEST(CompanyTest, CopyAddressIsTheFirstTrimmedAddressWithAnAt) {
    struct Case {
        QString copy, notification, email, expected;
    };
    const Case cases[] = {
        {"", "office", "  firm@x.ch ", "firm@x.ch"},
        {" copy@x.ch", "note@x.ch", "firm@x.ch", "copy@x.ch"},
        {"no-at", " note@x.ch ", "firm@x.ch", "note@x.ch"},
        {"", "", "", ""},
        {"a", "b", "c", ""},
    };
    for (const auto& c : cases) {
        // Designated initialisers must follow the declaration order of Company, which differs from
        // the order in which the addresses are tried.
        const Company company{.email = c.email, .documentCopyEmail = c.copy, .notificationEmail = c.notification};
        EXPECT_EQ(company.copyAddress(), c.expected);
    }
}

TEST(CompanyTest, CopyWithAndTheLogo) {
    Company c{.name = "Firm", .logo = QByteArray("old"), .logoPath = QString("f/logo.jpg")};
    EXPECT_TRUE(c.hasLogo());
    // Fields that are not named, here the logo and its path, are carried over unchanged.
    const Company renamed = c.copyWith({.name = "New", .setupDone = true});
    EXPECT_EQ(renamed.name, "New");
    EXPECT_TRUE(renamed.setupDone);
    EXPECT_EQ(renamed.logo, QByteArray("old"));
    EXPECT_EQ(renamed.logoPath, "f/logo.jpg");

    // New bytes leave the old path in place, so the two may differ after a copy.
    const Company newLogo = c.copyWith({.logo = QByteArray("new")});
    EXPECT_EQ(newLogo.logo, QByteArray("new"));
    EXPECT_EQ(newLogo.logoPath, "f/logo.jpg") << "the path is never set through copyWith";

    // clearLogo wins over a logo given in the same call, and it removes the path as well.
    const Company cleared = c.copyWith({.logo = QByteArray("new"), .clearLogo = true});
    EXPECT_FALSE(cleared.logo.has_value());
    EXPECT_FALSE(cleared.logoPath.has_value());
    EXPECT_FALSE(cleared.hasLogo());
    // Bytes that are present but empty do not count as a logo.
    EXPECT_FALSE(Company{.logo = QByteArray()}.hasLogo());
}

// Null columns fall back to defaults: texts to empty, most flags to false. Sending a document copy
// and notifications are the exceptions and default to true. The row has no id either, and that is
// accepted.
TEST(CompanyTest, ReadsARowWithItsDefaults) {
    const Company blank = Company::fromRow({{"name", "Firm"},
                                            {"street", QJsonValue::Null},
                                            {"is_small_business", QJsonValue::Null},
                                            {"setup_done", QJsonValue::Null},
                                            {"send_document_copy", QJsonValue::Null},
                                            {"notifications_enabled", QJsonValue::Null},
                                            {"logo_path", QJsonValue::Null}});
    EXPECT_EQ(blank.name, "Firm");
    EXPECT_EQ(blank.street, "");
    EXPECT_FALSE(blank.isSmallBusiness);
    EXPECT_FALSE(blank.setupDone);
    EXPECT_TRUE(blank.sendDocumentCopy);
    EXPECT_TRUE(blank.notificationsEnabled);
    EXPECT_FALSE(blank.logoPath.has_value());

    // The two flags that default to true are false here, which proves that a stored false is kept
    // and not mistaken for a missing value.
    const Company full = Company::fromRow({{"id", "c1"},
                                           {"name", "Firm"},
                                           {"postal_code", "8400"},
                                           {"vat_id", "CHE-1"},
                                           {"tax_number", "T"},
                                           {"bank_name", "B"},
                                           {"invoice_footer", "F"},
                                           {"invoice_prefix", "R-"},
                                           {"is_small_business", true},
                                           {"setup_done", true},
                                           {"send_document_copy", false},
                                           {"document_copy_email", "d@x"},
                                           {"industry", "paint"},
                                           {"team_size", "2-5"},
                                           {"accent_color", "#112233"},
                                           {"logo_path", "c1/logo.jpg"},
                                           {"notification_email", "n@x"},
                                           {"notifications_enabled", false}});
    EXPECT_EQ(full.postalCode, "8400");
    EXPECT_EQ(full.vatId, "CHE-1");
    EXPECT_EQ(full.invoicePrefix, "R-");
    EXPECT_TRUE(full.isSmallBusiness);
    EXPECT_TRUE(full.setupDone);
    EXPECT_FALSE(full.sendDocumentCopy);
    EXPECT_EQ(full.teamSize, "2-5");
    EXPECT_EQ(full.accentColor, "#112233");
    EXPECT_EQ(full.logoPath, "c1/logo.jpg");
    // A row brings the logo's path but no image bytes.
    EXPECT_FALSE(full.logo.has_value());
    EXPECT_FALSE(full.notificationsEnabled);
    // A row without a name is refused, unlike one with other columns missing.
    EXPECT_THROW(Company::fromRow({{"city", "x"}}), std::invalid_argument);

    // A freshly built company has the same flag defaults as a row of nulls.
    const Company defaults;
    EXPECT_TRUE(defaults.sendDocumentCopy);
    EXPECT_TRUE(defaults.notificationsEnabled);
    EXPECT_FALSE(defaults.setupDone);
}
