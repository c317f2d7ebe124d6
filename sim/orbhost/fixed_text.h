// Numbers as the traces write them: fixed point, by integer arithmetic.
#pragma once

namespace sim {

/// Writes x at `at` in fixed point with `decimals` (0 to 7) digits after the
/// point: x * 10^decimals, as a double, rounded half away from zero. A value
/// that rounds to zero has no sign: a trace reads -0.000 as a value that
/// moved. A value that is not finite, or has 18 digits or more, is written
/// as printf's %g with 6 + decimals significant digits. The text is at most
/// 31 characters; it writes past them, but within 32 characters of `at`.
/// Returns the text's end.
char* writeFixed(char* at, double x, int decimals);

}  // namespace sim
