// Aerodynamic forces as the simulator's two models give them: for a vessel
// with airfoils, the airfoils through the modules' own coefficient
// functions, control surfaces, variable drag elements and rotational drag;
// for one without, the older model of body drag coefficients, moment scales
// and rotational drag.

#include <cmath>

#include "flight_forces.h"
#include "sim.h"

namespace sim {

namespace {

/// The one viscosity of air the simulator's Reynolds numbers take, Pa s.
constexpr double airViscosityPaS = 1.7894e-5;

/// Rotational drag (N m s per axis) no stronger than stops a rate within a
/// step of hS: the simulator's limit, which the older model lacks (there a
/// strong drag reverses the rate and grows without bound).
VECTOR3 cappedDamping(const VECTOR3& dampingNms, const Vessel& v, double massKg, double hS) {
    const VECTOR3 stop = v.definition().pmi * (massKg / hS);
    return {std::min(dampingNms.x, stop.x), std::min(dampingNms.y, stop.y),
            std::min(dampingNms.z, stop.z)};
}

/// The older model, for a vessel without airfoils.
AeroLoads bodyLoads(const Vessel& v, const VECTOR3& air, const AtmosphereSample& atm, double massKg,
                    double hS) {
    AeroLoads out;
    const double speed = length(air);
    if (speed < 1e-8) return out;
    const double q = 0.5 * atm.densityKgM3 * speed * speed;
    const VECTOR3 along = air * (1.0 / speed);
    // Parasite drag: half each axis's coefficient times its cross section,
    // as the airflow sees them; the forward coefficient serves both ways
    // along z, as in the simulator.
    const VesselDefinition& d = v.definition();
    const VECTOR3& cs = d.crossSections;
    const double cwAreaM2 =
        0.5 * (cs.x * d.cw[2] * std::fabs(along.x) + cs.y * d.cw[3] * std::fabs(along.y) +
               cs.z * d.cw[0] * std::fabs(along.z));
    out.drag.force = along * (-cwAreaM2 * q);
    // Moments that turn the nose into the airflow (the elevator trim shifts
    // the pitch's), and rotational drag, all by size, mass and density.
    const double fac = d.size * massKg * atm.densityKgM3;
    const double aoa = std::atan2(-air.y, air.z);
    const double slip = std::atan2(air.x, air.z);
    const double trim =
        d.trimScale * v.controlLevels[static_cast<std::size_t>(AIRCTRL_ELEVATORTRIM)].level;
    out.lift.torque.x = fac * speed * cs.y * std::sin(aoa - trim) * d.pitchMomentScale;
    out.lift.torque.y = fac * speed * cs.x * std::sin(slip) * d.bankMomentScale;
    out.rateDamping = cappedDamping(d.rotDrag * fac, v, massKg, hS);
    return out;
}

/// The direction of a control surface's lift for a positive lift value. The
/// axis code names the hinge axis: surfaces hinged about x lift along y,
/// those hinged about y along x. With lift = -level * area * q * dCl, a
/// positive elevator level pushes the tail down (nose up), a positive rudder
/// level the tail left (nose right), and positive aileron levels on the
/// right (+x) and left (-x) ailerons roll the vessel to the right.
VECTOR3 liftDirection(const ControlSurface& c) {
    switch (c.axis) {
        case AIRCTRL_AXIS_YPOS:
            return {1.0, 0.0, 0.0};
        case AIRCTRL_AXIS_YNEG:
            return {-1.0, 0.0, 0.0};
        case AIRCTRL_AXIS_XPOS:
            return {0.0, 1.0, 0.0};
        case AIRCTRL_AXIS_XNEG:
            return {0.0, -1.0, 0.0};
        default:
            break;
    }
    switch (c.type) {
        case AIRCTRL_RUDDER:
        case AIRCTRL_RUDDERTRIM:
            return {1.0, 0.0, 0.0};
        case AIRCTRL_AILERON:
            return {0.0, c.ref.x > 0.0 ? 1.0 : -1.0, 0.0};
        default:
            return {0.0, 1.0, 0.0};
    }
}

}  // namespace

AeroLoads aerodynamicLoads(const Vessel& v, const VECTOR3& air, const AtmosphereSample& atm,
                           double massKg, double hS) {
    AeroLoads out;
    const double speed2 = dot(air, air);
    if (!(atm.densityKgM3 > 0.0) || !(speed2 > 0.0)) return out;
    // Without airfoils the simulator flies its older model, which knows
    // nothing of control surfaces and drag elements; with one, the body drag
    // coefficients and the older model's scales play no part.
    if (v.airfoils.empty()) return bodyLoads(v, air, atm, massKg, hS);
    // With no airflow along the vessel's axis nothing acts, as the simulator
    // has it.
    if (air.z == 0.0) return out;
    const double speed = std::sqrt(speed2);
    const double q = 0.5 * atm.densityKgM3 * speed2;
    const VECTOR3 against = air * (-1.0 / speed);
    const double mach = speed / atm.speedOfSoundMps;
    const double reynoldsPerM = speed * atm.densityKgM3 / airViscosityPaS;
    const VECTOR3& cs = v.definition().crossSections;

    for (const auto& a : v.airfoils) {
        if (!a->coeff) continue;
        // The angle in the airfoil's plane (y-z for vertical lift, x-z for
        // horizontal lift); lift lies in that plane, across the airflow.
        const bool vertical = a->align == LIFT_VERTICAL;
        const double side = vertical ? air.y : air.x;
        const double angle = std::atan2(-side, air.z);
        const double inPlane = std::sqrt(side * side + air.z * air.z);
        double cl = 0.0, cm = 0.0, cd = 0.0;
        v.sim.airfoilCoefficients(v, *a, angle, mach, reynoldsPerM * a->chord, cl, cm, cd);
        // An airfoil of no area of its own takes the vessel's cross sections
        // as the airflow sees them, as the simulator does (the horizontal
        // one the forward section twice).
        const double areaM2 =
            a->area != 0.0 ? a->area
                           : std::fabs(against.z) * cs.z + (vertical ? std::fabs(against.y) * cs.y
                                                                     : std::fabs(against.x) * cs.z);
        const double qs = q * areaM2;
        if (inPlane > 0.0) {
            const VECTOR3 across =
                vertical ? VECTOR3{0.0, air.z, -air.y} : VECTOR3{air.z, 0.0, -air.x};
            out.lift.add(across * (cl * qs / inPlane), a->ref);
        }
        out.drag.add(against * (cd * qs), a->ref);
        // A positive moment coefficient raises the angle it was given: nose
        // up for vertical lift (a moment about -x), nose right for
        // horizontal lift (about +y). It scales with the airfoil's own area.
        const double moment = cm * q * a->area * a->chord;
        if (vertical)
            out.lift.torque.x -= moment;
        else
            out.lift.torque.y += moment;
    }

    for (const auto& c : v.controlSurfaces) {
        const double level = v.controlLevels.at(static_cast<std::size_t>(c->type)).level;
        if (level == 0.0) continue;
        out.lift.add(liftDirection(*c) * (-level * c->area * q * c->dCl), c->ref);
        out.drag.add(against * (std::fabs(level) * c->area * q), c->ref);
    }

    for (const DragElement& e : v.dragElements)
        if (e.factor && *e.factor != 0.0) out.drag.add(against * (*e.factor * e.coeff * q), e.ref);

    // Rotational drag, at the dynamic pressure of the airspeed plus 30 m/s
    // and the vertical cross section for every axis; never more than stops
    // a rate within the step.
    const double q30 = 0.5 * atm.densityKgM3 * (speed + 30.0) * (speed + 30.0);
    out.rateDamping = cappedDamping(v.definition().rotDrag * (q30 * cs.y), v, massKg, hS);
    return out;
}

}  // namespace sim
