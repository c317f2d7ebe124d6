// The engine sections of the per-step routine. Their order in the step is
// the routine's (post_step.cpp); each says what it reads and writes. Rates
// are per step, never scaled by the step length.
#pragma once

struct AircraftState;
class ShuttlePB;

/// Section 1: limits the host's time acceleration to 10 and samples the
/// step airspeed into stepAirspeedMps.
void capTimeAccelerationAndSampleAirspeed(AircraftState& state, ShuttlePB& vessel);

/// Section 3: keeps the main engine at idle or above and engages the
/// afterburner above 0.995 of full throttle, disengages it below; boostOn
/// follows.
void holdIdleAndSwitchAfterburner(AircraftState& state, ShuttlePB& vessel);

/// The engine key: starts a stopped engine; stopping it leaves the key to
/// the host as well.
int engineKey(AircraftState& state, ShuttlePB& vessel);

/// Section 5: the afterburner sound plays while boostOn is 1, at the engine
/// frequency of an earlier step, and stops while it is 0.
void playAfterburnerSound(const AircraftState& state, ShuttlePB& vessel);

/// Section 8: pathAccel from the focus vessel, which need not be this one.
void measurePathAcceleration(AircraftState& state);

/// Section 15: the running-engine sounds, once the start sound has ended and
/// while the engine is on; engineSoundFreq follows the main level.
void playEngineSounds(AircraftState& state, ShuttlePB& vessel);
