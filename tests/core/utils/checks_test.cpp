/*
 * Checks the numbering of documents and the validation of form fields with tables of input and
 * expected result. The numbering cases fix which existing numbers count and how the next one is
 * written. The validator cases fix first the message text in each language, then the rules, where
 * an empty optional stands for accepted input.
 */
#include "core/l10n/app_l10n.h"
#include "core/utils/document_number.h"
#include "core/utils/validators.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// Readable failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The next number is the highest sequence found for the year plus one, padded to three digits. In
// the third case "X2025-41 " gives 41 once trimmed and beats 9, so 042 follows under the requested
// prefix. Padding is a minimum: 999 is followed by 1000. The largest 64-bit value has no successor
// and counts as 0, while the one just below it can still be counted on from.
TEST(DocumentNumber, NextFreeNumberOfTheYear) {
    const struct {
        QStringList existing;
        QString prefix;
        int year;
        QString next;
    } cases[] = {
        {{}, u"RE-"_s, 2025, u"RE-2025-001"_s},
        {{u"RE-2025-007"_s, u"RE-2024-019"_s}, u"RE-"_s, 2025, u"RE-2025-008"_s},
        {{u"X2025-41 "_s, u"RE-2025-009"_s}, u"RE-"_s, 2025, u"RE-2025-042"_s},
        {{u"RE-2025-999"_s}, u"RE-"_s, 2025, u"RE-2025-1000"_s},
        {{u"Rechnung 12"_s}, u"AN-"_s, 2025, u"AN-2025-001"_s},
        // Any prefix of that year counts; other years do not.
        {{u"AN-2025-012"_s, u"RE-2026-500"_s}, u"RE-"_s, 2025, u"RE-2025-013"_s},
        // The sequence must follow "<year>-" and end the text.
        {{u"RE-2025/050"_s, u"RE-2025-050x"_s, u"RE 2025 050"_s}, u"RE-"_s, 2025, u"RE-2025-001"_s},
        {{u"  RE-2025-010\t\n"_s}, u"INV/"_s, 2025, u"INV/2025-011"_s},
        // Too large to count on from: counts as 0.
        {{u"RE-2025-99999999999999999999"_s, u"RE-2025-003"_s}, u"RE-"_s, 2025, u"RE-2025-004"_s},
        {{u"RE-2025-9223372036854775807"_s}, u"RE-"_s, 2025, u"RE-2025-001"_s},
        {{u"RE-2025-9223372036854775806"_s}, u"RE-"_s, 2025, u"RE-2025-9223372036854775807"_s},
        // Only ASCII digits are digits.
        {{u"RE-٢٠٢٥-٠٠٥"_s, u"RE-2025-٥"_s}, u"RE-"_s, 2025, u"RE-2025-001"_s},
        {{u"RE-2025-0000"_s}, u""_s, 2025, u"2025-001"_s},
    };
    for (const auto& c : cases) EXPECT_EQ(nextDocumentNumber(c.existing, c.prefix, c.year), c.next) << c.next.toStdString();
}

TEST(Validators, MessagesInTheThreeLanguages) {
    const struct {
        AppL10n l10n;
        QString required, email, password;
    } cases[] = {
        {AppL10nDe(), u"Pflichtfeld"_s, u"Gültige E-Mail eingeben"_s, u"Mindestens 6 Zeichen"_s},
        {AppL10nEn(), u"Required"_s, u"Enter a valid email"_s, u"At least 6 characters"_s},
        {AppL10nSq(), u"E detyrueshme"_s, u"Shkruani një email të vlefshëm"_s, u"Të paktën 6 karaktere"_s},
    };
    for (const auto& c : cases) {
        const Validators v(c.l10n);
        EXPECT_EQ(v.required(std::nullopt), c.required);
        // The domain needs a dot, so "a@b" is refused as an address.
        EXPECT_EQ(v.email(u"a@b"_s), c.email);
        // Blank text is reported as missing and not as a bad address: the required rule is tested
        // first.
        EXPECT_EQ(v.email(u"  "_s), c.required);
        EXPECT_EQ(v.password(u"12345"_s), c.password);
        EXPECT_EQ(v.password(std::nullopt), c.required);
    }
}

TEST(Validators, Rules) {
    const Validators v{AppL10nEn()};
    // Left empty: no message means that the text is accepted.
    const std::optional<QString> ok;
    const QString required = u"Required"_s, invalid = u"Enter a valid email"_s, tooShort = u"At least 6 characters"_s;

    const struct {
        std::optional<QString> text;
        std::optional<QString> required, email, password;
    } cases[] = {
        {std::nullopt, required, required, required},
        {u""_s, required, required, required},
        {u"      "_s, required, required, ok},
        {u"\t\n"_s, required, required, tooShort},
        {u"abcde"_s, ok, invalid, tooShort},
        {u"abcdef"_s, ok, invalid, ok},
        {u" anna@firma.de "_s, ok, ok, ok},
        {u"anna@firma"_s, ok, invalid, ok},
        {u"an na@firma.de"_s, ok, invalid, ok},
        {u"anna@fir\u00A0ma.de"_s, ok, invalid, ok},
        {u"anna@@firma.de"_s, ok, invalid, ok},
        {u"anna@b@firma.de"_s, ok, invalid, ok},
        {u"@firma.de"_s, ok, invalid, ok},
        {u"anna@.de"_s, ok, invalid, ok},
        {u"a@b.c"_s, ok, ok, tooShort},
        {u"anna@firma."_s, ok, invalid, ok},
        {u"ännä@fïrma.de"_s, ok, ok, ok},
    };
    for (const auto& c : cases) {
        const std::string label = c.text ? ("\"" + c.text->toStdString() + "\"") : "none";
        EXPECT_EQ(v.required(c.text), c.required) << label;
        EXPECT_EQ(v.email(c.text), c.email) << label;
        EXPECT_EQ(v.password(c.text), c.password) << label;
        // The callable forms handed to form fields must give the same answers as the direct calls.
        EXPECT_EQ(v.requiredCheck()(c.text), c.required) << label;
        EXPECT_EQ(v.emailCheck()(c.text), c.email) << label;
        EXPECT_EQ(v.passwordCheck()(c.text), c.password) << label;
    }
}
