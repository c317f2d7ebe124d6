// The aircraft's module-wide state: one record shared by every vessel of the
// module, statically initialised when the library loads and never reset, so a
// vessel created later in the same run starts where the previous one left off.
//
// Flags and switches are doubles holding 0.0 or 1.0. Motion commands are ints:
// 0 idle, 1 towards 1.0, 2 towards 0.0. Handles are null until created.
#pragma once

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
    double pathAccel = 0.0;             // m/s^2 along the airspeed, negative when slowing
    double mainLevelSnapshot = 0.0;     // main thruster level as last sampled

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

    // ---- stores and refuelling ----
    double missileLaunchReq = 0.0;
    double missilesFired = 0.0;  // 0 .. 2
    double tankDropReq = 0.0;    // 1 requested, 2 done
    double tanksDropped = 0.0;   // scenario key "TANKS"
    double refuelReq = 0.0;

    // ---- cockpit gauges ----
    char altText[36] = "";  // altitude in feet, 6 significant digits
};

inline constinit AircraftState aircraftState;
