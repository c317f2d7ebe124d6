// Vector algebra and the frames of a vessel: its own frame, the global frame
// of the reference body, and the local horizon.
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

inline constexpr double earthRadiusM = 6371010.0;
inline constexpr double earthMuM3s2 = 3.986004418e14;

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

/// Rows of a rotation that maps vessel-frame vectors into the global frame.
inline VECTOR3 mul(const MATRIX3& m, const VECTOR3& v) {
    return {m.m11 * v.x + m.m12 * v.y + m.m13 * v.z, m.m21 * v.x + m.m22 * v.y + m.m23 * v.z,
            m.m31 * v.x + m.m32 * v.y + m.m33 * v.z};
}
inline VECTOR3 tmul(const MATRIX3& m, const VECTOR3& v) {
    return {m.m11 * v.x + m.m21 * v.y + m.m31 * v.z, m.m12 * v.x + m.m22 * v.y + m.m32 * v.z,
            m.m13 * v.x + m.m23 * v.y + m.m33 * v.z};
}

/// The rotation of Euler angles (alpha, beta, gamma) about x, y and z:
/// R = Rx(alpha) * Ry(beta) * Rz(gamma), vessel frame to global frame.
MATRIX3 rotationFromEuler(const VECTOR3& arot);
/// The inverse of rotationFromEuler for a proper rotation.
VECTOR3 eulerFromRotation(const MATRIX3& r);

/// Global position of a point at longitude, latitude (rad) and radius (m);
/// the body's axis is the global y axis.
VECTOR3 positionFromSurface(double lngRad, double latRad, double radiusM);
/// The local horizon at a global position: east, up, north, as unit vectors.
struct Horizon {
    VECTOR3 east, up, north;
};
Horizon horizonAt(const VECTOR3& rpos);
/// The attitude of a vessel level on the surface, nose along the heading (rad,
/// clockwise from north).
MATRIX3 levelAttitude(const VECTOR3& rpos, double headingRad);

}  // namespace sim
