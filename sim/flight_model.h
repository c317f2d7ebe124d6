// The flight model: the forces a vessel's definitions give it, and the motion
// they cause, about a spherical planet that turns as its configuration says,
// in a standard atmosphere that turns with it (no wind). The motion is
// integrated in the global frame, which does not turn: what the turning
// ground and air do to a vessel (the Coriolis and centrifugal effects) comes
// out of the integration, not from forces of their own.
//
// Order within a physics step (the reasons beside it):
//  1. atmosphere and gravity at the position at the start of the step, the
//     airflow relative to the turning air;
//  2. thrusters, which also burn their fuel: the mass of the next step;
//  3. aerodynamics: airfoils, control surfaces, drag elements, body drag;
//  4. the forces added with AddForce since the last step;
//  5. the hold-altitude mode last among the forces, because it throttles the
//     hover group for what the others leave to do;
//  6. a landed vessel stays where it stands on the planet, and turns with
//     it, if the ground can hold these loads (less what carries it round
//     with the planet); else
//  7. the velocities change under the forces (drag limited so that it never
//     reverses the airflow within a step), rotational drag damps the rates,
//     the ground's impulses act at the touchdown points against their motion
//     over the turning ground, and the position and attitude move with the
//     new velocities (semi-implicit Euler);
//  8. a vessel that has rested on its points long enough becomes landed.
//
// Kept but not flown: the pitch and bank moment scales, wing aspect ratio,
// wing effectiveness and trim scale belong to the simulator's model of
// vessels without airfoils; nav modes 1 to 6 keep their state but steer
// nothing, as no vessel here has attitude thrusters. A vessel without
// positive mass does not move.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "orbiter_types.h"
#include "planet.h"

namespace sim {

class Vessel;

/// A frame is cut into equal physics steps no longer than this.
inline constexpr double maxPhysicsStepS = 1.0 / 60.0;

/// The physics steps a frame of this length is cut into: equal steps, so
/// that the same frame length always cuts the same way.
inline int physicsStepsOf(double dtS) {
    return std::max(1, static_cast<int>(std::ceil(dtS / maxPhysicsStepS - 1e-9)));
}

/// What the flight model keeps about a vessel between steps.
struct FlightState {
    /// What the resting pose of a landed vessel was made from; a change of
    /// any of it (a strut that moves its touchdown point, a tank filled on
    /// the ground) places the vessel anew.
    struct RestInputs {
        double lng = 0.0, lat = 0.0, hdg = 0.0;  // rad
        double massKg = 0.0;
        VECTOR3 points[3]{};
        std::array<double, 3> stiffness{};  // N/m, of each point's spring
    };
    bool restValid = false;
    RestInputs rest;
    double stillS = 0.0;  // how long the vessel has sat still on its points in free flight
    /// The ground's forces at each touchdown point in the last step (N:
    /// normal, longitudinal, lateral); the next step starts from them, so that
    /// a vessel at rest needs no solving at all.
    double groundForceN[3][3]{};
};

/// Moves a vessel through dtS seconds of flight, the planet standing as
/// `planet` says at their start, and consumes the forces its module added
/// with AddForce. Pins play no part: the model flies the state.
void advanceFlight(Vessel& vessel, const PlanetFrame& planet, double dtS);

/// Places a landed vessel at its surface position and heading, resting on
/// its touchdown points with the springs compressed by its weight. A vessel
/// whose points cannot carry it (its centre of mass outside them) is put
/// level with its lowest point on the ground, in free flight, to fall.
void placeOnGround(Vessel& vessel);

/// Stands a landed vessel as its state's surface fields give it (position,
/// height, attitude against the planet), and keeps it so while its points
/// and mass stay as they are.
void standOnGround(Vessel& vessel);

/// Whether any of the vessel's touchdown points is at or below the surface.
bool touchesGround(const Vessel& vessel);

}  // namespace sim
