#include "core/utils/money_format.h"

#include "core/l10n/app_l10n.h"
#include "core/utils/icu_number.h"
#include "core/utils/icu_text.h"

#include <unicode/currunit.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

}  // namespace

namespace {

icutext::NumberFormat makePriceFormat(const QString& localeName) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit euro(u"EUR", status);
    check(status, "currency");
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
    return prices.forLocale(l10n.localeName()).format(amount);
}

double parsePrice(const QString& text) {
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
    bool ok = false;
    const double value = normalised.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}
