// The flight model: the forces a vessel's definitions give it, and the motion
// they cause, about a spherical planet that turns as its configuration says,
// in a standard atmosphere that turns with it (no wind). The motion is
// integrated in the global frame, which does not turn: what the turning
// ground and air do to a vessel (the Coriolis and centrifugal effects) comes
// out of the integration, not from forces of their own.
//
// Once a frame, before its physics steps, as the simulator's thrust
// update: the hold-altitude mode sets the hover level (from the state at the
// start of the step), then the control surfaces' levels move towards their
// targets and drive their animations.
//
// Order within a physics step (the reasons beside it):
//  1. atmosphere and gravity at the position at the start of the step, the
//     airflow relative to the turning air;
//  2. thrusters, which also burn their fuel: the mass of the next step;
//  3. aerodynamics, by the simulator's two models: with airfoils, the
//     airfoils, control surfaces, drag elements and rotational drag (the
//     body drag coefficients play no part); without, the body drag
//     coefficients, the pitch and bank moment scales, the trim scale and
//     rotational drag;
//  4. the forces added with AddForce since the last step;
//  5. a landed vessel stays where it stands on the planet, and turns with
//     it, if the ground can hold these loads (less what carries it round
//     with the planet); else
//  6. the velocities change under the forces (drag limited so that it never
//     reverses the airflow within a step, rotational drag so that it never
//     reverses a rate), the ground's impulses act at the touchdown points
//     against their motion over the turning ground, and the position and
//     attitude move with the new velocities (semi-implicit Euler);
//  7. a vessel that has rested on its points long enough becomes landed, by
//     the simulator's landing test.
//
// Kept but not flown: the wing aspect ratio and wing effectiveness, which
// the simulator's older model takes only for a lift function of the kind
// the interface here does not offer; nav modes 1 to 6 keep their state but
// steer nothing, as no vessel here has attitude thrusters. A vessel without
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
    /// The landing test of a vessel on its points in free flight: since when
    /// it runs, and where (planet-local) and how it stood when last checked.
    struct LandingTest {
        bool testing = false;
        double sinceS = 0.0;
        VECTOR3 pos{};
        MATRIX3 rot{};
    } landingTest;
    /// The ground's forces at each touchdown point in the last step (N:
    /// normal, longitudinal, lateral); the next step starts from them, so that
    /// a vessel at rest needs no solving at all.
    double groundForceN[3][3]{};
};

/// What a frame's state update shares between its vessels: its length and
/// how it is cut, and where the planet stands at its start and at the end of
/// its first physics step. Worked out once per frame, not once per vessel.
struct UpdateFrames {
    UpdateFrames(const PlanetFrame& planet, double dtS, StepTurn& turn);

    double dtS, stepS;
    int steps;
    PlanetFrame start, firstStepEnd;
};

/// Moves a vessel through a frame's seconds of flight, the planet standing
/// as `frames` says, and consumes the forces its module added with
/// AddForce. Pins play no part: the model flies the state.
void advanceFlight(Vessel& vessel, const UpdateFrames& frames);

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
