#include "core/utils/number_format.h"

#include "core/l10n/app_l10n.h"
#include "core/utils/icu_number.h"

#include <deque>

namespace {

// Making the format costs many times what using it does: each thread keeps
// one per language, made on first use.
icutext::NumberFormat& decimalFormat(const QString& localeName) {
    struct Kept {
        QString localeName;
        icutext::NumberFormat format;
    };
    thread_local std::deque<Kept> kept;  // a deque: what it handed out stays where it is
    for (Kept& k : kept)
        if (k.localeName == localeName) return k.format;
    kept.push_back(Kept{localeName, icutext::NumberFormat(icu::number::NumberFormatter::with()
                                                              .precision(icu::number::Precision::maxFraction(3))
                                                              .roundingMode(UNUM_ROUND_HALFUP)
                                                              .grouping(UNUM_GROUPING_ON_ALIGNED),
                                                          icutext::locale(localeName))});
    return kept.back().format;
}

}  // namespace

QString formatDecimalFor(const QString& localeName, double value) { return decimalFormat(localeName).format(value); }

QString formatDecimal(const AppL10n& l10n, double value) { return formatDecimalFor(l10n.localeName(), value); }
