#include "core/utils/date_format.h"

#include "core/l10n/app_l10n.h"
#include "core/utils/icu_text.h"

#include <QVarLengthArray>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

icu::Locale gregorian(const QString& localeName) {
    icu::Locale locale = icutext::locale(localeName);
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("calendar", "gregorian", status);
    icutext::check(status, "date locale");
    return locale;
}

// A formatter for `pattern` that reads dates as UTC midnights, so the
// machine's time zone never moves a date.
std::unique_ptr<icu::SimpleDateFormat> formatter(const icu::UnicodeString& pattern, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    icutext::check(status, "date format");
    format->setTimeZone(*icu::TimeZone::getGMT());
    return format;
}

// The locale's pattern for a skeleton (this loads the locale's whole pattern
// set, a quarter of a millisecond).
icu::UnicodeString bestPattern(const char16_t* skeleton, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    icutext::check(status, "date patterns");
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    icutext::check(status, "date pattern");
    return pattern;
}

// Milliseconds from 1970-01-01 to the date's UTC midnight.
UDate utcMidnight(QDate date) {
    constexpr qint64 unixEpochDay = 2440588;  // the Julian day of 1970-01-01
    return static_cast<UDate>(date.toJulianDay() - unixEpochDay) * 86'400'000.0;
}

QString formatWithIcu(icu::SimpleDateFormat& format, QDate date) {
    icu::UnicodeString out;
    format.format(utcMidnight(date), out);
    return icutext::fromIcu(out);
}

// A date pattern of day, month, year and weekday fields between literal
// texts, written here instead of by ICU, whose formatter takes well over a
// microsecond a date; the locale's names are taken from ICU once. Only for
// years 1583 to 9999, where ICU's calendar (Julian before October 1582)
// and QDate's agree and no era is written.
class PlainPattern {
public:
    // None when the pattern holds another field, or when its texts differ
    // from ICU's for any of a set of sample dates.
    static std::optional<PlainPattern> of(const icu::UnicodeString& pattern, const icu::Locale& locale,
                                          icu::SimpleDateFormat& icuFormat) {
        PlainPattern plain;
        if (!plain.parse(icutext::fromIcu(pattern), locale)) return std::nullopt;
        for (const int year : {1583, 1999, 2027, 9999})
            for (int month = 1; month <= 12; ++month)
                for (const int day : {1, 9, 10, 28}) {
                    const QDate sample(year, month, day);
                    if (plain.format(sample) != formatWithIcu(icuFormat, sample)) return std::nullopt;
                }
        return plain;
    }

    static bool covers(QDate date) { return date.year() >= 1583 && date.year() <= 9999; }

    QString format(QDate date) const {
        int year = 0, month = 0, day = 0;
        date.getDate(&year, &month, &day);
        Buffer out;
        for (const Piece& piece : pieces_) {
            switch (piece.kind) {
            case Kind::text: append(out, piece.text); break;
            case Kind::day: appendNumber(out, day, piece.width); break;
            case Kind::month: appendNumber(out, month, piece.width); break;
            case Kind::monthName: append(out, names_[piece.names][month - 1]); break;
            case Kind::weekdayName: append(out, names_[piece.names][date.dayOfWeek() - 1]); break;
            case Kind::year: appendNumber(out, piece.width == 2 ? year % 100 : year, piece.width); break;
            }
        }
        return QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
    }

private:
    enum class Kind { text, day, month, monthName, weekdayName, year };
    struct Piece {
        Kind kind;
        int width = 0;  // the least number of digits
        int names = 0;  // index into names_
        QString text = {};
    };

    using Buffer = QVarLengthArray<char16_t, 48>;

    static void append(Buffer& out, const QString& text) {
        out.append(reinterpret_cast<const char16_t*>(text.constData()), text.size());
    }

    // `value` (0 to 9999) in at least `width` digits.
    static void appendNumber(Buffer& out, int value, int width) {
        char16_t digits[4];
        int n = 0;
        do {
            digits[n++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value > 0 && n < 4);
        for (int i = n; i < width; ++i) out.append(u'0');
        while (n > 0) out.append(digits[--n]);
    }

    // The twelve month or seven weekday names (Monday first) of `field`
    // ("MMM", "MMMM", "E", "EEEE") as ICU writes them alone.
    int addNames(const char16_t* field, bool weekdays, const icu::Locale& locale) {
        auto alone = formatter(icu::UnicodeString(field), locale);
        QStringList names;
        for (int i = 0; i < (weekdays ? 7 : 12); ++i)
            names << formatWithIcu(*alone, weekdays ? QDate(2027, 1, 4).addDays(i) : QDate(2027, i + 1, 15));
        names_.push_back(names);
        return int(names_.size()) - 1;
    }

    bool parse(const QString& p, const icu::Locale& locale) {
        QString literal;
        const auto endLiteral = [&] {
            if (!literal.isEmpty()) pieces_.push_back({.kind = Kind::text, .text = literal});
            literal.clear();
        };
        for (qsizetype i = 0; i < p.size();) {
            const QChar c = p[i];
            if (c == u'\'') {
                // '' is a quote, 'text' the text as it stands.
                if (i + 1 < p.size() && p[i + 1] == u'\'') {
                    literal += u'\'';
                    i += 2;
                    continue;
                }
                for (++i; i < p.size(); ++i) {
                    if (p[i] != u'\'') literal += p[i];
                    else if (i + 1 < p.size() && p[i + 1] == u'\'') literal += p[++i];
                    else break;
                }
                ++i;
                continue;
            }
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
                literal += c;
                ++i;
                continue;
            }
            int width = 1;
            while (i + width < p.size() && p[i + width] == c) ++width;
            i += width;
            endLiteral();
            if (c == u'd' && width <= 2) {
                pieces_.push_back({.kind = Kind::day, .width = width});
            } else if (c == u'M' && width <= 2) {
                pieces_.push_back({.kind = Kind::month, .width = width});
            } else if (c == u'M' && width <= 4) {
                const int names = addNames(width == 3 ? u"MMM" : u"MMMM", false, locale);
                pieces_.push_back({.kind = Kind::monthName, .names = names});
            } else if (c == u'E' && width <= 4) {
                const int names = addNames(width == 4 ? u"EEEE" : u"E", true, locale);
                pieces_.push_back({.kind = Kind::weekdayName, .names = names});
            } else if (c == u'y' && (width <= 2 || width == 4)) {
                pieces_.push_back({.kind = Kind::year, .width = width});
            } else {
                return false;
            }
        }
        endLiteral();
        return true;
    }

    std::vector<Piece> pieces_;
    std::vector<QStringList> names_;
};

// The four forms: a skeleton, whose pattern depends on the locale, or a
// fixed pattern.
enum class Form { shortDate, monthYear, weekday, weekdayShort };

struct DateFormatter {
    std::unique_ptr<icu::SimpleDateFormat> icu;
    std::optional<PlainPattern> plain;

    QString format(QDate date) const {
        if (!date.isValid()) return {};
        if (plain && PlainPattern::covers(date)) return plain->format(date);
        return formatWithIcu(*icu, date);
    }
};

DateFormatter makeFormatter(Form form, const QString& localeName) {
    const icu::Locale locale = gregorian(localeName);
    icu::UnicodeString pattern;
    switch (form) {
    case Form::shortDate: pattern = bestPattern(u"yMd", locale); break;
    case Form::monthYear: pattern = bestPattern(u"yMMMM", locale); break;
    case Form::weekday: pattern = u"EEEE"; break;
    case Form::weekdayShort: pattern = u"E"; break;
    }
    DateFormatter made{.icu = formatter(pattern, locale), .plain = std::nullopt};
    made.plain = PlainPattern::of(pattern, locale, *made.icu);
    return made;
}

// Making a formatter costs a thousand times what using it does, so each
// thread keeps one per language and form, made on first use (a language the
// app switches to gets its own). Per thread, because formatting sets ICU's
// formatter's calendar: one formatter is never used by two threads at once.
const DateFormatter& formatterFor(Form form, const QString& localeName) {
    struct Kept {
        Form form;
        QString localeName;
        DateFormatter format;
    };
    thread_local std::deque<Kept> kept;  // a deque: what it handed out stays where it is
    for (const Kept& k : kept)
        if (k.form == form && k.localeName == localeName) return k.format;
    kept.push_back(Kept{form, localeName, makeFormatter(form, localeName)});
    return kept.back().format;
}

}  // namespace

QString formatShortDate(const AppL10n& l10n, QDate date) { return formatShortDateFor(l10n.localeName(), date); }

QString formatShortDateFor(const QString& localeName, QDate date) {
    return formatterFor(Form::shortDate, localeName).format(date);
}

QString monthYearLabel(const AppL10n& l10n, int year, int month) {
    return monthYearLabelFor(l10n.localeName(), year, month);
}

QString monthYearLabelFor(const QString& localeName, int year, int month) {
    const int index = month - 1;
    const int carry = index >= 0 ? index / 12 : (index - 11) / 12;
    const QDate first(year + carry, index - carry * 12 + 1, 1);
    return formatterFor(Form::monthYear, localeName).format(first);
}

QString weekdayName(const AppL10n& l10n, QDate date) { return weekdayNameFor(l10n.localeName(), date); }

QString weekdayNameFor(const QString& localeName, QDate date) {
    return formatterFor(Form::weekday, localeName).format(date);
}

QStringList weekdayInitials(const AppL10n& l10n) {
    const DateFormatter& abbreviated = formatterFor(Form::weekdayShort, l10n.localeName());
    const QDate monday(2027, 1, 4);
    QStringList names;
    for (int i = 0; i < 7; ++i) names << abbreviated.format(monday.addDays(i));
    return names;
}
