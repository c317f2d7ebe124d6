// Lift tables of the aircraft's wing and fin, shared by every vessel of the
// family (the missile flies on the same tables). Each module instantiates the
// coefficient functions with its own value of pi, which the modules have
// always carried at different precision.
#pragma once

#include "orbiter.h"

namespace lift {

/// The circle constant a module computes its angles with.
struct Constants {
    double pi;
    double degree;  // rad per degree
};

/// Wing: 25 nodes from -180 to +180 degrees of angle of attack, every 15 degrees.
inline constexpr double verticalLiftTable[25] = {
    0.1,    0.17, 0.2,  0.2,  0.17, 0.1, 0,     -0.11, -0.24, -0.38, -0.5, -0.5, -0.02,
    0.6355, 0.63, 0.46, 0.28, 0.13, 0,   -0.16, -0.26, -0.29, -0.24, -0.1, 0.1};
inline constexpr double verticalMomentTable[25] = {
    0, 0,       0,       0, 0, 0, 0, 0, 0, 0.002, 0.004, 0.0025, 0.0012,
    0, -0.0012, -0.0007, 0, 0, 0, 0, 0, 0, 0,     0,     0};
/// Fin: 17 nodes from -180 to +180 degrees of sideslip, every 22.5 degrees.
inline constexpr double horizontalLiftTable[17] = {0,   0.2, 0.3, 0.2, 0,    -0.2, -0.3, -0.2, 0,
                                                   0.2, 0.3, 0.2, 0,   -0.2, -0.3, -0.2, 0};

/// Node index and fraction of an angle in a table of nodes from -pi to +pi;
/// `lastIndex` is the start of the table's last interval, its second to last
/// node. The index is truncated towards zero and limited to 0 .. lastIndex,
/// so the fraction reaches 1 at +pi. An angle that is not a number gives node
/// 0 and a fraction that is not a number.
struct Node {
    int index;
    double fraction;
};
inline Node node(double angle, double pi, double inverseStep, int lastIndex) {
    const double x = (angle + pi) * inverseStep;
    int i = 0;
    if (x >= lastIndex) {
        i = lastIndex;
    } else if (x > 0.0) {
        i = static_cast<int>(x);
    }
    return {i, x - i};
}

inline double interpolate(const double* table, Node n) {
    return table[n.index] + n.fraction * (table[n.index + 1] - table[n.index]);
}

/// Coefficient function of the wing (an AirfoilCoeffFunc).
template <Constants C>
void verticalLiftCoeff(double aoa, double /*mach*/, double /*reynolds*/, double* cl, double* cm,
                       double* cd) {
    const double step = 15.0 * C.degree;
    const Node n = node(aoa, C.pi, 1.0 / step, 23);
    *cl = interpolate(verticalLiftTable, n);
    *cm = interpolate(verticalMomentTable, n);
    *cd = oapiGetInducedDrag(*cl, 2.266, 0.6) + 0.06;
}

/// Coefficient function of the fin (an AirfoilCoeffFunc).
template <Constants C>
void horizontalLiftCoeff(double beta, double /*mach*/, double /*reynolds*/, double* cl, double* cm,
                         double* cd) {
    const double step = 22.5 * C.degree;
    const Node n = node(beta, C.pi, 1.0 / step, 15);
    *cl = interpolate(horizontalLiftTable, n);
    *cm = 0.0;
    *cd = oapiGetInducedDrag(*cl, 1.5, 0.6) + 0.02;
}

}  // namespace lift
