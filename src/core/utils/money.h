#pragma once

#include <cmath>

// `value` rounded to the nearest whole number, halves away from zero: the
// same double as std::round for every input (the sign of a zero kept; NaN
// and infinity unchanged), without a library call, since invoice figures
// round thousands of times per screen. Relies on the default rounding mode
// (to nearest), which nothing in the app changes.
inline double roundHalfAwayFromZero(double value) {
    constexpr double twoTo52 = 4503599627370496.0;  // from here on every double is whole
    const double magnitude = std::fabs(value);
    if (!(magnitude < twoTo52)) return value;
    // Adding and taking away 2^52 rounds to the nearest whole number, a half
    // to the even one; a half that went down goes up instead.
    double whole = (magnitude + twoTo52) - twoTo52;
    whole += static_cast<double>(whole - magnitude == -0.5);
    return std::copysign(whole, value);
}

// A euro amount rounded to cents: times 100, to the nearest whole number
// with halves away from zero, divided by 100, all in double precision.
// NaN and infinity come back unchanged. A zero result is always +0: a credit
// of a few tenths of a cent is no "-0,00 €".
inline double roundToCents(double amount) {
    const double cents = roundHalfAwayFromZero(amount * 100.0) / 100.0;
    return cents == 0.0 ? 0.0 : cents;
}
