// What the subsystems' scenario lines share: the values a saved line carries,
// and the reading of the values after a line's key.
//
// Values are read as scanf reads them: after the key, blanks are skipped and
// a number is read from the start of the rest; whatever follows it is
// ignored. Reading stops at the line's terminator and does not depend on the
// C locale. A value that cannot be read (missing, not a number, beyond the
// range of its type, or not finite) leaves its variable as it was, so a
// damaged block can never put a NaN or an infinity into the state.
#pragma once

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>

#include "aircraft_state.h"

class ShuttlePB;

/// The value of a saved line: an int or a float, as the host writes them.
using SavedValue = std::variant<int, double>;
/// A line's value, or none when the line is not written.
using SavedLine = std::optional<SavedValue>;

/// Truncation toward zero for every double, where a plain conversion is
/// undefined behaviour outside int's range: NaN gives 0, and a value beyond
/// the range (an infinity too) gives the nearer end of the range.
inline int truncatedInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Most lines are written only when their value is not 0 (a NaN counts as not 0).

/// The value truncated to an int, when it is not 0.
inline SavedLine truncatedUnlessZero(double value) {
    if (value == 0.0) return std::nullopt;
    return truncatedInt(value);
}

/// The value as a float, when it is not 0.
inline SavedLine floatUnlessZero(double value) {
    if (value == 0.0) return std::nullopt;
    return value;
}

/// Reads the values after a key one after the other. Each read skips blanks
/// and takes the longest number the text begins with; a value that cannot be
/// read ends the reading, so an optional second value is only ever taken
/// after a first one.
class ValueReader {
public:
    ValueReader(std::string_view line, std::string_view key) : rest_(line.substr(key.size())) {}

    std::optional<int> integer() { return next<int>(); }
    std::optional<double> real() { return next<double>(); }

private:
    /// The blanks scanf skips in the C locale.
    static bool isBlank(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    template <class T>
    std::optional<T> next() {
        if (failed_) return std::nullopt;
        while (!rest_.empty() && isBlank(rest_.front()))
            rest_.remove_prefix(1);
        // scanf takes a leading '+', from_chars does not.
        std::string_view number = rest_;
        if (number.starts_with('+') && !number.substr(1).starts_with('-')) number.remove_prefix(1);
        T value{};
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        bool readable = ec == std::errc();
        if constexpr (std::is_floating_point_v<T>) readable = readable && std::isfinite(value);
        if (!readable) {
            failed_ = true;
            return std::nullopt;
        }
        rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
        return value;
    }

    std::string_view rest_;
    bool failed_ = false;
};

template <class Target, class Value>
void setIfRead(Target& target, const std::optional<Value>& value) {
    if (value) target = static_cast<Target>(*value);
}

// The lines that hold one field of the state, as the subsystems name them.

/// Reads the field as an integer; the line is taken.
template <double AircraftState::*field>
bool loadIntegerField(AircraftState& state, ShuttlePB&, ValueReader values) {
    setIfRead(state.*field, values.integer());
    return true;
}

/// Reads the field as a real; the line is taken.
template <double AircraftState::*field>
bool loadRealField(AircraftState& state, ShuttlePB&, ValueReader values) {
    setIfRead(state.*field, values.real());
    return true;
}

template <double AircraftState::*field>
SavedLine saveTruncatedField(AircraftState& state, ShuttlePB&) {
    return truncatedUnlessZero(state.*field);
}

template <double AircraftState::*field>
SavedLine saveFloatField(AircraftState& state, ShuttlePB&) {
    return floatUnlessZero(state.*field);
}
