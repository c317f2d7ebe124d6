// The traces' fixed-point numbers against printf's integer conversion of
// llround's rounding, the rule they follow; a kept one against one written
// anew.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "fixed_text.h"

namespace {

// Writes with a fresh object each time, so no earlier text can influence the result. The string is
// built from pointer and size, without relying on a terminating zero.
std::string written(double x, int decimals) {
    sim::FixedText text;
    text.set(x, decimals);
    EXPECT_LE(text.size(), 31);
    return {text.block(), static_cast<std::size_t>(text.size())};
}

// The reference the writer is measured against, for 0 to 7 decimals, the range of the scale table.
// For 1234.56789 with 3 decimals the scaled value 1234567.89 rounds to 1234568, which splits into
// 1234 and 568.
std::string expected(double x, int decimals) {
    static constexpr double scales[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    const double scaled = x * scales[decimals];
    char text[64];
    // From 1e18 on, and for infinities and NaN, there are no fixed digits but 6 + decimals
    // significant ones. The limit also keeps llround within the range of long long.
    if (!std::isfinite(x) || std::fabs(scaled) >= 1e18) {
        std::snprintf(text, sizeof text, "%.*g", 6 + decimals, x);
        return text;
    }
    const long long rounded = std::llround(scaled);
    const unsigned long long u = static_cast<unsigned long long>(std::llabs(rounded));
    unsigned long long power = 1;
    for (int i = 0; i < decimals; ++i)
        power *= 10;
    // The sign comes from the rounded integer, not from x: -0.0004 with 3 decimals rounds to 0 and
    // loses its minus, while -0.0005 rounds to -1 and gives "-0.001", a sign that the whole part 0
    // could not carry.
    if (decimals == 0)
        std::snprintf(text, sizeof text, "%s%llu", rounded < 0 ? "-" : "", u);
    else
        std::snprintf(text, sizeof text, "%s%llu.%0*llu", rounded < 0 ? "-" : "", u / power,
                      decimals, u % power);
    return text;
}

TEST(FixedText, EdgesRoundAsLlroundWithoutSignedZeros) {
    const double inf = std::numeric_limits<double>::infinity();
    // 0.49999999999999994 catches rounding done by adding 0.5, which would give 1.
    // 999999999999999.9 is stored as ...999.875, and its product with 1000 lands on a multiple of
    // 128, hence the digits .872.
    const struct {
        double x;
        int decimals;
        const char* text;
    } cases[] = {
        {0.0, 3, "0.000"},
        {-0.0, 3, "0.000"},
        {-0.0004, 3, "0.000"},
        {-0.0005, 3, "-0.001"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.49999999999999994, 0, "0"},
        {-0.49999999999999994, 0, "0"},
        {9.99995, 4, "10.0000"},
        {99.5, 0, "100"},
        {1234.56789, 3, "1234.568"},
        {-80.6825, 7, "-80.6825000"},
        {0.00001, 7, "0.0000100"},
        {12345678.9, 3, "12345678.900"},
        {123456789012.0, 7, "123456789012"},
        {999999999999999.9, 3, "999999999999999.872"},
        {99999999999999.98, 3, "99999999999999.984"},
        {1e17, 0, "100000000000000000"},
        {-1e18, 0, "-1e+18"},
        {inf, 3, "inf"},
        {-inf, 1, "-inf"},
        {std::nan(""), 4, "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.x, c.decimals), c.text) << c.x << " with " << c.decimals;
}

TEST(FixedText, MatchesTheRuleOverManyMagnitudesAndTies) {
    // A fixed seed, so that a failure can be repeated.
    std::mt19937_64 random(7);
    // Drawing the exponent evenly gives tiny and huge values equal weight, and the top of the
    // range passes 1e18 to reach the branch without fixed digits.
    std::uniform_real_distribution<double> exponent(-10.0, 19.0);
    std::uniform_int_distribution<int> decimals(0, 7);
    std::uniform_int_distribution<long long> whole(-100000000, 100000000);
    for (int i = 0; i < 200000; ++i) {
        const int d = decimals(random);
        const double sign = (random() & 1) ? -1.0 : 1.0;
        const double x = sign * std::pow(10.0, exponent(random));
        ASSERT_EQ(written(x, d), expected(x, d)) << x << " with " << d;
        // Halves of the last digit, and the doubles on either side of them.
        const double tie = (static_cast<double>(whole(random)) + 0.5) / std::pow(10.0, d);
        for (double y : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)})
            ASSERT_EQ(written(y, d), expected(y, d)) << y << " with " << d;
    }
}

TEST(FixedText, AKeptTextReadsAsTheValueWrittenAnewAsItWanders) {
    // Walks of small and large steps through signs, digit counts and the
    // values too large to have fixed digits, each step against the writer.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double starts[] = {0.0, -0.0004, 9999.9995, -99999.5, 1.5e17, 123.4567};
    for (int d = 0; d <= 7; ++d)
        for (const double start : starts)
            for (const double step : {1e-4, 0.3, 7.0, 1e5, 5e16}) {
                // One object lives through the whole walk, so each text is set over the previous
                // one; a digit, sign or length left behind shows up against the fresh writer.
                sim::FixedText kept;
                double x = start;
                for (int i = 0; i < 400; ++i) {
                    kept.set(x, d);
                    const std::string text(kept.block(), static_cast<std::size_t>(kept.size()));
                    ASSERT_EQ(text, written(x, d)) << x << " with " << d << " after " << i;
                    x += step * unit(random);
                    // Flips the sign at steps 0, 97, 194, 291 and 388, which changes the text's
                    // length while the digits stay.
                    if (i % 97 == 0) x = -x;
                }
            }
    sim::FixedText kept;
    // Goes into NaN and back to the same number, then changes only the last digit, then repeats a
    // value unchanged.
    for (const double x : {1.25, std::nan(""), 1.25, 12345.678, 12345.679, 12345.679}) {
        kept.set(x, 3);
        EXPECT_EQ(std::string(kept.block(), static_cast<std::size_t>(kept.size())), written(x, 3));
    }
    // The same value with other decimals is another text.
    kept.set(12345.679, 1);
    EXPECT_EQ(std::string(kept.block(), static_cast<std::size_t>(kept.size())), "12345.7");
}

}  // namespace
