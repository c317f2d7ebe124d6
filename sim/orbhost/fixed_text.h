// Numbers as the traces write them: fixed point, by integer arithmetic.
#pragma once

#include <cmath>

namespace sim {

/// A number's text in fixed point, kept: setting the value it has writes
/// nothing. The text of x with `decimals` (0 to 7) digits after the point is
/// x * 10^decimals, as a double, rounded half away from zero. A value that
/// rounds to zero has no sign: a trace reads -0.000 as a value that moved. A
/// value that is not finite, or has 18 digits or more, is written as printf's
/// %g with 6 + decimals significant digits. The text is at most 31 characters.
class FixedText {
public:
    void set(double x, int decimals) {
        if (x != value_ || decimals != decimals_) write(x, decimals);
    }
    int size() const { return length_; }
    /// The text, in 32 characters (those past its size undefined), so that
    /// it can be copied as one block.
    const char (&block() const)[32] { return text_; }

private:
    void write(double x, int decimals);

    double value_ = NAN;  // none yet: not a number equals nothing
    int decimals_ = -1;
    int length_ = 0;
    char text_[32] = {};
};

}  // namespace sim
