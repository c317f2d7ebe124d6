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
    PlanetFrame frame;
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
};
/// Airfoils, control surfaces, variable drag elements and body drag, for the
/// airspeed in the vessel frame.
AeroLoads aerodynamicLoads(const Vessel& v, const VECTOR3& airspeed, const AtmosphereSample& air);
/// Rotational drag: the damping moment per rate about x, y and z, N m s.
VECTOR3 rotationalDamping(const Vessel& v, double airspeedMps, double densityKgM3);

// ---- propulsion.cpp ----

/// The thrust of every thruster but those of `skip` (may be null) over a step
/// of hS seconds; burns their fuel.
void thrusterLoads(Vessel& v, double pressurePa, double hS, const ThrusterGroup* skip, Loads& out);
/// The hold-altitude mode: sets the hover group's level for the vertical
/// acceleration that takes the vessel back to its held altitude, given the
/// other forces (global, gravity included), and adds the hover thrust.
void holdAltitude(Vessel& v, const Body& b, const World& w, double massKg,
                  const VECTOR3& otherForce, double pressurePa, double hS, Loads& out);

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
