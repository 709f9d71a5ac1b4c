/*
 * Exercises the in-memory appointment store, the day and month queries over its list, and the
 * providers that join the two. Every save or removal makes the store publish the whole list again,
 * and the derived counts and day lists follow from that.
 */
#include "features/calendar/data/local_calendar_repository.h"
#include "features/calendar/data/providers.h"

#include "support/event_loop.h"
#include "support/stream_recorder.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using testing_support::StreamRecorder;

namespace {

// The title is a filler; these tests look at id, day and time.
Appointment at(QString id, QDate day, QString time) {
    return Appointment{.id = std::move(id), .day = day, .timeOfDay = std::move(time), .title = u"t"_s};
}

QStringList ids(const QList<Appointment>& list) {
    QStringList out;
    for (const auto& a : list) out << a.id;
    return out;
}

}  // namespace

TEST(LocalCalendarRepositoryTest, SeedSaveAndDelete) {
    // One minute before midnight, to show that the seeds take their day from the given date and do
    // not slip to the 4th.
    LocalCalendarRepository repo(QDateTime(QDate(2026, 2, 3), QTime(23, 59)));
    StreamRecorder<QList<Appointment>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    ASSERT_EQ(ids(all.last()), (QStringList{u"appointment-1"_s, u"appointment-2"_s}));
    EXPECT_EQ(all.last()[0].day, QDate(2026, 2, 3));
    EXPECT_EQ(all.last()[0].timeOfDay, u"08:00"_s);
    EXPECT_EQ(all.last()[0].title, u"Baustelle Prishtinë — Material liefern"_s);
    EXPECT_EQ(all.last()[1].timeOfDay, u"14:30"_s);
    EXPECT_EQ(all.last()[1].title, u"Kunde Venmoor — Besichtigung"_s);
    EXPECT_FALSE(all.last()[1].siteId.has_value());

    // The store keeps the blanks in the title, unlike Appointment::toRow, which trims.
    Appointment untrimmed = at(u"n"_s, QDate(2026, 2, 4), u""_s);
    untrimmed.title = u"  Abnahme "_s;
    EXPECT_EQ(QCoro::waitFor(repo.save(untrimmed)).title, u"  Abnahme "_s);
    // Saving a known id replaces that entry in its place: it stays first although its day is now
    // later than that of appointment-2.
    QCoro::waitFor(repo.save(at(u"appointment-1"_s, QDate(2026, 2, 5), u"09:00"_s)));
    // One value on listening and one for each of the two saves; the removal below adds the fourth.
    ASSERT_TRUE(all.waitFor(3));
    EXPECT_EQ(ids(all.last()), (QStringList{u"appointment-1"_s, u"appointment-2"_s, u"n"_s}));
    EXPECT_EQ(all.last()[0].day, QDate(2026, 2, 5));
    EXPECT_EQ(all.last()[2].title, u"  Abnahme "_s);
    QCoro::waitFor(repo.remove(u"appointment-2"_s));
    ASSERT_TRUE(all.waitFor(4));
    EXPECT_EQ(ids(all.last()), (QStringList{u"appointment-1"_s, u"n"_s}));
}

TEST(AppointmentQueriesTest, DayListIsInTimeOrderWithTimelessLast) {
    const QDate day(2026, 2, 3);
    // Times are compared as text, so "9:15" follows "14:30" because '9' is greater than '1'. The
    // empty time would come first in that order and has to be moved to the end.
    const QList<Appointment> list = {at(u"1430"_s, day, u"14:30"_s), at(u"none"_s, day, u""_s),
                                     at(u"0800"_s, day, u"08:00"_s), at(u"other"_s, day.addDays(1), u"07:00"_s),
                                     at(u"9"_s, day, u"9:15"_s), at(u"1000"_s, day, u"10:00"_s)};
    EXPECT_EQ(ids(appointmentsOn(list, day)),
              (QStringList{u"0800"_s, u"1000"_s, u"1430"_s, u"9"_s, u"none"_s}))
        << "a one-digit hour sorts after two-digit times from 10:00 on";
    EXPECT_TRUE(appointmentsOn(list, QDate(2026, 2, 9)).isEmpty());
}

TEST(AppointmentQueriesTest, CountsPerDayOfOneMonth) {
    const QList<Appointment> list = {at(u"a"_s, QDate(2026, 2, 3), u""_s), at(u"b"_s, QDate(2026, 2, 3), u"08:00"_s),
                                     at(u"c"_s, QDate(2026, 3, 3), u""_s), at(u"d"_s, QDate(2026, 1, 31), u""_s),
                                     at(u"e"_s, QDate(2025, 2, 3), u""_s)};
    // Two entries on 3 February 2026 give {3: 2}. The entry of 3 February 2025 shows that the year
    // is compared as well as the month.
    EXPECT_EQ(appointmentCounts(list, 2026, 2), (QMap<int, int>{{3, 2}}));
    EXPECT_EQ(appointmentCounts(list, 2026, 1), (QMap<int, int>{{31, 1}}));
    EXPECT_TRUE(appointmentCounts(list, 2026, 4).isEmpty());
}

TEST(AppointmentProvidersTest, DerivedValuesFollowTheStore) {
    state::ProviderContainer c;
    QList<QMap<int, int>> counts;
    // The final true delivers the current value at once, which is why counts may be read right
    // after listening.
    auto sub = c.listen(
        appointmentCountsProvider({QDate::currentDate().year(), QDate::currentDate().month()}),
        [&](const QMap<int, int>& v) { counts << v; }, true);
    ASSERT_FALSE(counts.isEmpty());
    EXPECT_TRUE(counts.first().isEmpty()) << "loading counts as empty";
    ASSERT_TRUE(testing_support::waitUntil([&] { return !counts.last().isEmpty(); }));
    // Both seeds fall on the current day.
    EXPECT_EQ(counts.last().value(QDate::currentDate().day()), 2);

    QCoro::waitFor(c.read(calendarRepositoryProvider)->save(at(u"x"_s, QDate::currentDate(), u"07:00"_s)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return counts.last().value(QDate::currentDate().day()) == 3; }));
    // Saved last but listed first, as 07:00 comes before the seeded 08:00.
    EXPECT_EQ(ids(c.read(appointmentsOnProvider(QDate::currentDate()))),
              (QStringList{u"x"_s, u"appointment-1"_s, u"appointment-2"_s}));
}
