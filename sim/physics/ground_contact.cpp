// The ground under the touchdown points: each point's spring and damper
// along the local vertical, friction along the wheels, wheel brakes, and the
// landed state of a vessel at rest on its points.
//
// The spring and damper act implicitly (backward Euler), as a soft
// constraint solved by sequential impulses: stable for a 10 kg vessel as for
// a 25 t one at any step length, and the simulator's law, k * min(depth, 1 m)
// + c * sinking speed, once the step is resolved: below a metre the spring
// pushes no harder. Friction impulses stop a point's sliding at most, never
// reverse it, and stay within the simulator's friction: mu times the
// spring's force at the depth, no deeper than 0.1 m, faded below 10 m/s.

#include <algorithm>
#include <array>
#include <cmath>

#include "flight_forces.h"
#include "flight_model.h"
#include "sim.h"

namespace sim {

namespace {

/// A point this close above the surface counts as touching it: the rounding
/// of positions at the planet's radius is about a nanometre.
constexpr double touchToleranceM = 1e-6;
constexpr int solverSweeps = 3;
/// A landed vessel is placed anew when its mass or a spring changed by this
/// fraction.
constexpr double restMassTolerance = 0.01;
constexpr int maxRestRounds = 100;
/// Beyond this depth a point's spring pushes no harder.
constexpr double springTravelM = 1.0;
/// Friction presses with the spring's force at this depth at most, and
/// fades below this sliding speed, as the simulator's.
constexpr double frictionTravelM = 0.1;
constexpr double frictionFadeMps = 10.0;

/// The simulator's friction force (N) of a point pressed in by depthM,
/// sliding at speedMps: mu times the spring's force at the depth (capped),
/// times sqrt(0.1 |v|) below 10 m/s.
double frictionN(double mu, double stiffness, double depthM, double speedMps) {
    const double slide = std::fabs(speedMps);
    const double fade = slide < frictionFadeMps ? std::sqrt(slide / frictionFadeMps) : 1.0;
    return mu * stiffness * std::min(depthM, frictionTravelM) * fade;
}

using Points = std::array<VECTOR3, 3>;

Points pointsOf(const Vessel& v) {
    return {v.touchdown.front, v.touchdown.left, v.touchdown.right};
}

/// Whether a vessel with its centre of mass at `pos` stands higher above a
/// sphere of radius surfaceM than its farthest touchdown point reaches: no
/// point lies farther from the centre of mass than its own length, so such a
/// vessel touches the sphere nowhere.
bool beyondReach(const TouchdownPoints& t, const VECTOR3& pos, double surfaceM) {
    const double reach2 =
        std::max(dot(t.front, t.front), std::max(dot(t.left, t.left), dot(t.right, t.right)));
    const double heightM = length(pos) - surfaceM;
    return heightM > 0.0 && heightM * heightM > reach2;
}

VECTOR3 alongPlane(const VECTOR3& a, const VECTOR3& normal) {
    return a - normal * dot(a, normal);
}

/// The wheels' friction directions in the ground plane, vessel frame:
/// longitudinal from the midpoint of the mains to the nose wheel, lateral
/// from the left main to the right one.
struct WheelAxes {
    VECTOR3 lng, lat;
};

WheelAxes wheelAxes(const Points& p, const VECTOR3& up) {
    VECTOR3 lng = unit(alongPlane(p[0] - (p[1] + p[2]) * 0.5, up));
    if (length(lng) == 0.0) lng = unit(alongPlane({0.0, 0.0, 1.0}, up));
    if (length(lng) == 0.0) lng = unit(alongPlane({0.0, 1.0, 0.0}, up));
    VECTOR3 lat = alongPlane(p[2] - p[1], up);
    lat = unit(lat - lng * dot(lat, lng));
    if (length(lat) == 0.0) lat = cross(up, lng);
    return {lng, lat};
}

/// Longitudinal friction of a point: a held wheel brake raises a main
/// wheel's towards its lateral friction.
double lngFriction(const Vessel& v, int point) {
    const TouchdownSpring& s = v.springs[point];
    if (point == 0) return s.muLng;
    const double brake =
        std::clamp(point == 1 ? v.controls.leftBrake : v.controls.rightBrake, 0.0, 1.0);
    return s.muLng + (s.mu - s.muLng) * brake;
}

/// The normal loads (N) on three points that together press `pressN` along
/// `up` (vessel frame; `ax` two directions across it) and balance the tilting
/// part of `torque`; false if the points stand in a line or one of them would
/// have to pull.
bool pointLoads(const Points& p, const VECTOR3& up, const WheelAxes& ax, double pressN,
                const VECTOR3& torque, double loads[3]) {
    // The loads' moment, w x up with w = sum of load * point, must cancel
    // the tilting moment: w in the plane = torque x up.
    const VECTOR3 t = cross(torque, up);
    const double a[3] = {dot(p[0], ax.lng), dot(p[1], ax.lng), dot(p[2], ax.lng)};
    const double b[3] = {dot(p[0], ax.lat), dot(p[1], ax.lat), dot(p[2], ax.lat)};
    const double r[3] = {pressN, dot(t, ax.lng), dot(t, ax.lat)};
    const double det =
        (a[1] * b[2] - a[2] * b[1]) - (a[0] * b[2] - a[2] * b[0]) + (a[0] * b[1] - a[1] * b[0]);
    const double span = std::max({length(p[1] - p[0]), length(p[2] - p[0]), length(p[2] - p[1])});
    if (!(std::fabs(det) > 1e-9 * span * span)) return false;
    const double d[3] = {r[0] * (a[1] * b[2] - a[2] * b[1]) - (r[1] * b[2] - a[2] * r[2]) +
                             (r[1] * b[1] - a[1] * r[2]),
                         (r[1] * b[2] - a[2] * r[2]) - r[0] * (a[0] * b[2] - a[2] * b[0]) +
                             (a[0] * r[2] - r[1] * b[0]),
                         (a[1] * r[2] - r[1] * b[1]) - (a[0] * r[2] - r[1] * b[0]) +
                             r[0] * (a[0] * b[1] - a[1] * b[0])};
    for (int i = 0; i < 3; ++i) {
        loads[i] = d[i] / det;
        if (loads[i] < -1e-9 * std::fabs(pressN)) return false;
        loads[i] = std::max(loads[i], 0.0);
    }
    return true;
}

/// The plane through three points: its normal towards the centre of mass
/// (the origin) and the height of the centre of mass above it.
bool plane(const Points& q, VECTOR3& up, double& heightM) {
    const VECTOR3 n = cross(q[1] - q[0], q[2] - q[0]);
    if (!(length(n) > 0.0)) return false;
    up = unit(n);
    heightM = -dot(q[0], up);
    if (heightM < 0.0 || (heightM == 0.0 && up.y < 0.0)) {
        up = up * -1.0;
        heightM = -heightM;
    }
    return true;
}

/// The rotation that takes the vessel-frame axes (right, up, forward) to the
/// global ones.
MATRIX3 fromAxes(const VECTOR3& right, const VECTOR3& rightG, const VECTOR3& up, const VECTOR3& upG,
                 const VECTOR3& fwd, const VECTOR3& fwdG) {
    const auto row = [&](double r, double u, double f) {
        return VECTOR3{r * right.x + u * up.x + f * fwd.x, r * right.y + u * up.y + f * fwd.y,
                       r * right.z + u * up.z + f * fwd.z};
    };
    const VECTOR3 x = row(rightG.x, upG.x, fwdG.x), y = row(rightG.y, upG.y, fwdG.y),
                  z = row(rightG.z, upG.z, fwdG.z);
    return MATRIX3{x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
}

/// How a vessel rests on its points with its weight pressing each into the
/// ground by load / stiffness: the plane of the pressed-in points (its normal
/// in the vessel frame) and the height of the centre of mass above it.
struct RestShape {
    VECTOR3 up{};
    double heightM = 0.0;
    double loads[3]{};
};

/// At a latitude (rad) on the turning planet: the weight there is less what
/// carries the vessel round with the planet.
bool restShape(const Vessel& v, const World& w, double latRad, RestShape& shape) {
    const double massKg = v.totalMass();
    const double spin2 = dot(w.frame->spin, w.frame->spin);
    const double coslat2 = std::cos(latRad) * std::cos(latRad);
    const Points p = pointsOf(v);
    Points q = p;
    VECTOR3& up = shape.up;
    double& heightM = shape.heightM;
    double* loads = shape.loads;
    // The sinking tilts the plane, which shifts the loads, which changes the
    // sinking: repeat until the points stay put. Each round shrinks the change
    // by weight * height / (stiffness * wheelbase^2); a vessel for which that
    // reaches 1 would topple off its springs, and finds no rest.
    double lastShiftM = INFINITY;
    for (int round = 0;; ++round) {
        if (!plane(q, up, heightM) || round == maxRestRounds) return false;
        const double r = w.radiusM + heightM;
        const double gravity = w.gmM3s2 / (r * r) - spin2 * r * coslat2;
        if (!pointLoads(p, up, wheelAxes(p, up), massKg * gravity, {0.0, 0.0, 0.0}, loads))
            return false;
        double shiftM = 0.0;
        for (int i = 0; i < 3; ++i) {
            // A spring pressed past its travel pushes no harder: no rest.
            const double pressM = loads[i] / v.springs[i].stiffness;
            if (!(pressM <= springTravelM)) return false;
            // The ground is a sphere: a point t out from below the centre of
            // mass meets it t^2 / 2r below the tangent plane.
            const double out2 = dot(alongPlane(p[i], up), alongPlane(p[i], up));
            const VECTOR3 sunk = p[i] + up * (pressM + out2 / (2.0 * r));
            shiftM = std::max(shiftM, length(sunk - q[i]));
            q[i] = sunk;
        }
        if (shiftM < 1e-12) return true;
        if (!(shiftM < lastShiftM)) return false;  // the change grows: it topples
        lastShiftM = shiftM;
    }
}

/// Notes what a landed vessel's pose is made from (where it stands, its mass
/// and points), and the normal loads its points carry in it.
void noteRest(Vessel& v, const double (&loads)[3]) {
    const VesselState& s = v.state;
    const Points p = pointsOf(v);
    FlightState& f = v.flight;
    f.restValid = true;
    f.rest = {s.surfLng,
              s.surfLat,
              s.surfHdg,
              v.totalMass(),
              {p[0], p[1], p[2]},
              {v.springs[0].stiffness, v.springs[1].stiffness, v.springs[2].stiffness}};
    for (int i = 0; i < 3; ++i) {
        f.groundForceN[i][0] = loads[i];
        f.groundForceN[i][1] = f.groundForceN[i][2] = 0.0;
    }
}

/// Stands a vessel in its resting pose at a surface position and heading
/// (rad), the plane of the pressed-in points on the surface: where it stands
/// on the planet (the state's surface fields), and where that is now.
bool restPose(Vessel& v, const PlanetFrame& planet, const World& w, double lng, double lat,
              double hdg) {
    RestShape shape;
    if (!restShape(v, w, lat, shape)) return false;
    const VECTOR3& up = shape.up;
    const Horizon h = horizonAt(positionFromSurface(lng, lat, 1.0), VECTOR3{0.0, 1.0, 0.0});
    const VECTOR3 heading = h.north * std::cos(hdg) + h.east * std::sin(hdg);
    // The nose keeps the heading; a vessel standing on its tail points its
    // top along it instead.
    VECTOR3 fwd = unit(alongPlane({0.0, 0.0, 1.0}, up));
    if (length(fwd) < 0.5) fwd = unit(alongPlane({0.0, 1.0, 0.0}, up));
    VesselState& s = v.state;
    s.surfLng = lng;
    s.surfLat = lat;
    s.surfHdg = hdg;
    s.surfAlt = shape.heightM;
    s.surfRot = fromAxes(cross(up, fwd), cross(h.up, heading), up, h.up, fwd, heading);
    v.followPlanet(planet);
    noteRest(v, shape.loads);
    return true;
}

bool same(const VECTOR3& a, const VECTOR3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

/// Springs within the tolerance of the resting pose's: a module that makes
/// its springs from the mass changes them as the tanks drain.
bool sameSprings(const std::array<TouchdownSpring, 3>& now, const std::array<double, 3>& rest) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(now[i].stiffness - rest[i]) <= restMassTolerance * rest[i])) return false;
    return true;
}

bool restPoseHolds(const Vessel& v) {
    const FlightState& f = v.flight;
    const VesselState& s = v.state;
    const Points p = pointsOf(v);
    return f.restValid && f.rest.lng == s.surfLng && f.rest.lat == s.surfLat &&
           f.rest.hdg == s.surfHdg && same(f.rest.points[0], p[0]) &&
           same(f.rest.points[1], p[1]) && same(f.rest.points[2], p[2]) &&
           sameSprings(v.springs, f.rest.stiffness) &&
           std::fabs(v.totalMass() - f.rest.massKg) <= restMassTolerance * f.rest.massKg;
}

/// A row of the contact problem: an impulse along `dir` at a point.
struct Row {
    VECTOR3 dir;             // vessel frame, unit
    VECTOR3 arm;             // point x dir: the rate that moves the point along dir
    VECTOR3 velPerImpulse;   // dir / mass of the body
    VECTOR3 ratePerImpulse;  // inverse inertia times arm
    double mass;             // impulse per unit change of the point's speed along dir
    double impulse = 0.0;
};

/// The body's velocities in the vessel frame while the impulses act.
struct Motion {
    VECTOR3 vel, omega;
};

Row makeRow(const VECTOR3& point, const VECTOR3& dir, double invMassKg, const VECTOR3& invI) {
    Row r;
    r.dir = dir;
    r.arm = cross(point, dir);
    r.velPerImpulse = dir * invMassKg;
    r.ratePerImpulse = {r.arm.x * invI.x, r.arm.y * invI.y, r.arm.z * invI.z};
    r.mass = 1.0 / (invMassKg + dot(r.arm, r.ratePerImpulse));
    return r;
}

double speedAlong(const Row& r, const Motion& m) {
    return dot(r.dir, m.vel) + dot(r.arm, m.omega);
}

void push(Row& r, Motion& m, double impulse) {
    m.vel = m.vel + r.velPerImpulse * impulse;
    m.omega = m.omega + r.ratePerImpulse * impulse;
    r.impulse += impulse;
}

void rub(Row& r, Motion& m, double limit) {
    limit = std::max(limit, 0.0);
    const double wanted = std::clamp(r.impulse - speedAlong(r, m) * r.mass, -limit, limit);
    push(r, m, wanted - r.impulse);
}

}  // namespace

bool touchesGround(const Vessel& v) {
    // Spares the modules' many contact queries in flight the points' positions.
    const double surfaceM = v.sim.planet().radiusM() + touchToleranceM;
    if (beyondReach(v.touchdown, v.state.rpos, surfaceM)) return false;
    const MATRIX3 rot = v.attitude();
    for (const VECTOR3& p : pointsOf(v))
        if (length(v.state.rpos + mul(rot, p)) <= surfaceM) return true;
    return false;
}

bool groundContact(Vessel& v, Body& b, const World& w, double massKg, const VECTOR3& invI,
                   double hS) {
    const Points p = pointsOf(v);
    double(&forces)[3][3] = v.flight.groundForceN;
    double depth[3];
    bool any = false;
    // A metre to spare for the rounding of the points' positions.
    if (!beyondReach(v.touchdown, b.pos, w.radiusM + 1.0)) {
        for (int i = 0; i < 3; ++i) {
            depth[i] = w.radiusM - length(b.pos + mul(b.rot, p[i]));
            any = any || depth[i] > 0.0;
        }
    }
    if (!any) {
        for (auto& f : forces)
            f[0] = f[1] = f[2] = 0.0;
        return false;
    }

    const VECTOR3 up = tmul(b.rot, unit(b.pos));
    const WheelAxes ax = wheelAxes(p, up);
    const double invMassKg = 1.0 / massKg;

    struct Contact {
        int point;
        Row normal, lng, lat;
        double bias;
        double lngCapN, latCapN;  // the friction of the point's depth and sliding
        double softness;          // of the spring and damper over the step
        double softMass;          // of the normal row, spring and damper included
    };
    Contact contacts[3];
    int count = 0;
    // The motion over the ground, which turns with the planet. The step moves
    // the vessel in a straight line, so the ground's velocity is the one that
    // takes its point along the chord of its arc: the velocity halfway along.
    const VECTOR3 ahead = w.frame->surfaceVelocity(b.pos) * (0.5 * hS);
    const VECTOR3 groundVel = w.frame->surfaceVelocity(b.pos + ahead);
    const VECTOR3 groundRate = tmul(b.rot, w.frame->spin);
    Motion m{tmul(b.rot, b.vel - groundVel), b.omega - groundRate};
    const Motion start = m;
    for (int i = 0; i < 3; ++i) {
        const TouchdownSpring& spring = v.springs[i];
        // Backward Euler for k * depth + c * sinking speed: the normal impulse
        // lambda over the step satisfies u + bias + softness * lambda = 0 for
        // the point's final separating speed u. Past the spring's travel its
        // force stays k * travel, and only the damper answers the motion.
        const bool capped = depth[i] >= springTravelM;
        const double k = capped ? 0.0 : spring.stiffness;
        const double pushN = capped ? spring.stiffness * springTravelM : k * depth[i];
        const double give = spring.damping + hS * k;
        if (depth[i] <= 0.0 || !(give > 0.0)) {
            forces[i][0] = forces[i][1] = forces[i][2] = 0.0;
            continue;
        }
        Contact& ct = contacts[count++];
        ct = {i,
              makeRow(p[i], up, invMassKg, invI),
              makeRow(p[i], ax.lng, invMassKg, invI),
              makeRow(p[i], ax.lat, invMassKg, invI),
              -pushN / give,
              0.0,
              0.0,
              1.0 / (hS * give),
              0.0};
        ct.lngCapN =
            frictionN(lngFriction(v, i), spring.stiffness, depth[i], speedAlong(ct.lng, start));
        ct.latCapN = frictionN(spring.mu, spring.stiffness, depth[i], speedAlong(ct.lat, start));
        ct.softMass = 1.0 / (1.0 / ct.normal.mass + ct.softness);
        push(ct.normal, m, forces[i][0] * hS);
        push(ct.lng, m, forces[i][1] * hS);
        push(ct.lat, m, forces[i][2] * hS);
    }
    for (int sweep = 0; sweep < solverSweeps; ++sweep) {
        for (int i = 0; i < count; ++i) {
            Contact& ct = contacts[i];
            Row& n = ct.normal;
            const double change =
                -(speedAlong(n, m) + ct.bias + ct.softness * n.impulse) * ct.softMass;
            push(n, m, std::max(change, -n.impulse));  // the ground pushes, never pulls
            rub(ct.lng, m, ct.lngCapN * hS);
            rub(ct.lat, m, ct.latCapN * hS);
        }
    }
    for (int i = 0; i < count; ++i) {
        const Contact& ct = contacts[i];
        forces[ct.point][0] = ct.normal.impulse / hS;
        forces[ct.point][1] = ct.lng.impulse / hS;
        forces[ct.point][2] = ct.lat.impulse / hS;
    }
    b.vel = mul(b.rot, m.vel) + groundVel;
    b.omega = m.omega + groundRate;
    return true;
}

bool groundHolds(const Vessel& v, const MATRIX3& rot, const VECTOR3& upGlobal, const Loads& loads) {
    const VECTOR3 up = tmul(rot, upGlobal);
    const double pressN = -dot(loads.force, up);
    if (!(pressN > 0.0)) return false;
    const Points p = pointsOf(v);
    double n[3];
    const WheelAxes ax = wheelAxes(p, up);
    if (!pointLoads(p, up, ax, pressN, loads.torque, n)) return false;
    double lngCapN = 0.0, yawCapNm = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double muLng = lngFriction(v, i);
        const double mu = v.springs[i].mu;
        lngCapN += muLng * n[i];
        // A turn about the vertical moves each point across its arm.
        const VECTOR3 arm = alongPlane(p[i], up);
        const double armM = length(arm);
        if (armM > 0.0) {
            const VECTOR3 across = cross(up, arm) * (1.0 / armM);
            yawCapNm +=
                n[i] * armM *
                (muLng * std::fabs(dot(across, ax.lng)) + mu * std::fabs(dot(across, ax.lat)));
        }
    }
    double latCapN = 0.0;
    for (int i = 0; i < 3; ++i)
        latCapN += v.springs[i].mu * n[i];
    const VECTOR3 sideways = alongPlane(loads.force, up);
    return std::fabs(dot(sideways, ax.lng)) <= lngCapN &&
           std::fabs(dot(sideways, ax.lat)) <= latCapN &&
           std::fabs(dot(loads.torque, up)) <= yawCapNm;
}

bool keepOnGround(Vessel& v, Body& b, const World& w) {
    const VesselState& s = v.state;
    if (restPoseHolds(v)) return true;
    if (!restPose(v, *w.frame, w, s.surfLng, s.surfLat, s.surfHdg)) return false;
    b = bodyOf(v);
    return true;
}

bool land(Vessel& v, Body& b, const World& w, const PlanetFrame& planet) {
    VesselState& s = v.state;
    // The heading is the state's own answer, so the state takes the body first.
    s.rpos = b.pos;
    v.setAttitude(b.rot);
    const VECTOR3 local = planet.toLocal(b.pos);
    const double lng = std::atan2(local.z, local.x);
    const double lat = std::asin(std::clamp(local.y / length(local), -1.0, 1.0));
    if (!restPose(v, planet, w, lng, lat, v.heading())) return false;
    s.status = 1;
    b = bodyOf(v);
    return true;
}

void standOnGround(Vessel& v) {
    noteRest(v, {0.0, 0.0, 0.0});
    v.followPlanet(v.sim.planetFrame());
}

void placeOnGround(Vessel& v) {
    VesselState& s = v.state;
    const Sim& sim = v.sim;
    const World w{sim.planet().radiusM(), sim.planet().gmM3s2(), &sim.planetFrame(),
                  &sim.planetFrame()};
    if (restPose(v, *w.frame, w, s.surfLng, s.surfLat, s.surfHdg)) return;
    const double lowest = std::min({v.touchdown.front.y, v.touchdown.left.y, v.touchdown.right.y});
    v.placeInFlight(s.surfLng, s.surfLat, -lowest, s.surfHdg);
}

}  // namespace sim
