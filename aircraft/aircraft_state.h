// The aircraft's module-wide state: one record shared by every vessel of the
// module, statically initialised when the library loads and never reset, so a
// vessel created later in the same run starts where the previous one left off.
//
// Flags and switches are doubles holding 0.0 or 1.0. Motion commands are ints:
// 0 idle, 1 towards 1.0, 2 towards 0.0. Handles are null until created.
#pragma once

#include <cstdint>

#include "orbiter.h"

struct AircraftState {
    // ---- template meshes, loaded by every vessel's constructor ----
    MESHHANDLE meshAircraft = nullptr;    // exterior, mesh index 0
    MESHHANDLE meshCockpit = nullptr;     // virtual cockpit, lights off, mesh index 1
    MESHHANDLE meshCockpitLit = nullptr;  // virtual cockpit, lights on, replaces index 1
    MESHHANDLE meshMissile1 = nullptr;    // left missile on its pylon, mesh index 2
    MESHHANDLE meshMissile2 = nullptr;    // right missile on its pylon, mesh index 3

    // ---- propulsion ----
    THRUSTER_HANDLE thMain = nullptr;   // main engine, host group main
    THRUSTER_HANDLE thBoost = nullptr;  // afterburner, host user group
    THRUSTER_HANDLE thHover[2] = {};    // 5.5 m aft and 5.5 m forward of the centre of mass
    THRUSTER_HANDLE thRetro[2] = {};    // no thrust; left and right tyre smoke
    double engineOn = 0.0;              // scenario key "ENG STAT"
    double engineSoundFreq = 22000.0;   // Hz, 11500 .. 22500
    double boostOn = 0.0;               // 1 while the afterburner is engaged
    // The focus vessel's acceleration along its airspeed, m/s^2, negative when
    // slowing; NaN while it is at rest in the air, so that every comparison
    // with it is false.
    double pathAccel = 0.0;
    double mainLevelSnapshot = 0.0;  // main thruster level as last sampled
    // GetAirspeed, m/s, sampled once at the start of each step by its first
    // section: the airspeed every later section of the step tests.
    double stepAirspeedMps = 0.0;

    // ---- landing gear ----
    int gearCmd = 0;              // 1 retract, 2 extend
    double gearPos = 0.0;         // 0 down and locked .. 1 retracted; scenario key "GEAR"
    double gearDragFactor = 0.0;  // factor of the gear's drag element, read by the host
    int gearLeverCmd = 0;         // 1 towards up, 2 towards down
    double gearLeverPos = 0.0;    // scenario key "GEARLEVER"
    double noseStrut = 0.80874;   // extension 0 compressed .. 1 extended; key "vspd3"
    double mainStrut = 0.80874;   // the same for the main gear; key "vspd6"
    double gearDamage = 0.0;      // 1 collapsed or collapse armed; scenario key "DAMAGE"
    double collapseNose = 0.0;    // m, height offset of the nose touchdown point
    double collapseLeft = 0.0;    // m, the same for the left main wheel
    double collapseRight = 0.0;   // m, the same for the right main wheel
    double repairReq = 0.0;       // 1 while a repair of the collapsed gear runs
    double hitCounter = 0.0;      // tyre-smoke touchdown counter; scenario key "HIT"
    double wheelRoll = 0.0;       // wheel rotation, 0 .. 1 per turn
    // The horizon airspeed's vertical component, m/s, negative when sinking:
    // sampled once per step by the strut section for the later gear sections.
    double stepVerticalSpeedMps = 0.0;
    // The surface friction coefficients last written, longitudinal and
    // lateral, which the touchdown points carry; the host's own until then.
    double frictionLng = 0.1;
    double frictionLat = 0.5;

    // ---- flaps and speed brake ----
    int flapsCmd = 0;          // 1 extend, 2 retract
    double flapsPos = 0.0;     // scenario key "FLAPS"
    int airbrakeCmd = 0;       // 1 extend, 2 retract
    double airbrakePos = 0.0;  // 0 stowed .. 1 open

    // ---- lights; the host reads the beacons through their pointers every frame ----
    BEACONLIGHTSPEC beacon1 = {};  // its active member is the switch
    VECTOR3 beacon1Pos = {};
    VECTOR3 beacon1Col = {};
    BEACONLIGHTSPEC beacon2 = {};
    VECTOR3 beacon2Pos = {};
    VECTOR3 beacon2Col = {};
    double lightsOn = 0.0;       // scenario key "LIGHTS"
    double lightsChanged = 0.0;  // 1 while a switch change waits to be applied

    // ---- altitude hold ----
    double altHoldModeId = 0.0;  // the host's hold-altitude nav mode, read truncated to int
    double firstSet = 1.0;       // 0 while hold altitude is active; scenario key "FIRSTSET"
    // 1 from a scenario's "NAVMODEALT" until the vessel stands where its
    // scenario puts it (its post-creation), when the hold is asked for.
    double holdRequested = 0.0;

    // ---- stores and refuelling ----
    double missileLaunchReq = 0.0;
    double missilesFired = 0.0;  // 0 .. 2
    double tankDropReq = 0.0;    // 1 requested, 2 done
    double tanksDropped = 0.0;   // scenario key "TANKS"
    double refuelReq = 0.0;
    // Stores released by a post-step, 1 until they become vessels at the
    // start of the next frame's pre-step: the drop tanks, then each missile.
    double tanksToCreate = 0.0;
    double missilesToCreate[2] = {};

    // ---- cockpit gauges ----
    char altText[36] = "";           // altitude in feet, 6 significant digits
    std::int64_t altTextShows = -1;  // what altText shows (altitudeShown); -1 before the first
    // Digit-position flags: the altitude was at least 10, 100, 1000, 10000 ft
    // when the previous step ended.
    double altHas10 = 0.0;
    double altHas100 = 0.0;
    double altHas1000 = 0.0;
    double altHas10000 = 0.0;
    // Altimeter drum states, digit x 0.1.
    double drumUnits = 0.0;
    double drumTens = 0.0;
    double drumHundreds = 0.0;
    double drumThousands = 0.0;
    double drumTenThousands = 0.0;
    double altHundredsCount = 0.0;  // hundreds of feet wound onto the needle, never below 0
    // Clock hands, fastest to slowest, 0 .. below 1.
    double clockSeconds = 0.0;
    double clockMinutes = 0.0;
    double clockHours = 0.0;
};

inline constinit AircraftState aircraftState;
