// The engine: its key, its scenario lines and its sections of the per-step
// routine. The sections' order in the step is the routine's (post_step.cpp);
// each says what it reads and writes. Rates are per step, never scaled by the
// step length.
#pragma once

#include "scenario_lines.h"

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

// The engine's scenario lines: "ENG STAT", whether it runs; "ENG STAT2",
// whether its running sound played when a running engine was saved.
inline constexpr auto loadEngineStateLine = loadIntegerField<&AircraftState::engineOn>;
/// Restores nothing: the engine sounds start by themselves while the engine runs.
bool loadEngineSoundLine(AircraftState& state, ShuttlePB& vessel, ValueReader values);
inline constexpr auto saveEngineStateLine = saveTruncatedField<&AircraftState::engineOn>;
/// Reads the main level the save sampled (mainLevelSnapshot).
SavedLine saveEngineSoundLine(AircraftState& state, ShuttlePB& vessel);

/// Section 5: the afterburner sound plays while boostOn is 1, at the engine
/// frequency of an earlier step, and stops while it is 0.
void playAfterburnerSound(const AircraftState& state, ShuttlePB& vessel);

/// Section 8: pathAccel from the focus vessel, which need not be this one.
void measurePathAcceleration(AircraftState& state);

/// Section 15: the running-engine sounds, once the start sound has ended and
/// while the engine is on; engineSoundFreq follows the main level.
void playEngineSounds(AircraftState& state, ShuttlePB& vessel);
