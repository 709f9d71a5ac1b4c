#pragma once

#include <QString>

#include <optional>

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

// The largest magnitude a typed amount, quantity, percentage or length may
// have; the stores refuse anything beyond it.
inline constexpr double maxTypedNumber = 1e9;

// A number as typed into an amount, quantity, percentage or length field.
struct TypedNumber {
    enum class Problem { none, missing, notANumber, tooLarge };
    double value = 0;  // 0 unless the problem is none
    Problem problem = Problem::none;
    bool ok() const { return problem == Problem::none; }
};

// The one reading of typed numbers, the way parsePrice reads them ("1.234,50",
// "1,234.50", "1234,5" and "1234.5" are 1234.5; a lone "," or "." is the
// decimal mark). A text of blanks only reads as `whenEmpty`, or is missing
// without one; what is no finite number is notANumber, never 0; beyond
// ±maxTypedNumber is tooLarge.
TypedNumber readTypedNumber(const QString& text, std::optional<double> whenEmpty = 0.0);

// The field message for a problem of readTypedNumber, in the language of
// `l10n`; empty for none.
QString typedNumberMessage(const AppL10n& l10n, TypedNumber::Problem problem);
