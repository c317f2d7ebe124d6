#include "frames.h"

namespace sim {

MATRIX3 rotationFromEuler(const VECTOR3& arot) {
    const double ca = std::cos(arot.x), sa = std::sin(arot.x);
    const double cb = std::cos(arot.y), sb = std::sin(arot.y);
    const double cg = std::cos(arot.z), sg = std::sin(arot.z);
    return MATRIX3{cb * cg,
                   -cb * sg,
                   sb,
                   sa * sb * cg + ca * sg,
                   -sa * sb * sg + ca * cg,
                   -sa * cb,
                   -ca * sb * cg + sa * sg,
                   ca * sb * sg + sa * cg,
                   ca * cb};
}

VECTOR3 eulerFromRotation(const MATRIX3& r) {
    const double sb = r.m13 < -1.0 ? -1.0 : (r.m13 > 1.0 ? 1.0 : r.m13);
    const double beta = std::asin(sb);
    if (std::fabs(sb) < 1.0 - 1e-12) {
        return {std::atan2(-r.m23, r.m33), beta, std::atan2(-r.m12, r.m11)};
    }
    // Gimbal lock: only alpha + gamma (or alpha - gamma) is defined.
    return {std::atan2(r.m32, r.m22), beta, 0.0};
}

VECTOR3 positionFromSurface(double lngRad, double latRad, double radiusM) {
    return {radiusM * std::cos(latRad) * std::cos(lngRad), radiusM * std::sin(latRad),
            radiusM * std::cos(latRad) * std::sin(lngRad)};
}

Horizon horizonAt(const VECTOR3& rpos) {
    const VECTOR3 up = unit(rpos);
    // East is up x (the body's axis, y): (-up.z, 0, up.x) made unit.
    const double across = std::sqrt(up.x * up.x + up.z * up.z);
    // At the poles east is undefined; any horizontal direction serves.
    const VECTOR3 east = across < 1e-12 ? unit(cross(up, VECTOR3{0.0, 0.0, 1.0}))
                                        : VECTOR3{-up.z, 0.0, up.x} * (1.0 / across);
    return {east, up, cross(east, up)};
}

MATRIX3 levelAttitude(const VECTOR3& rpos, double headingRad) {
    const Horizon h = horizonAt(rpos);
    const VECTOR3 forward = h.north * std::cos(headingRad) + h.east * std::sin(headingRad);
    const VECTOR3 right = cross(h.up, forward);
    // Columns are the vessel axes x (right), y (up), z (forward) in global terms.
    return MATRIX3{right.x,   h.up.x,  forward.x, right.y,  h.up.y,
                   forward.y, right.z, h.up.z,    forward.z};
}

}  // namespace sim
