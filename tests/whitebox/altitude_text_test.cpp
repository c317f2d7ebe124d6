// The altimeter's text, which only its digit drums read: six significant
// digits in plain notation, and a bounded form where plain notation cannot
// hold them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "aircraft/gauges.h"

namespace {

struct TextCase {
    double feet;
    const char* text;
};

constexpr double inf = std::numeric_limits<double>::infinity();

const TextCase textCases[] = {
    {1234.5678, "1234.57"},
    {5.0, "5."},
    {1.0, "1."},
    {0.0, "0."},
    {-0.0, "0."},
    {0.5, "0.5"},
    {-12.3456789, "-12.3457"},
    {5000.12, "5000.12"},
    {100000.0, "100000."},
    {123456.7, "123457."},
    {9.999996, "10."},
    {99999.96, "100000."},
    {0.0001, "0.0001"},
    {0.000123456, "0.000123456"},
    {0.00009999996, "0.0001"},
    // Beyond plain notation: pegged at nines above, zero below, signs kept.
    {999999.4, "999999."},
    {999999.5, "999999."},
    {1e6, "999999."},
    {1e300, "999999."},
    {std::numeric_limits<double>::max(), "999999."},
    {inf, "999999."},
    {-1e300, "-999999."},
    {-inf, "-999999."},
    {5e-5, "0."},
    {std::numeric_limits<double>::denorm_min(), "0."},
    {-5e-5, "-0."},
    {std::nan(""), "nan"},
};

TEST(AltitudeText, SixSignificantDigitsInPlainNotationOrABoundedFormBeyondIt) {
    for (const TextCase& c : textCases) {
        char text[36];
        std::memset(text, 'x', sizeof text);
        writeAltitudeText(c.feet, text);
        ASSERT_NE(std::memchr(text, '\0', sizeof text), nullptr)
            << ::testing::PrintToString(c.feet) << ": not terminated";
        EXPECT_STREQ(text, c.text) << "for " << ::testing::PrintToString(c.feet) << " ft";
    }
}

/// Altitudes around the places where six digits round one way or the other:
/// exact ties (to the even digit), the doubles beside them, the crossings of
/// powers of ten, and a spread over every power the plain text shows.
std::vector<double> roundingCases() {
    std::vector<double> feet = {123456.5, 123457.5, 12345.25, 12345.75,  1234.125,
                                1234.375, 0.5,      2.5,      999999.25, 0.00012345625};
    for (double p = 1e-4; p <= 1e6; p *= 10.0)
        for (double v : {p, p * 0.9999995, p * 0.99999949999, p * 0.99999950001})
            feet.push_back(v);
    const std::size_t exact = feet.size();
    for (std::size_t i = 0; i < exact; ++i) {
        feet.push_back(std::nextafter(feet[i], 0.0));
        feet.push_back(std::nextafter(feet[i], 1e300));
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> power(-4.0, 6.0);
    for (int i = 0; i < 20000; ++i)
        feet.push_back(std::pow(10.0, power(random)));
    return feet;
}

TEST(AltitudeText, RoundsAsTheExactValueOfTheAltitudeDecidesAndShowsOneTextPerValue) {
    for (double f : roundingCases()) {
        char text[36], scientific[32];
        writeAltitudeText(f, text);
        const auto end = std::to_chars(scientific, scientific + sizeof scientific, f,
                                       std::chars_format::scientific, 5)
                             .ptr;
        *end = '\0';
        const double rounded = std::strtod(scientific, nullptr);
        // The same six digits: the same double read back; the bounded forms beyond.
        const double expected = rounded >= 1e6 ? 999999.0 : (rounded < 1e-4 ? 0.0 : rounded);
        EXPECT_EQ(std::strtod(text, nullptr), expected)
            << ::testing::PrintToString(f) << " ft reads " << text << ", not " << scientific;

        // Its neighbour a hair above shows the same number exactly when it
        // has the same text.
        const double next = std::nextafter(f, 1e300);
        char nextText[36];
        writeAltitudeText(next, nextText);
        EXPECT_EQ(altitudeShown(next) == altitudeShown(f), std::strcmp(nextText, text) == 0)
            << ::testing::PrintToString(f) << " ft: " << text << ", then " << nextText;
        EXPECT_EQ(altitudeShown(-f) == altitudeShown(f), false) << "the sign is shown";
    }
}

}  // namespace
