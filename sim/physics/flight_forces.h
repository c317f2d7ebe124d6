// The parts of the flight model and what passes between them: the moving
// body, the loads each part contributes, the ground's share.
#pragma once

#include "atmosphere.h"
#include "frames.h"
#include "vessel.h"

namespace sim {

/// The state a physics step works on; global frame unless stated.
struct Body {
    VECTOR3 pos, vel;  // m, m/s, relative to the planet's centre, inertial
    MATRIX3 rot;       // vessel frame to global frame
    VECTOR3 omega;     // rad/s, vessel frame, in this algebra's sense (not VROT's)
};

/// A vessel's state as a physics step takes it.
inline Body bodyOf(const Vessel& v) {
    return {v.state.rpos, v.state.rvel, v.attitude(), otherSpinSense(v.state.vrot)};
}

/// The planet during a physics step: its size and pull, and where it stands
/// at the step's start.
struct World {
    double radiusM, gmM3s2;
    const PlanetFrame* frame;
    const PlanetFrame* end;  // the planet at the end of the step
};

/// Forces with their moment about the centre of mass, vessel frame.
struct Loads {
    VECTOR3 force{0.0, 0.0, 0.0};   // N
    VECTOR3 torque{0.0, 0.0, 0.0};  // N m

    void add(const VECTOR3& f, const VECTOR3& at) {
        force = force + f;
        torque = torque + cross(at, f);
    }
    void add(const Loads& other, double scale = 1.0) {
        force = force + other.force * scale;
        torque = torque + other.torque * scale;
    }
};

// ---- aerodynamics.cpp ----

struct AeroLoads {
    Loads lift;  // across the airflow, and the airfoils' own moments
    Loads drag;  // against the airflow; the integrator limits it
    /// Rotational drag: the moment against each rate of the start of the
    /// step, per rate, about x, y and z (N m s).
    VECTOR3 rateDamping{0.0, 0.0, 0.0};
};
/// The aerodynamic loads of a vessel of a mass over a step of hS, for the
/// airspeed in the vessel frame.
AeroLoads aerodynamicLoads(const Vessel& v, const VECTOR3& airspeed, const AtmosphereSample& air,
                           double massKg, double hS);

// ---- propulsion.cpp ----

/// The thrust of every thruster over a step of hS seconds; burns their fuel.
void thrusterLoads(Vessel& v, double pressurePa, double hS, Loads& out);
/// Whether any thruster gives thrust.
bool thrustEngaged(const Vessel& v);
/// The hold-altitude mode as the simulator flies it, once a frame before
/// the forces, for the step that ends at endS: the hover group's level
/// changes by the acceleration still wanted (that for the climb rate the
/// altitude error asks, less the one measured since the last frame) over
/// what the hover group's full thrust gives, by at most the step's length.
void holdAltitude(Vessel& v, double endS);

// ---- ground_contact.cpp ----

/// Applies the ground's impulses over a step of hS seconds at the touchdown
/// points that are below the surface to the velocities of `b` (its position
/// and attitude are those at the start of the step); the ground turns with
/// the planet. Returns whether any point touched.
bool groundContact(Vessel& v, Body& b, const World& w, double massKg, const VECTOR3& invInertia,
                   double hS);
/// Whether the ground holds a vessel at rest in attitude `rot` under these
/// loads (vessel frame; gravity included in the force): it keeps pressing on
/// all three points, and friction takes the rest.
bool groundHolds(const Vessel& v, const MATRIX3& rot, const VECTOR3& upGlobal, const Loads& loads);
/// Makes a vessel resting in free flight landed at its present surface
/// position and heading, the planet standing as `planet` says; false (and
/// nothing changed) if its points cannot carry it.
bool land(Vessel& v, Body& b, const World& w, const PlanetFrame& planet);
/// Puts a landed vessel into its resting pose when what the pose was made
/// from changed; false if its points cannot carry it.
bool keepOnGround(Vessel& v, Body& b, const World& w);

}  // namespace sim
