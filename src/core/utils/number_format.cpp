#include "core/utils/number_format.h"

#include "core/l10n/app_l10n.h"
#include "core/utils/icu_text.h"

#include <unicode/numberformatter.h>

#include <cmath>
#include <stdexcept>

QString formatDecimalFor(const QString& localeName, double value) {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatter = icu::number::NumberFormatter::withLocale(icutext::locale(localeName))
                               .precision(icu::number::Precision::maxFraction(3))
                               .roundingMode(UNUM_ROUND_HALFUP)
                               .grouping(UNUM_GROUPING_ON_ALIGNED);
    // What shows as zero shows without a sign ("0", never "-0").
    const double shown = std::fabs(value) < 0.0005 ? 0.0 : value;
    const icu::UnicodeString text = formatter.formatDouble(shown, status).toString(status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("number format: ") + u_errorName(status));
    return icutext::fromIcu(text);
}

QString formatDecimal(const AppL10n& l10n, double value) { return formatDecimalFor(l10n.localeName(), value); }
