// The per-step routine: the aircraft's systems as one fixed sequence of
// numbered sections, run once per frame after the state update; and the
// start of the frame, before it, when the stores it released become
// vessels. Later sections read what earlier ones wrote in the same step:
// section 1 samples the airspeed that every later one tests
// (stepAirspeedMps), and the last touchdown points set in a step are the
// ones the host uses. Rates are per call: the simulation time, step length
// and date are not used.
#include "aircraft_state.h"
#include "alt_hold.h"
#include "engine.h"
#include "flaps_lights.h"
#include "flight_regimes.h"
#include "gauges.h"
#include "gear.h"
#include "shuttle_pb.h"
#include "stores.h"

void ShuttlePB::clbkPreStep(double, double, double) {
    createReleasedStores(aircraftState, *this);
}

void ShuttlePB::clbkPostStep(double, double, double) {
    AircraftState& s = aircraftState;
    // clang-format off
    //                                                section: why it stands here
    capTimeAccelerationAndSampleAirspeed(s, *this);  //  1: first, for the airspeed all others test
    applyFlightRegime(s, *this);                     //  2: before 4, whose crash values must win
    holdIdleAndSwitchAfterburner(s, *this);          //  3: sets the boostOn that 5 sounds
    crashRegimeAndTouchdownSmoke(s, *this);          //  4: after 2, so that its crash values win
    playAfterburnerSound(s, *this);                  //  5: before 15: an earlier step's frequency
    noseWheelSteeringForce(s, *this);                //  6: a force for the next physics step
    retractedGearTouchdown(s, *this);                //  7: before 9, 10, 19, whose points win
    measurePathAcceleration(s);                      //  8: before 9, whose strut models read it
    strutsAndExtendedGear(s, *this);                 //  9: after 8, for pathAccel; samples w
    gearRepair(s, *this);                            // 10: after 9: repair points over extended
    gearWarnings(s, *this);                          // 11: reads the w of 9; before 13
    dropTanksGone(s, *this);                         // 12: a scenario's dropped tanks go at once
    wheelsAndGearTravel(s, *this);                   // 13: after 7, 9, 11: they see it unmoved
    speedBrakeAndFlaps(s, *this);                    // 14: flap keys and travel reach the surface
    playEngineSounds(s, *this);                      // 15: after 5, for the next step's afterburner
    lightsAndCockpitMesh(s, *this);                  // 16: applies a light key of the frame before
    driveFlightInstruments(s, *this);                // 17: reads only the host
    runAltitudeHold(s, *this);                       // 18: its release clean-up in the same step
    landingDamage(s, *this);                         // 19: after 9, 10: the step's last points
    driveFuelGauges(*this);                          // 20: before 21: a refill shows next step
    refuel(s, *this);                                // 21: after 12: only the tanks still there
    driveThrottleGauge(s, *this);                    // 22: after 3: the level above the idle floor
    moveCockpitCamera(s, *this);                     // 23: every step, over the class caps' offset
    releaseDropTanks(s, *this);                      // 24: last; created in the next pre-step
    releaseMissile(s, *this);                        // 25: after 24, as the keys left them
    // clang-format on
}
