// The altimeter's text, which only its digit drums read: six significant
// digits in plain notation, and a bounded form where plain notation cannot
// hold them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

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

}  // namespace
