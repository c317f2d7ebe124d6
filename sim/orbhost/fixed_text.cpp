#include "fixed_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace sim {

namespace {

/// Two decimal digits for each number below 100: "00", "01" ... "99".
constexpr auto digitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

constexpr double scales[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

constexpr auto powersOfTen = [] {
    std::array<unsigned long long, 19> powers{};
    unsigned long long p = 1;
    for (unsigned long long& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

/// Writes the four digits of c (below 10,000) at `at`.
void putFour(char* at, std::uint32_t c) {
    const std::uint32_t high = (c * 5243) >> 19;  // c / 100 for every c below 43,699
    std::memcpy(at, &digitPairs[2 * high], 2);
    std::memcpy(at + 2, &digitPairs[2 * (c - 100 * high)], 2);
}

/// Writes the eight digits of c (below 100,000,000) at `at`.
void putEight(char* at, std::uint32_t c) {
    const std::uint32_t high = c / 10000;
    putFour(at, high);
    putFour(at + 4, c - 10000 * high);
}

/// Writes the text at `at`, and past it within 32 characters; returns its
/// end.
char* writeFixed(char* at, double x, int decimals) {
    const double scaled = x * scales[decimals];
    // Not a number and the infinities fail the comparison too.
    if (!(std::fabs(scaled) < 1e18)) {
        const int n = std::snprintf(at, 32, "%.*g", 6 + decimals, x);
        return at + std::clamp(n, 0, 31);
    }
    // Rounded as llround does: the truncation is exact, and so is the rest
    // it leaves, which decides the way of a tie.
    long long rounded = static_cast<long long>(scaled);
    const double rest = scaled - static_cast<double>(rounded);
    rounded += static_cast<long long>(rest >= 0.5) - static_cast<long long>(rest <= -0.5);
    if (rounded < 0) *at++ = '-';
    const unsigned long long u = rounded < 0 ? 0ULL - static_cast<unsigned long long>(rounded)
                                             : static_cast<unsigned long long>(rounded);
    // Its digits, right-aligned in eighteen places with leading zeros,
    // then as many of them as it has, at least one before the point. The
    // copies move whole blocks, the text's room past the end included.
    char digits[48] = {};
    char* const last = digits + 24;
    putEight(last - 8, static_cast<std::uint32_t>(u % 100000000));
    if (u >= 100000000) {
        const unsigned long long high = u / 100000000;
        putEight(last - 16, static_cast<std::uint32_t>(high % 100000000));
        std::memcpy(last - 18, &digitPairs[2 * (high / 100000000)], 2);
    }
    const int estimate = (static_cast<int>(std::bit_width(u)) * 1233) >> 12;
    const int count =
        std::max(estimate + static_cast<int>(u >= powersOfTen[estimate]), decimals + 1);
    std::memcpy(at, last - count, 24);
    at += count - decimals;
    if (decimals == 0) return at;
    *at++ = '.';
    std::memcpy(at, last - decimals, 8);
    return at + decimals;
}

}  // namespace

void FixedText::write(double x, int decimals) {
    value_ = x;
    decimals_ = decimals;
    length_ = static_cast<int>(writeFixed(text_, x, decimals) - text_);
}

}  // namespace sim
