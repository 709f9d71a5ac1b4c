/*
 * Formats decimals through ICU, keeping one formatter per thread and language.
 */
#include "core/utils/number_format.h"

#include "core/l10n/app_l10n.h"
#include "core/utils/icu_number.h"

#include <cmath>

namespace {

icutext::NumberFormat makeDecimalFormat(const QString& localeName) {
    // Three is an upper limit, not a fixed count: 2.5 keeps one decimal, while 1.23456 is rounded
    // to three.
    return icutext::NumberFormat(icu::number::NumberFormatter::with()
                                     .precision(icu::number::Precision::maxFraction(3))
                                     .roundingMode(UNUM_ROUND_HALFUP)
                                     .grouping(UNUM_GROUPING_ON_ALIGNED),
                                 icutext::locale(localeName));
}

}  // namespace

QString formatDecimalFor(const QString& localeName, double value) {
    thread_local icutext::KeptNumberFormats decimals(makeDecimalFormat);
    // What shows as zero shows without a sign ("0", never "-0").
    const double shown = std::fabs(value) < 0.0005 ? 0.0 : value;
    // The 0.0005 limit is half of the last decimal shown: -0.0004 would round to a signed zero and
    // is passed as 0, whereas -0.0006 goes through and rounds to -0.001.
    return decimals.forLocale(localeName).format(shown);
}

QString formatDecimal(const AppL10n& l10n, double value) { return formatDecimalFor(l10n.localeName(), value); }
