// Support of the host's hold-altitude nav mode, which itself drives the hover
// thrusters: while it holds, the elevator trim follows the vertical speed;
// below the release speed the mode is switched off; once it has ended, trim
// and hover thrust are cleared in one step.
#pragma once

#include "scenario_lines.h"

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

// Its scenario lines: "NAVMODEALT", the hold engaged; "TRIM", the elevator
// trim it sets; "FIRSTSET", its latch.

/// The value is what the save's own activation request returned; the key
/// alone asks for the mode again, once the vessel stands where its block
/// puts it: asked for now, the simulator would hold an altitude it has not
/// set yet.
bool loadHoldLine(AircraftState& state, ShuttlePB& vessel, ValueReader values);
bool loadTrimLine(AircraftState& state, ShuttlePB& vessel, ValueReader values);
inline constexpr auto loadFirstSetLine = loadIntegerField<&AircraftState::firstSet>;
/// Saving asks for the mode once more, and that request's result is the value.
SavedLine saveHoldLine(AircraftState& state, ShuttlePB& vessel);
SavedLine saveTrimLine(AircraftState& state, ShuttlePB& vessel);
inline constexpr auto saveFirstSetLine = saveTruncatedField<&AircraftState::firstSet>;
