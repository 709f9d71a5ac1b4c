/*
 * Pins how platform_json turns loosely typed JSON into platform structs, and how firm and person
 * search matches a query. Input is built in memory, so no service or event loop takes part.
 * Unusable counts and amounts fall back to zero, a firm or person row without a text id throws
 * RowFormatError, and a detail answer that is no object gives an empty optional. The table-driven
 * tests stream the row's label or query into the failure message, and EXPECT lets the remaining
 * rows run after a failure.
 */
#include "features/platform/data/platform_json.h"
#include "core/data/row_fields.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace platform_models_test {
namespace {

// Numbers lose their fraction, while text has to be a whole decimal integer: 7.9 gives 7 but "7.9"
// gives 0.
TEST(PlatformJson, CountsReadNumbersAndDecimalTextOnly) {
    struct Case {
        const char* name;
        QJsonValue value;
        qint64 expected;
    };
    // The two long texts sit on either side of the qint64 limit, which is 2^63 - 1; one more no
    // longer fits and gives 0. The double 1e19 is also above that limit, and C++ leaves such a
    // conversion undefined, so the range has to be settled before any cast. The true row shows
    // that a boolean isn't counted as 1.
    const Case cases[] = {
        {"number", 7, 7},
        {"fraction cut towards zero", 7.9, 7},
        {"negative fraction cut towards zero", -7.9, -7},
        {"decimal text", "7", 7},
        {"signed text", "-12", -12},
        {"text with a fraction", "7.9", 0},
        {"text with spaces", " 7", 0},
        {"hex text", "0x1F", 0},
        {"empty text", "", 0},
        {"text beyond 64 bits", "9223372036854775808", 0},
        {"largest 64-bit text", "9223372036854775807", std::numeric_limits<qint64>::max()},
        {"number beyond 64 bits", 1e19, 0},
        {"true", true, 0},
        {"null", QJsonValue::Null, 0},
        {"missing", QJsonValue::Undefined, 0},
        {"array", QJsonArray{7}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(platform_json::count(c.value), c.expected) << c.name;
}

TEST(PlatformJson, MoneyReadsNumbersAndDecimalTextAndNothingNonFinite) {
    struct Case {
        const char* name;
        QJsonValue value;
        double expected;
    };
    // Qt's text to double conversion can accept "inf" and "nan" as successful, so a parse flag
    // alone wouldn't keep them out of a sum.
    const Case cases[] = {
        {"number", 6348.5, 6348.5},
        {"text with a point", "6348.25", 6348.25},
        {"text spelling no number", "viel", 0},
        {"infinite text", "inf", 0},
        {"not-a-number text", "nan", 0},
        {"overflowing text", "1e999", 0},
        {"boolean", true, 0},
        {"null", QJsonValue::Null, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(platform_json::money(c.value), c.expected) << c.name;
}

TEST(PlatformJson, FirmRowsReadTheirDefaultsAndFailWithoutATextId) {
    // The id alone is enough for a firm. Both an absent key and an explicit null have to end in
    // the default.
    const PlatformCompany bare = platform_json::company(QJsonObject{{"id", "f1"}, {"is_active", QJsonValue::Null}});
    EXPECT_TRUE(bare.isActive) << "null is active";
    EXPECT_EQ(bare.name, u"");
    EXPECT_FALSE(bare.createdAt.has_value());
    EXPECT_EQ(bare.people, 0);

    // Mixes the tolerated forms in one row: text "3" becomes 3, 1.5 is cut to 1, a null count
    // doesn't throw, and the unknown key "extra" is ignored.
    const PlatformCompany full = platform_json::company(QJsonObject{
        {"id", "f2"}, {"name", "Bau Quarnet"}, {"is_active", false}, {"created_at", "not a time"},
        {"industry", "Bau"}, {"city", "Graz"}, {"owner_name", "Telo Quarnet"}, {"owner_email", "t@q.demo"},
        {"people", "3"}, {"sites", 1.5}, {"entries", 4}, {"invoices", QJsonValue::Null}, {"extra", 1}});
    EXPECT_EQ(full.name, u"Bau Quarnet");
    EXPECT_FALSE(full.isActive);
    EXPECT_FALSE(full.createdAt.has_value()) << "an unreadable time is none";
    EXPECT_EQ(full.ownerFullName, u"Telo Quarnet");
    EXPECT_EQ(full.ownerEmailAddress, u"t@q.demo");
    EXPECT_EQ(full.people, 3);
    EXPECT_EQ(full.sites, 1);

    // Covers both ways to a default: role is null and status is absent.
    const PlatformPerson person = platform_json::person(QJsonObject{{"id", "p1"}, {"role", QJsonValue::Null}});
    EXPECT_EQ(person.role, u"worker");
    EXPECT_EQ(person.status, u"active");
    EXPECT_EQ(platform_json::person(QJsonObject{{"id", "p2"}, {"role", "chef"}}).role, u"chef") << "stored as it is";

    // An id isn't converted the way counts are, so the number 5 fails like a missing id. The last
    // two values are no objects at all.
    for (const QJsonValue& bad : {QJsonValue(QJsonObject{{"name", "x"}}), QJsonValue(QJsonObject{{"id", 5}}),
                                  QJsonValue("f1"), QJsonValue(QJsonValue::Null)}) {
        EXPECT_THROW(platform_json::company(bad), rows::RowFormatError);
        EXPECT_THROW(platform_json::person(bad), rows::RowFormatError);
    }
}

TEST(PlatformJson, AFirmListTimeTurnsLocalWhileTheDetailKeepsUtc) {
    const QString stamp = QStringLiteral("2026-06-01T23:30:00Z");
    // Half an hour before midnight UTC, so a zone at UTC+2 already shows 01:30 on 2 June. A mix-up
    // of local and UTC dates becomes visible there.
    const QDateTime instant(QDate(2026, 6, 1), QTime(23, 30), QTimeZone::utc());
    const PlatformCompany listed = platform_json::company(QJsonObject{{"id", "f"}, {"created_at", stamp}});
    ASSERT_TRUE(listed.createdAt.has_value());
    // QDateTime equality compares instants, not zones, so this line alone would also pass for a
    // UTC value. The timeSpec check below is what pins the conversion.
    EXPECT_EQ(*listed.createdAt, instant);
    EXPECT_EQ(listed.createdAt->timeSpec(), Qt::LocalTime);

    // The object carries no id, so the second argument supplies it.
    const auto detail = platform_json::companyDetail(QJsonObject{{"created_at", stamp}}, QStringLiteral("f"));
    ASSERT_TRUE(detail.has_value());
    ASSERT_TRUE(detail->createdAt.has_value());
    EXPECT_EQ(*detail->createdAt, instant);
    EXPECT_EQ(detail->createdAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(detail->createdAt->date(), QDate(2026, 6, 1)) << "the UTC day, whatever the local zone";
}

TEST(PlatformJson, DetailOverviewAndBroadcastAnswers) {
    // The text "no" for is_active isn't the boolean false, so the firm stays active. The empty
    // crew object still yields an entry with defaults, since crew rows need no id, unlike firm and
    // person rows.
    const auto detail = platform_json::companyDetail(
        QJsonObject{{"name", "Tarvik Malerei"}, {"is_active", "no"}, {"minutes", "5400"},
                    {"crew", QJsonArray{QJsonObject{{"name", "Anna"}, {"minutes", 480.5}}, QJsonObject{}}},
                    {"site_list", QJsonArray{QJsonObject{{"name", "Süd"}, {"year", 2026}, {"month", "3"}}}}},
        QStringLiteral("company-1"));
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->id, u"company-1") << "the id asked for";
    EXPECT_TRUE(detail->isActive) << "only false makes it inactive";
    EXPECT_EQ(detail->minutes, 5400);
    // Stops the test on a wrong size, because the indexing below would otherwise run past the
    // list.
    ASSERT_EQ(detail->crew.size(), 2);
    EXPECT_EQ(detail->crew[0].minutes, 480);
    EXPECT_EQ(detail->crew[1].role, u"worker");
    ASSERT_EQ(detail->siteList.size(), 1);
    EXPECT_EQ(detail->siteList[0].month, 3);
    // An id inside the answer wins over the one asked for, here "x" over "y".
    const auto lean = platform_json::companyDetail(QJsonObject{{"id", "x"}}, QStringLiteral("y"));
    ASSERT_TRUE(lean.has_value());
    EXPECT_EQ(lean->id, u"x");
    EXPECT_TRUE(lean->crew.isEmpty());
    EXPECT_TRUE(lean->siteList.isEmpty());
    EXPECT_FALSE(platform_json::companyDetail(QJsonArray{}, QStringLiteral("y")).has_value());
    EXPECT_FALSE(platform_json::companyDetail(QJsonValue::Null, QStringLiteral("y")).has_value());

    // An answer that is no object reads as a default overview instead of throwing.
    EXPECT_EQ(platform_json::overview(QJsonValue(3)), PlatformOverview{});
    const PlatformOverview o = platform_json::overview(QJsonObject{
        {"companies", 3}, {"active_companies", "2"}, {"pending_people", 1}, {"invoiced", "6348.5"}});
    EXPECT_EQ(o.companies, 3);
    EXPECT_EQ(o.activeCompanies, 2);
    EXPECT_EQ(o.people, 0);
    EXPECT_DOUBLE_EQ(o.invoiced, 6348.5);

    // A broadcast answer that is no object becomes an error code in the result, so the caller gets
    // a value to show and not an exception.
    EXPECT_EQ(platform_json::broadcastResult(QJsonArray{1}), (BroadcastResult{.error = QStringLiteral("no_answer")}));
    EXPECT_EQ(platform_json::broadcastResult(QJsonValue("ok")), (BroadcastResult{.error = QStringLiteral("no_answer")}));
    // A null error means no error; the designated initialisers leave that field empty in the
    // expected result.
    EXPECT_EQ(platform_json::broadcastResult(QJsonObject{{"sent", 3}, {"recipients", "3"}, {"error", QJsonValue::Null}}),
              (BroadcastResult{.sent = 3, .recipients = 3}));
    EXPECT_EQ(platform_json::broadcastResult(QJsonObject{{"error", "push_not_configured"}}).error,
              std::optional<QString>(QStringLiteral("push_not_configured")));
    // An error that is neither text nor null breaks the format and throws, even though the answer
    // is an object.
    EXPECT_THROW(platform_json::broadcastResult(QJsonObject{{"error", 5}}), rows::RowFormatError);
}

// Matching runs over one joined text per record, so the order of the fields and the space between
// them are part of the behaviour.
TEST(PlatformSearch, TrimmedLowerCaseSubstringOfTheJoinedFields) {
    const PlatformCompany firm{.id = "f", .name = "Tarvik Malerei", .industry = "Malerei", .city = "Wien",
                               .ownerFullName = "Admin Tarvik", .ownerEmailAddress = "admin@veltrano.demo"};
    const PlatformPerson person{.id = "p", .fullName = "Orvena Kelmadi", .email = "orvena@bau.demo",
                                .role = "worker", .status = "pending", .firmName = "Bau Quarnet"};
    struct Case {
        const char* query;
        bool firm;
        bool person;
    };
    // A query of spaces trims to nothing and matches everything, like an empty one. "  WIEN "
    // becomes "wien", which is found in the firm's city and nowhere in the person's fields.
    const Case cases[] = {
        {"", true, true},
        {"   ", true, true},
        {"  WIEN ", true, false},
        {"malerei admin@", true, false},  // across the end of the name and the start of the e-mail
        {"pending", false, true},         // the stored status text
        {"quarnet worker", false, true},  // firm name then role
        {"Wartend", false, false},        // labels are not searched
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firm.matches(QString::fromUtf8(c.query)), c.firm) << c.query;
        EXPECT_EQ(person.matches(QString::fromUtf8(c.query)), c.person) << c.query;
    }
}

}  // namespace
}  // namespace platform_models_test
