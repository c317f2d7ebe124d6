// Vector algebra and the frames of a vessel: its own frame, the global frame
// (the simulator's: ecliptic and equinox of J2000, relative to the reference
// body), the planet-local frame turning with the planet, and the local
// horizon.
//
// The frames are the simulator's, left-handed, and so are its rotation
// matrices; the algebra here is the plain one. Its one consequence: the
// simulator's angular velocities (VROT, a status record's vrot) turn a
// vessel the other way from the angular velocity of these formulas, which
// the flight model uses; otherSpinSense converts.
#pragma once

#include <cmath>

#include "orbiter_types.h"

// Vector arithmetic; at global scope, where VECTOR3 lives, so that it is found
// wherever a VECTOR3 is used.
inline VECTOR3 operator+(const VECTOR3& a, const VECTOR3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline VECTOR3 operator-(const VECTOR3& a, const VECTOR3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline VECTOR3 operator*(const VECTOR3& a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
inline VECTOR3 operator*(double k, const VECTOR3& a) {
    return a * k;
}

namespace sim {

inline double dot(const VECTOR3& a, const VECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline VECTOR3 cross(const VECTOR3& a, const VECTOR3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const VECTOR3& a) {
    return std::sqrt(dot(a, a));
}
inline VECTOR3 unit(const VECTOR3& a) {
    const double l = length(a);
    return l > 0.0 ? a * (1.0 / l) : VECTOR3{0.0, 0.0, 0.0};
}

/// An angle less its whole turns: std::fmod(rad, 2 pi), bit for bit, the
/// few turns of a planet's day found without fmod's long division.
double lessWholeTurns(double rad);

/// m v, and the transpose's m^T v (for a rotation, its inverse).
inline VECTOR3 mul(const MATRIX3& m, const VECTOR3& v) {
    return {m.m11 * v.x + m.m12 * v.y + m.m13 * v.z, m.m21 * v.x + m.m22 * v.y + m.m23 * v.z,
            m.m31 * v.x + m.m32 * v.y + m.m33 * v.z};
}
inline VECTOR3 tmul(const MATRIX3& m, const VECTOR3& v) {
    return {m.m11 * v.x + m.m21 * v.y + m.m31 * v.z, m.m12 * v.x + m.m22 * v.y + m.m32 * v.z,
            m.m13 * v.x + m.m23 * v.y + m.m33 * v.z};
}
/// a b, and a^T b.
MATRIX3 product(const MATRIX3& a, const MATRIX3& b);
MATRIX3 transposedProduct(const MATRIX3& a, const MATRIX3& b);

/// The simulator's rotation of Euler angles (alpha, beta, gamma), vessel
/// frame to the frame they are given in: R = Rx'(alpha) Ry'(beta) Rz'(gamma)
/// with Rx'(a) = [[1,0,0],[0,cos a,sin a],[0,-sin a,cos a]] and its kin, so
/// that m13 = -sin beta, m23 = sin alpha cos beta, m12 = cos beta sin gamma.
MATRIX3 rotationFromEuler(const VECTOR3& arot);
/// Its inverse, as the simulator writes AROT: alpha = atan2(m23, m33), beta =
/// -asin(m13), gamma = atan2(m12, m11); gamma = 0 where beta is +-90 degrees.
VECTOR3 eulerFromRotation(const MATRIX3& r);

/// The same angular velocity in the other sense: the simulator's (VROT, a
/// status record's vrot) from this algebra's, or this algebra's from the
/// simulator's.
inline VECTOR3 otherSpinSense(const VECTOR3& omega) {
    return omega * -1.0;
}

/// A point at longitude, latitude (rad) and radius (m) in the planet-local
/// frame, whose y axis is the spin axis: (cos lat cos lng, sin lat, cos lat
/// sin lng) r, so that the longitude is atan2(z, x).
VECTOR3 positionFromSurface(double lngRad, double latRad, double radiusM);
/// The local horizon at a position: east, up, north, as unit vectors, in the
/// frame the position and `axis` (the planet's spin axis, towards its north
/// pole) are given in.
struct Horizon {
    VECTOR3 east, up, north;
};
Horizon horizonAt(const VECTOR3& pos, const VECTOR3& axis);
/// The attitude of a vessel level at a planet-local position, nose along the
/// heading (rad, clockwise from north): vessel frame to planet-local frame.
MATRIX3 levelAttitude(const VECTOR3& localPos, double headingRad);

}  // namespace sim
