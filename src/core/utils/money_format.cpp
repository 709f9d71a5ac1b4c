#include "core/utils/money_format.h"

#include "core/l10n/app_l10n.h"
#include "core/utils/icu_number.h"
#include "core/utils/icu_text.h"
#include "core/utils/money.h"

#include <unicode/currunit.h>
#include <unicode/numberformatter.h>

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

icutext::NumberFormat makePriceFormat(const QString& localeName) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit euro(u"EUR", status);
    icutext::check(status, "currency");
    // Grouping as the locale's pattern shows it, also for four-digit amounts
    // where a locale's data would leave them ungrouped.
    return icutext::NumberFormat(icu::number::NumberFormatter::with()
                                     .unit(euro)
                                     .precision(icu::number::Precision::fixedFraction(2))
                                     .roundingMode(UNUM_ROUND_HALFUP)
                                     .grouping(UNUM_GROUPING_ON_ALIGNED),
                                 icutext::locale(localeName));
}

}  // namespace

QString formatPrice(const AppL10n& l10n, double amount) {
    thread_local icutext::KeptNumberFormats prices(makePriceFormat);
    // What shows as zero shows without a sign ("0,00 €", never "-0,00 €").
    const double shown = roundToCents(amount) == 0.0 ? 0.0 : amount;
    return prices.forLocale(l10n.localeName()).format(shown);
}

namespace {

// The number in `text` as parsePrice documents it; none when that is no
// finite number. `plain` tells whether the text, separators resolved, is
// digits with at most one point (and a sign): a number, if maybe too large.
std::optional<double> readNumber(const QString& text, bool* plain = nullptr) {
    QString normalised = text;
    normalised.remove(u' ');
    // With both separators typed, the last one is the decimal point and the
    // others group thousands: "1.234,50" and "1,234.50" are both 1234.5.
    const qsizetype lastComma = normalised.lastIndexOf(u',');
    const qsizetype lastDot = normalised.lastIndexOf(u'.');
    if (lastComma >= 0 && lastDot >= 0) {
        const qsizetype point = std::max(lastComma, lastDot);
        QString digits;
        digits.reserve(normalised.size());
        for (qsizetype i = 0; i < normalised.size(); ++i) {
            const QChar c = normalised[i];
            if (i == point) digits += u'.';
            else if (c != u',' && c != u'.') digits += c;
        }
        normalised = digits;
    }
    normalised.replace(u',', u'.');
    normalised = normalised.trimmed();
    if (plain) {
        static const QRegularExpression number(u"^[-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)$"_s);
        *plain = number.match(normalised).hasMatch();
    }
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

double parsePrice(const QString& text) { return readNumber(text).value_or(0.0); }

TypedNumber readTypedNumber(const QString& text, std::optional<double> whenEmpty) {
    QString bare = text;
    bare.remove(u' ');
    if (bare.trimmed().isEmpty()) {
        if (whenEmpty) return {.value = *whenEmpty};
        return {.problem = TypedNumber::Problem::missing};
    }
    bool plain = false;
    const std::optional<double> value = readNumber(text, &plain);
    // Digits no double holds are a number too large, not a typing error.
    if (!value) return {.problem = plain ? TypedNumber::Problem::tooLarge : TypedNumber::Problem::notANumber};
    if (std::fabs(*value) > maxTypedNumber) return {.problem = TypedNumber::Problem::tooLarge};
    // "-0" is zero.
    return {.value = *value == 0.0 ? 0.0 : *value};
}

QString typedNumberMessage(const AppL10n& l10n, TypedNumber::Problem problem) {
    switch (problem) {
    case TypedNumber::Problem::none: return {};
    case TypedNumber::Problem::missing: return l10n.pick(u"Pflichtfeld"_s, u"Required"_s, u"E detyrueshme"_s);
    case TypedNumber::Problem::notANumber:
        return l10n.pick(u"Keine gültige Zahl"_s, u"Not a valid number"_s, u"Nuk është numër i vlefshëm"_s);
    case TypedNumber::Problem::tooLarge:
        return l10n.pick(u"Zahl zu groß"_s, u"Number too large"_s, u"Numri është shumë i madh"_s);
    }
    return {};
}
