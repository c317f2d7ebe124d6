// Landing gear and the aircraft on the ground: gear and lever travel, struts,
// touchdown points, wheels and nose-wheel steering, tyre smoke, hard-landing
// damage, the crash regime of the collapsed aircraft and its repair.
//
// Its keys, its scenario lines, its touchdown sets, its animations and its sections of the
// post-step (post_step.cpp). The sections test the step airspeed
// (stepAirspeedMps) that the first section sampled, and the later ones the
// step vertical speed (stepVerticalSpeedMps) that the strut section samples.
#pragma once

#include <memory>

#include "animation_table.h"
#include "orbiter.h"
#include "scenario_lines.h"

struct AircraftState;
class ShuttlePB;

/// The gear's animations: steering, wheels, struts, gear travel and the
/// cockpit's gear lever.
extern const AnimationTable gearAnimations;

/// The nose-wheel rotation, the one transform each vessel object owns. The
/// object allocates it before its first host call, so that a failed
/// allocation leaves the host's vessel as it was.
std::unique_ptr<MGROUP_ROTATE> makeNoseWheelSpin();

/// Sets the surface friction coefficients, longitudinal and lateral, and
/// keeps them for the touchdown points written after.
void setSurfaceFriction(AircraftState& state, ShuttlePB& vessel, double lng, double lat);

/// The tyre smoke's two streams, driven by the two thrusters thRetro.
void addTyreSmoke(const AircraftState& state, ShuttlePB& vessel);

/// The gear warnings, heard and shown, stand below this altitude with the
/// gear not down, the aircraft sinking at this vertical speed or faster.
inline constexpr double gearWarningAltitudeM = 150.0;
inline constexpr double gearWarningSinkMps = -0.05;

/// The class definition's touchdown points, sprung for `massKg`: the intact
/// gear's while gearDamage is 0, the collapsed gear's lowered by the collapse
/// offsets while it is 1, and none for any other value.
void setClassTouchdownPoints(const AircraftState& state, ShuttlePB& vessel, double massKg);

/// The gear key: commands gear and lever also on the ground, where they wait
/// for lift-off.
int gearKey(AircraftState& state, ShuttlePB& vessel);

/// The repair key: restores the airframe of a collapsed aircraft at once and
/// asks for the repair of the gear, which follows over the next steps.
int repairKey(AircraftState& state, ShuttlePB& vessel);

/// A wheel brake key (side 0 left, 1 right) held on the ground while slowing
/// hard raises that wheel's tyre smoke.
void brakeSmoke(const AircraftState& state, ShuttlePB& vessel, bool brakeHeld, int side);

// The gear's scenario lines: "GEAR" and "GEARLEVER", a command and the
// position; "vspd3" and "vspd6", the strut extensions; "DAMAGE" (saved only);
// "HIT", the touchdown-smoke counter.

/// Reads the gear's command and position but leaves the line to later keys.
bool loadGearLine(AircraftState& state, ShuttlePB& vessel, ValueReader values);
bool loadGearLeverLine(AircraftState& state, ShuttlePB& vessel, ValueReader values);
inline constexpr auto loadNoseStrutLine = loadRealField<&AircraftState::noseStrut>;
inline constexpr auto loadMainStrutLine = loadRealField<&AircraftState::mainStrut>;
inline constexpr auto loadHitLine = loadIntegerField<&AircraftState::hitCounter>;
inline constexpr auto saveGearLine = saveTruncatedField<&AircraftState::gearPos>;
inline constexpr auto saveGearLeverLine = saveTruncatedField<&AircraftState::gearLeverPos>;
inline constexpr auto saveDamageLine = saveTruncatedField<&AircraftState::gearDamage>;
inline constexpr auto saveNoseStrutLine = saveFloatField<&AircraftState::noseStrut>;
inline constexpr auto saveMainStrutLine = saveFloatField<&AircraftState::mainStrut>;
inline constexpr auto saveHitLine = saveTruncatedField<&AircraftState::hitCounter>;

/// Section 4: the crash regime while the collapsed aircraft touches the
/// ground, then the touchdown-smoke counter.
void crashRegimeAndTouchdownSmoke(AircraftState& state, ShuttlePB& vessel);

/// Section 6: a pure yawing couple from the rudder while rolling on the nose wheel.
void noseWheelSteeringForce(const AircraftState& state, ShuttlePB& vessel);

/// Section 7: the touchdown points of a gear that is not down.
void retractedGearTouchdown(const AircraftState& state, ShuttlePB& vessel);

/// Section 9: strut extension from speed, pitch and path acceleration, the
/// step vertical speed, the strut animations and the touchdown points of the
/// extended gear.
void strutsAndExtendedGear(AircraftState& state, ShuttlePB& vessel);

/// Section 10: one step of a requested repair of the collapsed gear.
void gearRepair(AircraftState& state, ShuttlePB& vessel);

/// Section 11: the gear warning (gear up, low, sinking) and the damage warning.
void gearWarnings(const AircraftState& state, ShuttlePB& vessel);

/// Section 13: wheel rotation, nose-wheel steering animation, gear and
/// gear-lever travel.
void wheelsAndGearTravel(AircraftState& state, ShuttlePB& vessel);

/// Section 19: hard-landing and gear-up-landing damage, and the step's final
/// touchdown points.
void landingDamage(AircraftState& state, ShuttlePB& vessel);
