/*
 * Checks the shortest number texts against two sources: std::to_chars for a table of doubles and
 * floats, and literals written by hand for a few doubles. The first catches a departure from the
 * library, the second pins its conventions in readable form. The digits and the exponent behind a
 * text are also tested on their own.
 */
#include "format/shortest_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

template <typename Number>
QString libraryText(Number value) {
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // value. That takes about 24 characters at most for a double, so 64 always suffice and the
    // error code is not read.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    // to_chars writes no closing zero byte, so the length comes from its end pointer.
    return QString::fromLatin1(buffer, end - buffer);
}

// The numbers that filters and stored figures carry, and the edges of the
// fixed and scientific forms.
const double doubles[] = {0.1, 100.0, 1e22, 1e-7, 18.5, 1.0 / 3, 0.0, -0.0, 1.0, -2.5, 12.75, 1234.5,
                          0.001, 0.0001, 1e-5, 123456.0, 1e5, 1e15, 1e16, 1e21, 1.5e300, 5e-324,
                          std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                          2.0 / 3 * 1e10, 0.30000000000000004, 9007199254740993.0, 4.35, 1e-6,
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};

TEST(ShortestNumberTest, DoublesReadAsTheCLibraryWritesThem) {
    // Comparing texts rather than numbers lets NaN match itself and keeps -0.0 apart from 0.0.
    for (double value : doubles) EXPECT_EQ(format::shortestText(value), libraryText(value)) << value;
}

TEST(ShortestNumberTest, KnownTexts) {
    EXPECT_EQ(format::shortestText(0.1), u"0.1");
    EXPECT_EQ(format::shortestText(100.0), u"100");
    EXPECT_EQ(format::shortestText(1e22), u"1e+22");
    // The exponent has at least two digits, hence 1e-07.
    EXPECT_EQ(format::shortestText(1e-7), u"1e-07");
    EXPECT_EQ(format::shortestText(18.5), u"18.5");
    EXPECT_EQ(format::shortestText(1.0 / 3), u"0.3333333333333333");
    EXPECT_EQ(format::shortestText(-0.0), u"-0");
}

TEST(ShortestNumberTest, FloatsReadAsTheCLibraryWritesThem) {
    // Floats need their own digits: 0.1f widened to double would read 0.10000000149011612.
    // 16777217.0f already rounds to 16777216 in the literal.
    const float floats[] = {0.1f, 100.0f, 1e22f, 1e-7f, 18.5f, 1.0f / 3, 0.0f, 3.4028235e38f, 1e-45f, 16777217.0f,
                            0.2f, 7.038531e-26f};
    for (float value : floats) EXPECT_EQ(format::shortestText(value), libraryText(value)) << value;
}

TEST(ShortestNumberTest, DigitsAndExponent) {
    const format::ShortestDigits d = format::shortestDigits(18.5);
    EXPECT_EQ(d.digits, "185");
    // The exponent belongs to the first digit: 18.5 is 1.85 · 10^1, and 0.001 is 1 · 10^-3.
    EXPECT_EQ(d.exponent, 1);
    EXPECT_EQ(format::shortestDigits(0.001).digits, "1");
    EXPECT_EQ(format::shortestDigits(0.001).exponent, -3);
}

}  // namespace
