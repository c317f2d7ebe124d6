// Thrusters: thrust by level and ambient pressure, fuel drawn from their
// tanks; and the hold-altitude mode, which throttles the hover group.

#include <algorithm>
#include <cmath>

#include "flight_forces.h"

namespace sim {

namespace {

/// Hold altitude: the climb rate wanted per metre of altitude error, its
/// limit, and the time in which the hover thrust should reach that rate.
constexpr double holdClimbPerErrorPerS = 0.1;
constexpr double holdClimbLimitMps = 20.0;
constexpr double holdResponseS = 1.0;

/// A thruster with no propellant to draw on gives nothing and drops to level
/// 0, however it was set; a tank refilled later does not bring the level back.
bool hasPropellant(const Thruster& t) {
    return t.tank && t.tank->mass > 0.0;
}

bool canFire(const Thruster& t) {
    return t.max0 > 0.0 && hasPropellant(t) && t.tank->efficiency > 0.0 && t.isp0 > 0.0;
}

/// With a reference pressure and impulse, thrust and impulse fall linearly
/// with ambient pressure, to isp_ref / isp0 of their vacuum values at p_ref.
double pressureFactor(const Thruster& t, double pressurePa) {
    if (!(t.ispRef > 0.0) || !(t.pRef > 0.0)) return 1.0;
    return std::max(0.0, 1.0 - pressurePa * (t.isp0 - t.ispRef) / (t.pRef * t.isp0));
}

/// The thrust (N) of a thruster over a step, its fuel burnt. Fuel flow is
/// thrust / (efficiency * isp), which the pressure factor leaves unchanged;
/// a tank that runs dry within the step gives thrust for the part it feeds.
double burn(Thruster& t, double pressurePa, double hS) {
    if (!(t.level > 0.0) || !canFire(t)) return 0.0;
    Propellant& tank = *t.tank;
    const double vacuumN = t.level * t.max0;
    const double needKg = vacuumN / (tank.efficiency * t.isp0) * hS;
    double fed = 1.0;
    if (needKg >= tank.mass) {
        fed = tank.mass / needKg;
        tank.mass = 0.0;
    } else {
        tank.mass -= needKg;
    }
    return vacuumN * pressureFactor(t, pressurePa) * fed;
}

void addThrust(Thruster& t, double pressurePa, double hS, Loads& out) {
    const double thrustN = burn(t, pressurePa, hS);
    if (thrustN > 0.0) out.add(unit(t.dir) * thrustN, t.pos);
}

}  // namespace

bool thrustEngaged(const Vessel& v) {
    for (const auto& t : v.thrusters)
        if (t->level > 0.0 && canFire(*t)) return true;
    return false;
}

void thrusterLoads(Vessel& v, double pressurePa, double hS, Loads& out) {
    for (const auto& t : v.thrusters) {
        if (!hasPropellant(*t)) t->level = 0.0;
        addThrust(*t, pressurePa, hS, out);
    }
}

void holdAltitude(Vessel& v, double endS) {
    const double dtS = endS - v.holdSinceS;
    if (!(dtS > 0.0)) return;
    v.holdSinceS = endS;
    const double climbMps = v.verticalSpeed();
    const double measuredMps2 = (climbMps - v.holdClimbMps) / dtS;
    v.holdClimbMps = climbMps;
    ThrusterGroup* hover = v.group(THGROUP_HOVER);
    if (!hover) return;
    const double wantedMps = std::clamp(-holdClimbPerErrorPerS * (v.altitudeM() - v.holdAltitudeM),
                                        -holdClimbLimitMps, holdClimbLimitMps);
    double fullN = 0.0;  // of the vacuum ratings, whichever way the thrusters point
    for (const Thruster* t : hover->thrusters)
        fullN += t->max0;
    const double massKg = v.totalMass();
    if (!(fullN > 0.0) || !(massKg > 0.0)) return;
    const double change = std::clamp(
        ((wantedMps - climbMps) / holdResponseS - measuredMps2) / (fullN / massKg), -dtS, dtS);
    for (Thruster* t : hover->thrusters)
        t->level = std::clamp(t->level + change, 0.0, 1.0);
}

}  // namespace sim
