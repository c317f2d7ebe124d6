// The virtual cockpit's instruments, moved every post-step whether or not the
// cockpit is shown: altimeter, angle of attack, compass, airspeed, attitude,
// clock, fuel gauges and throttle lever; and the cockpit camera, which rises
// and sinks with the angle of attack.
#pragma once

#include <cstdint>

#include "animation_table.h"
#include "orbiter.h"

struct AircraftState;
class ShuttlePB;

/// The point whose height the altimeter and the HUD show lies this far
/// below the centre of mass, m.
inline constexpr double altimeterDatumM = 2.44;

/// The cockpit camera's place at rest, m; the angle of attack moves it.
inline constexpr VECTOR3 cockpitCameraNeutral{0.0, 4.0, -2.3};

/// The instruments' animations: needles, drums, hands and the throttle lever.
extern const AnimationTable instrumentAnimations;

/// Section 17: altimeter (needle and five digit drums), angle of attack,
/// compass, airspeed, bank, pitch and the clock.
void driveFlightInstruments(AircraftState& state, ShuttlePB& vessel);

/// Section 20: the internal and the two drop-tank fuel gauges.
void driveFuelGauges(ShuttlePB& vessel);

/// Section 22: samples the main thruster level into mainLevelSnapshot and
/// shows it on the throttle lever.
void driveThrottleGauge(AircraftState& state, ShuttlePB& vessel);

/// Section 23: the cockpit camera offset from the angle of attack; at rest
/// (step airspeed stepAirspeedMps below 1 m/s) the camera sits at its neutral place.
void moveCockpitCamera(const AircraftState& state, ShuttlePB& vessel);

/// The altimeter's text of an altitude in feet, as the drums read it: six
/// significant digits in plain notation ("1234.57", "5.", "0.5", "-12.3457").
/// Where plain notation cannot hold six significant digits the text says
/// what the drums can show: a magnitude that rounds to 1000000 ft or more
/// (infinity too) reads "999999.", the drums pegged at nines; a non-zero
/// magnitude that rounds below 0.0001 ft reads "0."; both keep the minus sign
/// of a negative altitude. NaN reads "nan", which the drums read as zeros.
/// No text is longer than 12 characters.
void writeAltitudeText(double feet, char (&text)[36]);

/// What that text shows of an altitude in feet, as one number: two
/// altitudes of the same number have the same text. Never -1.
std::int64_t altitudeShown(double feet);
/// The text of what altitudeShown gave.
void writeAltitudeText(std::int64_t shown, char (&text)[36]);
