#pragma once

#include <QByteArray>
#include <QString>

namespace format {

// The shortest decimal digits that read back as the same number, with the
// decimal exponent of the first digit: 18.5 gives {"185", 1}, 0.001 gives
// {"1", -3}, 0 gives {"0", 0}. Finite values only; the sign is left out.
struct ShortestDigits {
    QByteArray digits;
    int exponent = 0;
};
ShortestDigits shortestDigits(double value);
ShortestDigits shortestDigits(float value);

// The shortest text that reads back as the same number, written as the C
// library writes it: fixed or scientific, whichever is shorter, fixed on a
// tie ("0.1", "100", "1e+22", "1e-07", "18.5", "0.3333333333333333", "-0",
// "inf", "nan").
QString shortestText(double value);
QString shortestText(float value);

}  // namespace format
