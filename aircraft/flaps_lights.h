// Flaps, speed brake and lights: travel on command, the flap control surface,
// and a light change applied to the beacons and the cockpit mesh.
#pragma once

struct AircraftState;
class ShuttlePB;

/// Speed-brake and flap travel, then the flap control surface (every step).
void speedBrakeAndFlaps(AircraftState& state, ShuttlePB& vessel);

/// Applies a pending change of the light switch to both beacons and swaps
/// the lit or unlit cockpit mesh in.
void lightsAndCockpitMesh(AircraftState& state, ShuttlePB& vessel);
