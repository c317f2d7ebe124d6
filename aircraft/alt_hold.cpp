#include "alt_hold.h"

#include <algorithm>

#include "aircraft_state.h"
#include "shuttle_pb.h"

namespace {

// Below this step airspeed the hold is switched off.
constexpr double releaseAirspeedMps = 100.0;

// Trim law: c from the vertical speed w (m/s, up), one straight line below
// climbLawSwitchMps and another from it on; at the switch the law jumps from
// about 9.11 down to 4.46. c is limited to +-trimLimit; the elevator-trim
// level is -c / trimScale.
constexpr double climbLawSwitchMps = 4.0;
constexpr double climbOffsetMps = 0.25, climbGain = 1.05;  // w >= climbLawSwitchMps
constexpr double sinkOffsetMps = 3.3, sinkGain = 1.25;     // w < climbLawSwitchMps
constexpr double trimLimit = 10.9;
constexpr double trimScale = 15.0;

double trimLevel(double climbMps) {
    const double c = climbMps >= climbLawSwitchMps ? (climbMps + climbOffsetMps) * climbGain
                                                   : (climbMps + sinkOffsetMps) * sinkGain;
    return -std::clamp(c, -trimLimit, trimLimit) / trimScale;
}

}  // namespace

// Every test of the mode asks the host again: the release below the release
// speed comes first, so a mode it has just ended is already off for the later
// tests, and its clean-up runs in the same step.
void runAltitudeHold(AircraftState& state, ShuttlePB& vessel) {
    state.altHoldModeId = NAVMODE_HOLDALT;
    const int mode = static_cast<int>(state.altHoldModeId);

    if (state.stepAirspeedMps < releaseAirspeedMps) vessel.DeactivateNavmode(mode);

    VECTOR3 horizonAirspeed{0.0, 0.0, 0.0};
    const bool haveAirspeed = vessel.GetHorizonAirspeedVector(horizonAirspeed);
    if (haveAirspeed && vessel.GetNavmodeState(mode)) state.firstSet = 0.0;

    // Without a vector from the host the trim is set as for level flight.
    const double climbMps = haveAirspeed ? horizonAirspeed.y : 0.0;
    if (vessel.GetNavmodeState(mode))
        vessel.SetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM, trimLevel(climbMps));

    if (!vessel.GetNavmodeState(mode) && state.firstSet == 0.0) {
        vessel.SetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM, 0.0);
        vessel.SetThrusterLevel(state.thHover[0], 0.0);
        vessel.SetThrusterLevel(state.thHover[1], 0.0);
        state.firstSet = 1.0;
    }
}

void engageRequestedHold(AircraftState& state, ShuttlePB& vessel) {
    if (state.holdRequested != 1.0) return;
    state.holdRequested = 0.0;
    vessel.ActivateNavmode(NAVMODE_HOLDALT);
}

bool loadHoldLine(AircraftState& state, ShuttlePB&, ValueReader) {
    state.holdRequested = 1.0;
    return true;
}

bool loadTrimLine(AircraftState&, ShuttlePB& vessel, ValueReader values) {
    if (const auto trim = values.real()) vessel.SetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM, *trim);
    return true;
}

SavedLine saveHoldLine(AircraftState& state, ShuttlePB& vessel) {
    if (!vessel.GetNavmodeState(truncatedInt(state.altHoldModeId))) return std::nullopt;
    return vessel.ActivateNavmode(NAVMODE_HOLDALT) ? 1 : 0;
}

SavedLine saveTrimLine(AircraftState&, ShuttlePB& vessel) {
    return floatUnlessZero(vessel.GetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM));
}
