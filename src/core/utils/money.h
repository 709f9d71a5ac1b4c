#pragma once

#include <cmath>

// A euro amount rounded to cents: times 100, to the nearest whole number
// with halves away from zero, divided by 100, all in double precision.
// NaN and infinity come back unchanged.
inline double roundToCents(double amount) { return std::round(amount * 100.0) / 100.0; }
