// The flight model: the forces a vessel's definitions give it, and the motion
// they cause, on a spherical planet that does not turn, in a standard
// atmosphere that rests on it.
//
// Order within a physics step (the reasons beside it):
//  1. atmosphere and gravity at the position at the start of the step;
//  2. thrusters, which also burn their fuel: the mass of the next step;
//  3. aerodynamics: airfoils, control surfaces, drag elements, body drag;
//  4. the forces added with AddForce since the last step;
//  5. the hold-altitude mode last among the forces, because it throttles the
//     hover group for what the others leave to do;
//  6. a landed vessel stays put if the ground can hold these loads; else
//  7. the velocities change under the forces (drag limited so that it never
//     reverses the airflow within a step), rotational drag damps the rates,
//     the ground's impulses act at the touchdown points, and the position
//     and attitude move with the new velocities (semi-implicit Euler);
//  8. a vessel that has rested on its points long enough becomes landed.
//
// Kept but not flown: the pitch and bank moment scales, wing aspect ratio,
// wing effectiveness and trim scale belong to the simulator's model of
// vessels without airfoils; nav modes 1 to 6 keep their state but steer
// nothing, as no vessel here has attitude thrusters. A vessel without
// positive mass does not move.
#pragma once

#include <array>

#include "orbiter_types.h"

namespace sim {

class Vessel;

/// A frame is cut into equal physics steps no longer than this.
inline constexpr double maxPhysicsStepS = 1.0 / 60.0;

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

/// Moves a vessel through dtS seconds of flight and consumes the forces its
/// module added with AddForce. Pins play no part: the model flies the state.
void advanceFlight(Vessel& vessel, double dtS);

/// Places a landed vessel at its surface position and heading, resting on
/// its touchdown points with the springs compressed by its weight. A vessel
/// whose points cannot carry it (its centre of mass outside them) is put
/// level with its lowest point on the ground, in free flight, to fall.
void placeOnGround(Vessel& vessel);

/// The height of the centre of mass above the surface at which a landed
/// vessel rests with its points and mass of this moment, where placing it
/// puts it; its present height when it finds no rest.
double restingAltitudeM(const Vessel& vessel);

/// Whether any of the vessel's touchdown points is at or below the surface.
bool touchesGround(const Vessel& vessel);

}  // namespace sim
