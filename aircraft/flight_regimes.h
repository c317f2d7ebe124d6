// The flight regimes: the empty mass, drag, surface friction and main and
// hover thrust the aircraft switches between, as one table of named records
// (flight_regimes.cpp), and the section that chooses between the normal and
// the limit regime every step. The crash regime is entered by the gear, the
// repair regime by the repair key.
#pragma once

struct AircraftState;
class ShuttlePB;

/// Drag coefficients as the host takes them.
struct DragCoefficients {
    double forward, backward, lateral, vertical;
};

/// The class definition's drag, which the repair restores.
inline constexpr DragCoefficients classDrag{0.3, 0.3, 0.6, 0.9};

enum class FlightRegime {
    normal,  // below the speed and altitude limits
    limit,   // at or beyond a limit: no main thrust, prohibitive drag
    crash,   // the collapsed aircraft on the ground
    repair,  // the repair key: the class definition's airframe, normal main thrust
};

/// Writes the regime's values to the vessel, each regime in its own order.
void enterRegime(AircraftState& state, ShuttlePB& vessel, FlightRegime regime);

/// Section 2: at or beyond the speed or the altitude limit the limit regime;
/// below both (with the gear intact, in the build that asks for it) the
/// normal regime. No regime is remembered: every step decides anew from the
/// step airspeed and the altitude read at each test.
void applyFlightRegime(AircraftState& state, ShuttlePB& vessel);
