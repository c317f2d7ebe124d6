// Flaps, speed brake and lights: travel on command, the flap control surface,
// their animations, the beacons, and a light change applied to the beacons
// and the cockpit mesh.
#pragma once

#include "animation_table.h"
#include "scenario_lines.h"

struct AircraftState;
class ShuttlePB;

/// The speed brake's and the flaps' animations, and the cockpit's speed-brake switch.
extern const AnimationTable speedBrakeAndFlapAnimations;

/// The two beacons, switched off; the host reads them in the state every frame.
void addBeacons(AircraftState& state, ShuttlePB& vessel);

/// The speed-brake key: the brake travels to its other end.
int speedBrakeKey(AircraftState& state, ShuttlePB& vessel);

/// The flap-step keys act at once and without a command, a quarter up or
/// down; the control surface follows in the next post-step.
int flapsUpKey(AircraftState& state, ShuttlePB& vessel);
int flapsDownKey(AircraftState& state, ShuttlePB& vessel);

/// The flap key: the flaps travel to their other end.
int flapsTravelKey(AircraftState& state, ShuttlePB& vessel);

/// The light switch; the change is applied in a later post-step.
int lightsKey(AircraftState& state, ShuttlePB& vessel);

// Their scenario lines: "FLAPS", the flap position; "SWITCHED", a light
// change still to apply (saved only, by the build without drop tanks);
// "LIGHTS", the switch (saved only, always).
inline constexpr auto loadFlapsLine = loadRealField<&AircraftState::flapsPos>;
inline constexpr auto saveFlapsLine = saveFloatField<&AircraftState::flapsPos>;
SavedLine saveLightsChangedLine(AircraftState& state, ShuttlePB& vessel);
/// A save switches the first light on, whatever the light switch says.
SavedLine saveLightsLine(AircraftState& state, ShuttlePB& vessel);

/// Speed-brake and flap travel, then the flap control surface (every step).
void speedBrakeAndFlaps(AircraftState& state, ShuttlePB& vessel);

/// Applies a pending change of the light switch to both beacons and swaps
/// the lit or unlit cockpit mesh in.
void lightsAndCockpitMesh(AircraftState& state, ShuttlePB& vessel);
