// The aircraft's class definition: airframe, aerodynamics, tanks, thrusters,
// exhaust and smoke, lights and meshes.
#pragma once

#include "orbiter.h"

// The virtual cockpit's mesh: where the class definition puts it, and where
// a change of the lights puts the other one.
inline constexpr UINT cockpitMeshIndex = 1;
inline constexpr VECTOR3 cockpitMeshOffset{0.0, 0.2, 4.9};

struct AircraftState;
class ShuttlePB;

/// Defines the vessel to the host, once per vessel from clbkSetClassCaps. It
/// reads gearDamage and the collapse offsets to choose the touchdown points,
/// and keeps the thruster handles and beacons in the state and the drop-tank
/// resources in the vessel.
void defineAirframe(AircraftState& state, ShuttlePB& vessel);
