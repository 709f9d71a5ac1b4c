/*
 * Checks both directions of the appointment's row mapping. fromRow takes the site and customer
 * names from nested objects, while toRow writes the plain columns without them, so names do not
 * survive a round trip.
 */
#include "features/calendar/domain/appointment.h"

#include "core/data/row_fields.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// Malformed JSON gives an empty object without an error, so a typo in a test row shows up as
// missing fields.
QJsonObject parse(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }
}  // namespace

TEST(AppointmentTest, ReadsRowsWithTheirJoinedNames) {
    const Appointment a = Appointment::fromRow(parse(R"({"id":"a1","day":"2026-02-03","time_of_day":"08:00",
        "title":"Liefern","note":null,"site_id":"s1","customer_id":"c1",
        "sites":{"name":"Hauptstraße 4"},"customers":{"display_name":"Venmoor"}})"));
    EXPECT_EQ(a.day, QDate(2026, 2, 3));
    EXPECT_EQ(a.timeOfDay, u"08:00"_s);
    EXPECT_EQ(a.note, QString());
    EXPECT_EQ(a.siteId, u"s1"_s);
    EXPECT_EQ(a.siteName, u"Hauptstraße 4"_s);
    EXPECT_EQ(a.customerName, u"Venmoor"_s);

    // Null texts and null joins become empty strings, but a null site_id stays nullopt.
    const Appointment removedSite = Appointment::fromRow(parse(R"({"id":"a2","day":"2026-02-03","time_of_day":null,
        "title":null,"site_id":null,"customer_id":null,"sites":null,"customers":{"display_name":null}})"));
    EXPECT_EQ(removedSite.timeOfDay, QString());
    EXPECT_EQ(removedSite.title, QString());
    EXPECT_EQ(removedSite.siteId, std::nullopt);
    EXPECT_EQ(removedSite.siteName, QString());
    EXPECT_EQ(removedSite.customerName, QString());

    // In order: no id's partner day or id missing, a day that does not exist (30 February), and a
    // date not in ISO form.
    const QByteArray bad[] = {R"({"day":"2026-02-03"})", R"({"id":"a"})", R"({"id":"a","day":"2026-02-30"})",
                              R"({"id":"a","day":"3.2.2026"})"};
    for (const auto& json : bad) EXPECT_THROW(Appointment::fromRow(parse(json)), rows::RowFormatError) << json.constData();
}

TEST(AppointmentTest, WritesTrimmedTextsWithoutJoinedNames) {
    // The empty note is written as "", whereas the unset site id becomes null.
    const Appointment a{.id = u"a1"_s, .day = QDate(2026, 2, 3), .timeOfDay = u" 08:00 "_s, .title = u"  Liefern "_s,
                        .note = u""_s, .siteName = u"ignored"_s, .customerId = u"c1"_s, .customerName = u"ignored"_s};
    EXPECT_EQ(a.toRow(), parse(R"({"id":"a1","day":"2026-02-03","time_of_day":"08:00","title":"Liefern","note":"",
        "site_id":null,"customer_id":"c1"})"));
}
