// The aircraft's class definition: airframe, aerodynamics, tanks, thrusters,
// exhaust and smoke, lights and meshes.
#pragma once

#include "orbiter.h"

#include "animation_table.h"

// The exterior mesh's index, and the virtual cockpit's: where the class
// definition puts it, and where a change of the lights puts the other one.
inline constexpr UINT exteriorMeshIndex = 0;
inline constexpr UINT cockpitMeshIndex = 1;
inline constexpr VECTOR3 cockpitMeshOffset{0.0, 0.2, 4.9};
// The missiles' meshes, left then right, until they are released.
inline constexpr UINT missileMeshIndex[2] = {2, 3};

struct AircraftState;
class ShuttlePB;

/// The control surfaces' animations, the rudder's with the pedals.
extern const AnimationTable controlSurfaceAnimations;

/// Defines the vessel to the host, once per vessel from clbkSetClassCaps. It
/// reads gearDamage and the collapse offsets to choose the touchdown points,
/// and keeps the thruster handles and beacons in the state and the drop-tank
/// resources in the vessel.
void defineAirframe(AircraftState& state, ShuttlePB& vessel);
