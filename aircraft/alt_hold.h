// Support of the host's hold-altitude nav mode, which itself drives the hover
// thrusters: while it holds, the elevator trim follows the vertical speed;
// below the release speed the mode is switched off; once it has ended, trim
// and hover thrust are cleared in one step.
#pragma once

struct AircraftState;
class ShuttlePB;

/// Section 18: switches the mode off below the release speed (tested on the
/// step airspeed, stepAirspeedMps); while it holds, sets the elevator trim from the
/// vertical speed; in the first step after it has ended, clears trim and
/// hover thrust (the firstSet latch).
void runAltitudeHold(AircraftState& state, ShuttlePB& vessel);

/// Asks for the hold a scenario's block asked for, once the vessel stands
/// where the block puts it.
void engageRequestedHold(AircraftState& state, ShuttlePB& vessel);
