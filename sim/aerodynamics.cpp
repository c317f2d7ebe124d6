// Aerodynamic forces: airfoils through the modules' own coefficient
// functions, control surfaces, variable drag elements, the body drag
// coefficients, and rotational drag.

#include <cmath>

#include "flight_forces.h"
#include "sim.h"

namespace sim {

namespace {

/// Dynamic viscosity of air by Sutherland's law, Pa s.
double viscosityPaS(double temperatureK) {
    return 1.458e-6 * temperatureK * std::sqrt(temperatureK) / (temperatureK + 110.4);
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
            return {0.0, c.ref.x < 0.0 ? -1.0 : 1.0, 0.0};
        default:
            return {0.0, 1.0, 0.0};
    }
}

}  // namespace

AeroLoads aerodynamicLoads(const Vessel& v, const VECTOR3& air, const AtmosphereSample& atm) {
    AeroLoads out;
    const double speed2 = dot(air, air);
    if (!(atm.densityKgM3 > 0.0) || !(speed2 > 0.0)) return out;
    const double speed = std::sqrt(speed2);
    const double q = 0.5 * atm.densityKgM3 * speed2;
    const VECTOR3 against = air * (-1.0 / speed);
    const double mach = speed / atm.speedOfSoundMps;
    const double reynoldsPerM = speed * atm.densityKgM3 / viscosityPaS(atm.temperatureK);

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
        const double qs = q * a->area;
        if (inPlane > 0.0) {
            const VECTOR3 across =
                vertical ? VECTOR3{0.0, air.z, -air.y} : VECTOR3{air.z, 0.0, -air.x};
            out.lift.add(across * (cl * qs / inPlane), a->ref);
        }
        out.drag.add(against * (cd * qs), a->ref);
        // A positive moment coefficient raises the angle it was given: nose
        // up for vertical lift (a moment about -x), nose right for
        // horizontal lift (about +y).
        if (vertical)
            out.lift.torque.x -= cm * qs * a->chord;
        else
            out.lift.torque.y += cm * qs * a->chord;
    }

    for (const auto& c : v.controlSurfaces) {
        if (c->level == 0.0) continue;
        out.lift.add(liftDirection(*c) * (-c->level * c->area * q * c->dCl), c->ref);
        out.drag.add(against * (std::fabs(c->level) * c->area * q), c->ref);
    }

    for (const DragElement& e : v.dragElements)
        if (e.factor) out.drag.add(against * (*e.factor * e.coeff * q), e.ref);

    // Body drag along each vessel axis with that axis's coefficient and cross
    // section: cw q S for motion along the axis.
    const double k = 0.5 * atm.densityKgM3 * speed;
    const VECTOR3& s = v.crossSections;
    out.drag.force =
        out.drag.force + VECTOR3{-k * air.x * v.cw[2] * s.x, -k * air.y * v.cw[3] * s.y,
                                 -k * air.z * (air.z >= 0.0 ? v.cw[0] : v.cw[1]) * s.z};
    return out;
}

VECTOR3 rotationalDamping(const Vessel& v, double airspeedMps, double densityKgM3) {
    // A rate about x (pitch) sweeps the plan-view area (the cross section seen
    // along y) through the air, a rate about y (yaw) the side view, a rate
    // about z (roll) both.
    const double q30 = 0.5 * densityKgM3 * (airspeedMps + 30.0) * (airspeedMps + 30.0);
    const VECTOR3& s = v.crossSections;
    return {v.rotDrag.x * q30 * s.y, v.rotDrag.y * q30 * s.x,
            v.rotDrag.z * q30 * 0.5 * (s.x + s.y)};
}

}  // namespace sim
