#pragma once

#include <QString>

class AppL10n;

// A euro amount in the currency format of the language, always with two
// decimals: "1.234,50 €" (German), "€1,234.50" (English), "1 234,50 €"
// (Albanian); the blanks are non-breaking spaces. Halves round away from zero.
QString formatPrice(const AppL10n& l10n, double amount);

// The amount typed in `text`: every blank removed, every "," read as the
// decimal point; when both "," and "." occur, the last of them is the
// decimal point and the others group thousands ("1.234,50" and "1,234.50"
// read 1234.5). 0 when that is not a finite number ("abc", "", "NaN",
// "Infinity" all read as 0).
double parsePrice(const QString& text);
