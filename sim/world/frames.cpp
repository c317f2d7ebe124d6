#include "frames.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <numbers>

namespace sim {

double lessWholeTurns(double rad) {
    constexpr double turn = 2.0 * std::numbers::pi;
    // The turn in two parts: the high one with its last 21 bits clear, so
    // that a whole count of turns below 2^21 times it is exact, and the rest.
    constexpr double turnHigh =
        std::bit_cast<double>(std::bit_cast<std::uint64_t>(turn) & ~((std::uint64_t{1} << 21) - 1));
    constexpr double turnLow = turn - turnHigh;
    if (rad > 0.0 && rad < 1e6) {
        // With the right count n, rad - n turnHigh is exact (the two lie
        // within a factor of two), n turnLow is exact, and so is the
        // difference, the remainder itself being a double: the remainder
        // fmod gives. A count one off puts the result outside [0, turn).
        const double turns = std::floor(rad / turn);
        const double rest = (rad - turns * turnHigh) - turns * turnLow;
        if (rest >= 0.0 && rest < turn) return rest;
    }
    return std::fmod(rad, turn);
}

MATRIX3 product(const MATRIX3& a, const MATRIX3& b) {
    return MATRIX3{a.m11 * b.m11 + a.m12 * b.m21 + a.m13 * b.m31,
                   a.m11 * b.m12 + a.m12 * b.m22 + a.m13 * b.m32,
                   a.m11 * b.m13 + a.m12 * b.m23 + a.m13 * b.m33,
                   a.m21 * b.m11 + a.m22 * b.m21 + a.m23 * b.m31,
                   a.m21 * b.m12 + a.m22 * b.m22 + a.m23 * b.m32,
                   a.m21 * b.m13 + a.m22 * b.m23 + a.m23 * b.m33,
                   a.m31 * b.m11 + a.m32 * b.m21 + a.m33 * b.m31,
                   a.m31 * b.m12 + a.m32 * b.m22 + a.m33 * b.m32,
                   a.m31 * b.m13 + a.m32 * b.m23 + a.m33 * b.m33};
}

MATRIX3 transposedProduct(const MATRIX3& a, const MATRIX3& b) {
    const MATRIX3 t{a.m11, a.m21, a.m31, a.m12, a.m22, a.m32, a.m13, a.m23, a.m33};
    return product(t, b);
}

MATRIX3 rotationFromEuler(const VECTOR3& arot) {
    const double ca = std::cos(arot.x), sa = std::sin(arot.x);
    const double cb = std::cos(arot.y), sb = std::sin(arot.y);
    const double cg = std::cos(arot.z), sg = std::sin(arot.z);
    return MATRIX3{cb * cg,
                   cb * sg,
                   -sb,
                   sa * sb * cg - ca * sg,
                   sa * sb * sg + ca * cg,
                   sa * cb,
                   ca * sb * cg + sa * sg,
                   ca * sb * sg - sa * cg,
                   ca * cb};
}

VECTOR3 eulerFromRotation(const MATRIX3& r) {
    const double s = r.m13 < -1.0 ? -1.0 : (r.m13 > 1.0 ? 1.0 : r.m13);
    const double beta = -std::asin(s);
    if (std::fabs(s) < 1.0 - 1e-12)
        return {std::atan2(r.m23, r.m33), beta, std::atan2(r.m12, r.m11)};
    // Gimbal lock: only alpha - gamma (or alpha + gamma) is defined; with
    // gamma = 0, m21 = sin alpha sin beta and m22 = cos alpha.
    return {std::atan2(-s * r.m21, r.m22), beta, 0.0};
}

VECTOR3 positionFromSurface(double lngRad, double latRad, double radiusM) {
    return {radiusM * std::cos(latRad) * std::cos(lngRad), radiusM * std::sin(latRad),
            radiusM * std::cos(latRad) * std::sin(lngRad)};
}

Horizon horizonAt(const VECTOR3& pos, const VECTOR3& axis) {
    const VECTOR3 up = unit(pos);
    // East is up x axis; at the poles it is undefined, and any horizontal
    // direction serves.
    VECTOR3 east = cross(up, axis);
    for (const VECTOR3& other : {VECTOR3{0.0, 0.0, 1.0}, VECTOR3{1.0, 0.0, 0.0}})
        if (!(length(east) > 1e-9)) east = cross(up, other);
    east = unit(east);
    return {east, up, cross(east, up)};
}

MATRIX3 levelAttitude(const VECTOR3& localPos, double headingRad) {
    const Horizon h = horizonAt(localPos, VECTOR3{0.0, 1.0, 0.0});
    const VECTOR3 forward = h.north * std::cos(headingRad) + h.east * std::sin(headingRad);
    const VECTOR3 right = cross(h.up, forward);
    // Columns are the vessel axes x (right), y (up), z (forward).
    return MATRIX3{right.x,   h.up.x,  forward.x, right.y,  h.up.y,
                   forward.y, right.z, h.up.z,    forward.z};
}

}  // namespace sim
