// The aircraft's class definition: airframe, aerodynamics, tanks, thrusters,
// exhaust and smoke, lights and meshes.
#pragma once

struct AircraftState;
class ShuttlePB;

/// Defines the vessel to the host, once per vessel from clbkSetClassCaps. It
/// reads gearDamage and the collapse offsets to choose the touchdown points,
/// and keeps the thruster handles and beacons in the state and the drop-tank
/// resources in the vessel.
void defineAirframe(AircraftState& state, ShuttlePB& vessel);
