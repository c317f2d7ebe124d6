// Travel of a commanded part between its two ends, 0 and 1: gear, gear lever,
// flaps and speed brake. Rates are per post-step, not per second.
#pragma once

/// Moves `pos` by `rate` towards 1 for command 1 and towards 0 for any other
/// non-zero command. In the step whose result would pass an end the position
/// is set to that end and the command returns to 0.
inline void travelStep(int& cmd, double& pos, double rate) {
    if (cmd == 1) {
        pos += rate;
        if (pos > 1.0) {
            pos = 1.0;
            cmd = 0;
        }
    } else {
        pos -= rate;
        if (pos < 0.0) {
            pos = 0.0;
            cmd = 0;
        }
    }
}

/// The command that moves a part to its other end: 2 (towards 0) when it
/// stands beyond half-way, else 1.
inline int commandAway(double pos) {
    return pos > 0.5 ? 2 : 1;
}
