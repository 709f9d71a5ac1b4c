#include "core/utils/date_format.h"

#include "core/l10n/app_l10n.h"
#include "core/utils/icu_text.h"


#include <QHash>
#include <QMutex>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <stdexcept>

namespace {

void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

icu::Locale gregorian(const QString& localeName) {
    icu::Locale locale = icutext::locale(localeName);
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("calendar", "gregorian", status);
    check(status, "date locale");
    return locale;
}

// A formatter for `pattern` that reads dates as UTC midnights, so the
// machine's time zone never moves a date.
std::unique_ptr<icu::SimpleDateFormat> formatter(const icu::UnicodeString& pattern, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    check(status, "date format");
    format->setTimeZone(*icu::TimeZone::getGMT());
    return format;
}

// The locale's pattern for a skeleton. Finding it loads the locale's whole
// pattern set (a quarter of a millisecond), so each pattern is looked up once
// per run; the formatter itself is made afresh for every call.
icu::UnicodeString bestPattern(const char16_t* skeleton, const icu::Locale& locale) {
    static QMutex mutex;
    static QHash<QString, QString> patterns;
    const QString key = QString::fromLatin1(locale.getName()) + u'|' + QString::fromUtf16(skeleton);
    QMutexLocker lock(&mutex);
    if (auto found = patterns.constFind(key); found != patterns.cend()) return icutext::toIcu(*found);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    check(status, "date patterns");
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    check(status, "date pattern");
    patterns.insert(key, icutext::fromIcu(pattern));
    return pattern;
}

std::unique_ptr<icu::SimpleDateFormat> skeletonFormatter(const char16_t* skeleton, const QString& localeName) {
    const icu::Locale locale = gregorian(localeName);
    return formatter(bestPattern(skeleton, locale), locale);
}

QString format(icu::SimpleDateFormat& format, QDate date) {
    if (!date.isValid()) return {};
    const UDate instant = static_cast<UDate>(date.startOfDay(Qt::UTC).toMSecsSinceEpoch());
    icu::UnicodeString out;
    format.format(instant, out);
    return icutext::fromIcu(out);
}

}  // namespace

QString formatShortDate(const AppL10n& l10n, QDate date) { return formatShortDateFor(l10n.localeName(), date); }

QString formatShortDateFor(const QString& localeName, QDate date) {
    return format(*skeletonFormatter(u"yMd", localeName), date);
}

QString monthYearLabel(const AppL10n& l10n, int year, int month) {
    return monthYearLabelFor(l10n.localeName(), year, month);
}

QString monthYearLabelFor(const QString& localeName, int year, int month) {
    const int index = month - 1;
    const int carry = index >= 0 ? index / 12 : (index - 11) / 12;
    const QDate first(year + carry, index - carry * 12 + 1, 1);
    return format(*skeletonFormatter(u"yMMMM", localeName), first);
}

QString weekdayName(const AppL10n& l10n, QDate date) { return weekdayNameFor(l10n.localeName(), date); }

QString weekdayNameFor(const QString& localeName, QDate date) {
    return format(*formatter(u"EEEE", gregorian(localeName)), date);
}

QStringList weekdayInitials(const AppL10n& l10n) {
    auto abbreviated = formatter(u"E", gregorian(l10n.localeName()));
    const QDate monday(2027, 1, 4);
    QStringList names;
    for (int i = 0; i < 7; ++i) names << format(*abbreviated, monday.addDays(i));
    return names;
}
