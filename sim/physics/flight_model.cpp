#include "flight_model.h"

#include <algorithm>
#include <cmath>

#include "flight_forces.h"
#include "sim.h"

namespace sim {

namespace {

/// The landing test: how often it looks, its limit on the square of the
/// distance moved and on the angle turned, each over the time it has run
/// (m^2/s, rad/s), and how long a vessel must keep within them.
constexpr double landingCheckS = 0.1;
constexpr double landingLimit = 1e-4;
constexpr double landingTimeS = 5.0;

/// The angle (rad) of the rotation between two attitudes.
double rotationAngle(const MATRIX3& a, const MATRIX3& b) {
    const MATRIX3 d = transposedProduct(a, b);
    return std::acos(std::clamp((d.m11 + d.m22 + d.m33 - 1.0) / 2.0, -1.0, 1.0));
}

/// An attitude turned by the rotation vector `angle` (rad, vessel frame):
/// r * exp([angle]x), by Rodrigues' formula, kept orthonormal.
MATRIX3 turned(const MATRIX3& r, const VECTOR3& angle) {
    const double t2 = dot(angle, angle);
    if (t2 == 0.0) return r;
    double s, c;  // sin(t) / t and (1 - cos(t)) / t^2
    if (t2 < 1e-8) {
        s = 1.0 - t2 / 6.0;
        c = 0.5 - t2 / 24.0;
    } else {
        const double t = std::sqrt(t2);
        s = std::sin(t) / t;
        c = (1.0 - std::cos(t)) / t2;
    }
    const double x = angle.x, y = angle.y, z = angle.z;
    const MATRIX3 e{
        1.0 - c * (y * y + z * z), -s * z + c * x * y,        s * y + c * x * z,
        s * z + c * x * y,         1.0 - c * (x * x + z * z), -s * x + c * y * z,
        -s * y + c * x * z,        s * x + c * y * z,         1.0 - c * (x * x + y * y)};
    const MATRIX3 m = product(r, e);
    // Columns are the vessel axes in global terms: rebuild them orthonormal
    // so that rounding never accumulates into a shear.
    const VECTOR3 ax = unit(VECTOR3{m.m11, m.m21, m.m31});
    const VECTOR3 az = unit(cross(ax, VECTOR3{m.m12, m.m22, m.m32}));
    const VECTOR3 ay = cross(az, ax);
    return MATRIX3{ax.x, ay.x, az.x, ax.y, ay.y, az.y, ax.z, ay.z, az.z};
}

/// A vector turned by the rotation vector `angle` (rad), by Rodrigues' formula.
VECTOR3 turnedVector(const VECTOR3& v, const VECTOR3& angle) {
    const double t = length(angle);
    if (t == 0.0) return v;
    const VECTOR3 k = angle * (1.0 / t);
    return v * std::cos(t) + cross(k, v) * std::sin(t) + k * (dot(k, v) * (1.0 - std::cos(t)));
}

VECTOR3 times(const VECTOR3& a, const VECTOR3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

void step(Vessel& v, Body& b, const World& world, double hS) {
    const double massKg = v.totalMass();
    if (!(massKg > 0.0)) return;
    const double radiusM = length(b.pos);
    const AtmosphereSample atm = standardAtmosphere(radiusM - world.radiusM);
    const VECTOR3 gravity = b.pos * (-world.gmM3s2 / (radiusM * radiusM * radiusM));
    const VECTOR3 air = tmul(b.rot, b.vel - world.frame->surfaceVelocity(b.pos));
    const double airspeed = length(air);

    Loads loads;
    thrusterLoads(v, atm.pressurePa, hS, loads);
    const AeroLoads aero = aerodynamicLoads(v, air, atm, massKg, hS);
    loads.add(aero.lift);
    loads.torque = loads.torque - times(aero.rateDamping, b.omega);
    // Drag that would stop the airflow within the step is scaled so that it
    // stops it exactly: the speed change a h / (1 + a h / v) of quadratic drag.
    const double dragAccel = length(aero.drag.force) / massKg;
    loads.add(aero.drag, airspeed > 0.0 ? 1.0 / (1.0 + dragAccel * hS / airspeed) : 0.0);
    loads.force = loads.force + v.pendingForce;
    loads.torque = loads.torque + v.pendingTorque;

    // What the ground must hold of a vessel at rest on it: the loads and the
    // weight, less the pull that carries the vessel round with the planet, in
    // the vessel frame of the pose it rests in (which placing it anew on
    // changed points may have turned).
    const VECTOR3 carried = cross(world.frame->spin, cross(world.frame->spin, b.pos));
    const auto weighedLoads = [&] {
        Loads weighed = loads;
        weighed.force = weighed.force + tmul(b.rot, (gravity - carried) * massKg);
        return weighed;
    };
    if (v.state.status == 1) {
        if (keepOnGround(v, b, world) && groundHolds(v, b.rot, unit(b.pos), weighedLoads())) {
            v.followPlanet(*world.end);
            b = bodyOf(v);
            v.lastForce = {0.0, 0.0, 0.0};
            return;
        }
        v.state.status = 0;  // the loads lift, push or tip it off its resting pose
    }

    const VECTOR3 inertia = v.definition().pmi * massKg;
    const VECTOR3 invInertia{inertia.x > 0.0 ? 1.0 / inertia.x : 0.0,
                             inertia.y > 0.0 ? 1.0 / inertia.y : 0.0,
                             inertia.z > 0.0 ? 1.0 / inertia.z : 0.0};
    const VECTOR3 velBefore = b.vel;
    b.vel = b.vel + (mul(b.rot, loads.force) * (1.0 / massKg) + gravity) * hS;
    // Euler's equations: I dw/dt = torque - w x (I w). The gyroscopic part
    // only turns the angular momentum in the vessel frame (by -w hS), so it
    // is applied as that turn: an explicit step of it would add momentum
    // every step and diverge once w hS nears 1 (a tumbling vessel).
    const VECTOR3 w = b.omega;
    b.omega = times(invInertia, turnedVector(times(inertia, w), w * -hS) + loads.torque * hS);
    const bool touching = groundContact(v, b, world, massKg, invInertia, hS);
    v.lastForce = tmul(b.rot, (b.vel - velBefore) * (massKg / hS));
    b.pos = b.pos + b.vel * hS;
    b.rot = turned(b.rot, b.omega * hS);

    // The simulator's landing test: a vessel on its points with no thrust
    // becomes landed once, for 5 s, each step has moved it over the turning
    // ground by less than sqrt(1e-4 t) m and turned it by less than 1e-4 t
    // rad, t the time since the test began or last failed (checked once t
    // reaches 0.1 s).
    FlightState::LandingTest& test = v.flight.landingTest;
    const PlanetFrame& end = *world.end;
    const VECTOR3 local = end.toLocal(b.pos);
    if (!touching || thrustEngaged(v)) {
        test.testing = false;
        return;
    }
    if (!test.testing) {
        test = {true, 0.0, local, b.rot};
        return;
    }
    test.sinceS += hS;
    if (test.sinceS < landingCheckS - 1e-9) return;
    const double moved2 = dot(local - test.pos, local - test.pos);
    const double turnedRad = rotationAngle(test.rot, b.rot);
    test.pos = local;
    test.rot = b.rot;
    if (moved2 / test.sinceS > landingLimit || turnedRad / test.sinceS > landingLimit) {
        test.sinceS = 0.0;
    } else if (test.sinceS > landingTimeS && groundHolds(v, b.rot, unit(b.pos), weighedLoads()) &&
               land(v, b, world, end)) {
        test.testing = false;
        v.lastForce = {0.0, 0.0, 0.0};
    }
}

}  // namespace

UpdateFrames::UpdateFrames(const PlanetFrame& planet, double dtS, StepTurn& turn)
    : dtS(dtS),
      stepS(dtS / physicsStepsOf(dtS)),
      steps(physicsStepsOf(dtS)),
      start(planet),
      firstStepEnd(turn.after(planet, stepS)) {}

void advanceFlight(Vessel& v, const UpdateFrames& frames) {
    // Before the forces, as the simulator's thrust update: the autopilot's
    // hover level, then the control surfaces.
    const double dtS = frames.dtS;
    if (v.navModes[NAVMODE_HOLDALT]) holdAltitude(v, v.sim.simTime() + dtS);
    v.moveControlSurfaces(dtS);
    if (v.totalMass() > 0.0 && dtS > 0.0) {
        const double hS = frames.stepS;
        World w{v.sim.planet().radiusM(), v.sim.planet().gmM3s2(), &frames.start,
                &frames.firstStepEnd};
        PlanetFrame later, laterEnd;  // the planet in the steps after the first
        Body b = bodyOf(v);
        for (int i = 0; i < frames.steps; ++i) {
            if (i > 0) {
                later = frames.start.after(i * hS);
                laterEnd = later.after(hS);
                w.frame = &later;
                w.end = &laterEnd;
            }
            step(v, b, w, hS);
        }
        VesselState& s = v.state;
        s.rpos = b.pos;
        s.rvel = b.vel;
        s.vrot = otherSpinSense(b.omega);
        v.setAttitude(b.rot);
    }
    v.pendingForce = {0.0, 0.0, 0.0};
    v.pendingTorque = {0.0, 0.0, 0.0};
}

}  // namespace sim
