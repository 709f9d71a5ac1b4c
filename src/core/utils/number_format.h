#pragma once

#include <QString>

class AppL10n;

// A plain decimal number in the language's format: grouped from 1000 on,
// at most three decimals (halves away from zero), no trailing zeros:
// 1234.5 reads "1.234,5" (German), "1,234.5" (English), "1 234,5"
// (Albanian, non-breaking blank). Quantities and rates of documents.
QString formatDecimal(const AppL10n& l10n, double value);
QString formatDecimalFor(const QString& localeName, double value);
