/*
 * Checks the texts shown for dates, durations and money in German, English and Albanian, and the
 * way back from typed amounts to numbers. Most tests walk a table of inputs with one expected text
 * per language. Two go further: one formats from several threads at once and compares with a
 * single-threaded run, the other compares the rounding bit by bit with std::round. Together they
 * pin the edges: invalid dates, odd months, negative zero, overflow and NaN.
 */
#include "core/l10n/app_l10n.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/utils/money.h"
#include "core/utils/money_format.h"
#include "core/utils/number_format.h"
#include "support/typed_numbers.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The tables and the thread test keep references and pointers to these objects, so they must live
// as long as the tests and stay unchanged while threads read them.
const AppL10n de = AppL10nDe();
const AppL10n en = AppL10nEn();
const AppL10n sq = AppL10nSq();

// Writes the expected texts with "⍽" for the non-breaking space.
QString nb(QString s) { return s.replace(u'⍽', QChar(0x00A0)); }

}  // namespace

TEST(DateFormat, ShortDateAndMonthYearInTheThreeLanguages) {
    const struct {
        const AppL10n& l10n;
        QString shortDate, lastDay, monthYear, december;
    } cases[] = {
        {de, u"4.1.2027"_s, u"31.12.2026"_s, u"Januar 2027"_s, u"Dezember 2026"_s},
        {en, u"1/4/2027"_s, u"12/31/2026"_s, u"January 2027"_s, u"December 2026"_s},
        {sq, u"4.1.2027"_s, u"31.12.2026"_s, u"janar 2027"_s, u"dhjetor 2026"_s},
    };
    for (const auto& c : cases) {
        const std::string lang = c.l10n.localeName().toStdString();
        EXPECT_EQ(formatShortDate(c.l10n, QDate(2027, 1, 4)), c.shortDate) << lang;
        EXPECT_EQ(formatShortDate(c.l10n, QDate(2026, 12, 31)), c.lastDay) << lang;
        // The variants ending in For take the locale name in place of the language object and must
        // give the same text.
        EXPECT_EQ(formatShortDateFor(c.l10n.localeName(), QDate(2027, 1, 4)), c.shortDate) << lang;
        EXPECT_EQ(monthYearLabel(c.l10n, 2027, 1), c.monthYear) << lang;
        EXPECT_EQ(monthYearLabelFor(c.l10n.localeName(), 2026, 12), c.december) << lang;
        // Months outside 1 to 12 count on from the year.
        EXPECT_EQ(monthYearLabel(c.l10n, 2026, 13), c.monthYear) << lang;
        // Month 0 steps back one month: 2027 with 0 is December 2026, just as 2026 with 13 above
        // is January 2027.
        EXPECT_EQ(monthYearLabel(c.l10n, 2027, 0), c.december) << lang;
    }
}

TEST(DateFormat, NoDateGivesNoText) {
    EXPECT_EQ(formatShortDate(de, QDate()), u""_s);
    // There is no 30 February, so QDate is invalid here, just like the default one above.
    EXPECT_EQ(weekdayName(en, QDate(2027, 2, 30)), u""_s);
}

TEST(DateFormat, ShortDateDoesNotDependOnTheTimeZone) {
    // qgetenv returns a null array when the variable is not set and an empty one when it is set to
    // nothing. The restore at the end relies on that difference.
    const QByteArray saved = qgetenv("TZ");
    // Fourteen hours ahead of UTC and eleven hours behind it: a date that went through a moment in
    // time could slip to the day before or after in one of them.
    for (const char* zone : {"Pacific/Kiritimati", "Pacific/Pago_Pago", "UTC"}) {
        qputenv("TZ", zone);
        // The C library keeps the zone it has read, so a changed TZ needs tzset to be sure of
        // taking effect.
        tzset();
        EXPECT_EQ(formatShortDate(de, QDate(2027, 1, 4)), u"4.1.2027"_s) << zone;
        EXPECT_EQ(weekdayName(en, QDate(2027, 1, 4)), u"Monday"_s) << zone;
    }
    if (saved.isNull()) qunsetenv("TZ"); else qputenv("TZ", saved);
    tzset();
}

TEST(DateFormat, WeekdaysStartOnMonday) {
    // The list begins with Monday in each language, English included, so that its index is the day
    // of the week less one.
    EXPECT_EQ(weekdayInitials(de),
              (QStringList{u"Mo."_s, u"Di."_s, u"Mi."_s, u"Do."_s, u"Fr."_s, u"Sa."_s, u"So."_s}));
    EXPECT_EQ(weekdayInitials(en),
              (QStringList{u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s}));
    EXPECT_EQ(weekdayInitials(sq),
              (QStringList{u"Hën"_s, u"Mar"_s, u"Mër"_s, u"Enj"_s, u"Pre"_s, u"Sht"_s, u"Die"_s}));
    EXPECT_EQ(weekdayName(de, QDate(2027, 1, 10)), u"Sonntag"_s);
    EXPECT_EQ(weekdayName(en, QDate(2027, 1, 4)), u"Monday"_s);
    EXPECT_EQ(weekdayName(sq, QDate(2027, 1, 4)), u"e hënë"_s);
}

// The texts of the years at the ends of the range that the quick writing of
// dates covers (1583 to 9999) are ICU's on both sides of each end.
TEST(DateFormat, YearsAtTheEndsOfTheCalendar) {
    const struct {
        QDate date;
        QString de, en, monthDe, weekdayEn;
    } cases[] = {
        {QDate(1582, 12, 31), u"31.12.1582"_s, u"12/31/1582"_s, u"Dezember 1582"_s, u"Friday"_s},
        {QDate(1583, 1, 1), u"1.1.1583"_s, u"1/1/1583"_s, u"Januar 1583"_s, u"Saturday"_s},
        {QDate(9999, 12, 31), u"31.12.9999"_s, u"12/31/9999"_s, u"Dezember 9999"_s, u"Friday"_s},
        {QDate(10000, 1, 1), u"1.1.10000"_s, u"1/1/10000"_s, u"Januar 10000"_s, u"Saturday"_s},
        {QDate(2027, 11, 30), u"30.11.2027"_s, u"11/30/2027"_s, u"November 2027"_s, u"Tuesday"_s},
    };
    for (const auto& c : cases) {
        const std::string what = c.date.toString(Qt::ISODate).toStdString();
        // The table's fields have the names of the language objects: de is the language, c.de the
        // expected text.
        EXPECT_EQ(formatShortDate(de, c.date), c.de) << what;
        EXPECT_EQ(formatShortDate(en, c.date), c.en) << what;
        EXPECT_EQ(monthYearLabel(de, c.date.year(), c.date.month()), c.monthDe) << what;
        EXPECT_EQ(weekdayName(en, c.date), c.weekdayEn) << what;
    }
}

// The formats keep their formatters between calls: threads that format at
// the same time, each in turn in the three languages, get the texts that one
// thread alone gets.
TEST(Formats, ThreadsFormattingAtOnceGetTheSameTexts) {
    const AppL10n* languages[] = {&de, &en, &sq};
    // The offset shifts the order of the languages, so at the same step neighbouring threads use
    // different ones and the kept formatters are mixed. The index also drives the values: months
    // run from 0 to 29, beyond the calendar at both ends, and prices start at -9000 and cross
    // zero.
    const auto texts = [&](int offset) {
        QStringList out;
        for (int i = 0; i < 600; ++i) {
            const AppL10n& l10n = *languages[(i + offset) % 3];
            out << formatShortDate(l10n, QDate(2020, 1, 1).addDays(i * 7)) << monthYearLabel(l10n, 2020, i % 30)
                << weekdayName(l10n, QDate(2027, 1, 4).addDays(i)) << formatPrice(l10n, i * 1234.567 - 9000);
        }
        return out;
    };
    QList<QStringList> alone;
    // The reference run finishes before any thread starts, with the same offsets as the threads
    // use.
    for (int t = 0; t < 4; ++t) alone << texts(t);
    // All four places exist before the threads start, so each thread writes to its own element and
    // the list does not grow meanwhile.
    QList<QStringList> together(4);
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while the threads run.
    for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { together[t] = texts(t); });
    // The results may be read only after every thread has been joined.
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(together[t], alone[t]) << "thread " << t;
}

TEST(DurationFormat, HoursAndMinutesInTheThreeLanguages) {
    const struct {
        int minutes;
        QString de, en, sq;
    } cases[] = {
        {480, u"8 Std."_s, u"8h"_s, u"8 orë"_s},
        {510, u"8 Std. 30 Min."_s, u"8h 30min"_s, u"8 orë 30 min"_s},
        {45, u"0 Std. 45 Min."_s, u"0h 45min"_s, u"0 orë 45 min"_s},
        {0, u"0 Std."_s, u"0h"_s, u"0 orë"_s},
        {60, u"1 Std."_s, u"1h"_s, u"1 orë"_s},
        {61, u"1 Std. 1 Min."_s, u"1h 1min"_s, u"1 orë 1 min"_s},
        {450, u"7 Std. 30 Min."_s, u"7h 30min"_s, u"7 orë 30 min"_s},
        {6000, u"100 Std."_s, u"100h"_s, u"100 orë"_s},
        {-30, u"0 Std. 30 Min."_s, u"0h 30min"_s, u"0 orë 30 min"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatHoursMinutes(c.minutes, de), c.de) << c.minutes;
        EXPECT_EQ(formatHoursMinutes(c.minutes, en), c.en) << c.minutes;
        EXPECT_EQ(formatHoursMinutes(c.minutes, sq), c.sq) << c.minutes;
    }
}

TEST(DurationFormat, ClockTime) {
    const struct {
        int minutes;
        QString text;
    } cases[] = {
        {450, u"07:30"_s}, {1440, u"00:00"_s}, {1500, u"01:00"_s}, {0, u"00:00"_s},
        {1439, u"23:59"_s}, {5, u"00:05"_s}, {-90, u"23:30"_s},
    };
    for (const auto& c : cases) EXPECT_EQ(asClockTime(c.minutes), c.text) << c.minutes;
}

TEST(MoneyFormat, EuroAmountsInTheThreeLanguages) {
    const struct {
        double amount;
        QString de, en, sq;
    } cases[] = {
        {1234.5, nb(u"1.234,50⍽€"_s), u"€1,234.50"_s, nb(u"1⍽234,50⍽€"_s)},
        {0, nb(u"0,00⍽€"_s), u"€0.00"_s, nb(u"0,00⍽€"_s)},
        {12.5, nb(u"12,50⍽€"_s), u"€12.50"_s, nb(u"12,50⍽€"_s)},
        {1234567.891, nb(u"1.234.567,89⍽€"_s), u"€1,234,567.89"_s, nb(u"1⍽234⍽567,89⍽€"_s)},
        {0.125, nb(u"0,13⍽€"_s), u"€0.13"_s, nb(u"0,13⍽€"_s)},
        {-1234.5, nb(u"-1.234,50⍽€"_s), u"-€1,234.50"_s, nb(u"-1⍽234,50⍽€"_s)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatPrice(de, c.amount), c.de) << c.amount;
        EXPECT_EQ(formatPrice(en, c.amount), c.en) << c.amount;
        EXPECT_EQ(formatPrice(sq, c.amount), c.sq) << c.amount;
    }
}

// With both separators in the text, the last one marks the decimals and the other one groups, so
// "1.234,50" and "1,234.50" are the same amount. Text that cannot be read gives 0, as does empty
// text, so the caller cannot tell these from a typed 0. "1e999" is beyond the range of a double
// and gives 0 too, not infinity.
TEST(MoneyFormat, ParsePriceReadsTypedAmounts) {
    const struct {
        QString text;
        double value;
    } cases[] = {
        {u"1 234,5"_s, 1234.5}, {u"12.50"_s, 12.5},   {u"1.234,50"_s, 1234.5}, {u""_s, 0},
        {u"1,234.50"_s, 1234.5}, {u"1.234.567,5"_s, 1234567.5}, {u"1,234,567.5"_s, 1234567.5},
        {u"-1.234,5"_s, -1234.5}, {u"1 234.567,25"_s, 1234567.25}, {u"1.2.3"_s, 0}, {u"1,5,"_s, 0},
        {u" 12,5 "_s, 12.5},    {u"abc"_s, 0},        {u"-3,25"_s, -3.25},    {u"7"_s, 7},
        {u"NaN"_s, 0},          {u"nan"_s, 0},        {u"Infinity"_s, 0},     {u"-Infinity"_s, 0},
        {u"inf"_s, 0},          {u"1e999"_s, 0},      {u"12,5€"_s, 0},        {u"\t12,5\n"_s, 12.5},
    };
    for (const auto& c : cases) {
        const double v = parsePrice(c.text);
        EXPECT_TRUE(std::isfinite(v)) << c.text.toStdString();
        EXPECT_EQ(v, c.value) << c.text.toStdString();
    }
}

TEST(TypedNumbers, OneReadingOfTypedAmountsWithItsLimits) {
    for (const testing_support::TypedNumberCase& c : testing_support::typedNumberCases()) {
        const TypedNumber read = readTypedNumber(c.text);
        EXPECT_EQ(read.problem, c.problem) << c.text.left(20).toStdString();
        // When a case has no value because the text is refused, the value read must be 0.
        EXPECT_EQ(read.value, c.value.value_or(0)) << c.text.left(20).toStdString();
    }
    // The empty text is the field's to decide: a value, or missing.
    EXPECT_EQ(readTypedNumber(u"  "_s).value, 0.0);
    // The second argument is the result for empty text: a number is returned as the value, and
    // nullopt turns empty text into the problem missing.
    EXPECT_EQ(readTypedNumber(u""_s, 1.0).value, 1.0);
    EXPECT_EQ(readTypedNumber(u" "_s, std::nullopt).problem, TypedNumber::Problem::missing);
    // The limit is part of the range: minus one billion is still read, one more is too large.
    EXPECT_EQ(readTypedNumber(u"-1000000000"_s).value, -1e9);
    EXPECT_EQ(readTypedNumber(u"-1000000001"_s).problem, TypedNumber::Problem::tooLarge);
    // -0.0 == 0.0 is true, so a plain comparison would miss the sign; signbit sees it.
    EXPECT_FALSE(std::signbit(readTypedNumber(u"-0"_s).value));
    // The messages, short, in the three languages.
    EXPECT_EQ(typedNumberMessage(de, TypedNumber::Problem::notANumber), u"Keine gültige Zahl"_s);
    EXPECT_EQ(typedNumberMessage(en, TypedNumber::Problem::tooLarge), u"Number too large"_s);
    EXPECT_EQ(typedNumberMessage(sq, TypedNumber::Problem::notANumber), u"Nuk është numër i vlefshëm"_s);
    EXPECT_EQ(typedNumberMessage(sq, TypedNumber::Problem::missing), u"E detyrueshme"_s);
    EXPECT_TRUE(typedNumberMessage(de, TypedNumber::Problem::none).isEmpty());
}

TEST(MoneyFormat, NoMinusBeforeAZeroAmount) {
    // A credit line of a fraction of a cent, or -0 from a product with 0.
    const double zeros[] = {-0.0, -0.001, -0.0049999, -1e-300, 0.004};
    for (double z : zeros) {
        EXPECT_EQ(formatPrice(de, z), nb(u"0,00⍽€"_s)) << z;
        EXPECT_EQ(formatPrice(en, z), u"€0.00"_s) << z;
        EXPECT_EQ(formatPrice(sq, z), nb(u"0,00⍽€"_s)) << z;
        EXPECT_FALSE(std::signbit(roundToCents(z))) << z;
        // A tenth of each value, such as 0.0004, must also come out as a bare 0 with no sign and
        // no decimals.
        EXPECT_EQ(formatDecimal(de, z / 10), u"0"_s) << z;
    }
    EXPECT_FALSE(std::signbit(roundToCents(-1 * 0.0)));
    // Half a cent rounds away from zero to a whole one, so here the minus stays.
    EXPECT_EQ(formatPrice(de, -0.005), nb(u"-0,01⍽€"_s)) << "a cent is a cent";
    EXPECT_EQ(formatDecimal(de, -0.5), u"-0,5"_s);
}

TEST(MoneyRounding, HalvesAwayFromZeroAsTheLibraryRounds) {
    // Values where shortcuts go wrong. Adding 0.5 to 0.49999999999999994 gives exactly 1.0, so
    // add-and-floor would round it up. From 4503599627370496, which is 2^52, doubles have no
    // fraction left and must come back unchanged. The last value is 2^63, the first that no longer
    // fits a signed 64-bit integer.
    const double edge[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, 0.49999999999999994, -0.49999999999999994,
                           100.49999999999999, 267.5, -267.5, 4503599627370495.5, 4503599627370496.0,
                           -4503599627370497.0, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::denorm_min(), 9.2233720368547758e18};
    QList<double> values(std::begin(edge), std::end(edge));
    // The fixed seed gives the same values in each run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (int i = 0; i < 200000; ++i) {
        // The upper bound of bounded is exclusive: the exponents run from -3 to 16, from well
        // below one to beyond 2^52.
        const double magnitude = std::pow(10.0, random.bounded(-3, 17));
        values.append((random.generateDouble() * 2 - 1) * magnitude);
        // A whole number halved: 3 gives 1.5 and 4 gives 2, so about half of these values end in
        // .5. Random doubles would hardly ever hit such a tie.
        values.append(std::floor(random.generateDouble() * 2000000) / 2 - 500000);  // exact halves
    }
    for (double v : values) {
        const double ours = roundHalfAwayFromZero(v);
        const double library = std::round(v);
        // Compares the bytes because == takes -0.0 and 0.0 as equal. std::round(-0.25) is -0.0,
        // and this function must keep that sign, unlike roundToCents, which drops it.
        EXPECT_EQ(std::memcmp(&ours, &library, sizeof ours), 0) << v;
    }
    // NaN is tested apart from the list, since it has many bit patterns and the byte comparison
    // would demand one of them.
    EXPECT_TRUE(std::isnan(roundHalfAwayFromZero(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(roundToCents(std::numeric_limits<double>::quiet_NaN())));
}
