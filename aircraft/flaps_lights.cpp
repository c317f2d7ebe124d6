#include "flaps_lights.h"

#include <array>
#include <iterator>

#include "aircraft_state.h"
#include "airframe.h"
#include "build_profile.h"
#include "key_result.h"
#include "shuttle_pb.h"
#include "sound_cues.h"
#include "travel.h"

namespace {

constexpr double speedBrakeRate = 0.005;  // 200 steps for a full travel
constexpr double flapsRate = 0.25;        // four steps
constexpr double flapsStep = 0.25;        // a flap-step key

// ---- animations ----
UINT speedBrakeGroups[] = {73};
UINT leftFlapGroups[] = {109, 116};
UINT rightFlapGroups[] = {111, 117};
UINT speedBrakeSwitchGroups[] = {37};  // cockpit mesh

constexpr AnimationSpec animations[] = {
    {&ShuttlePB::animSpeedBrake, 0.0},
    {&ShuttlePB::animFlaps, 0.5},
    {&ShuttlePB::animSpeedBrakeSwitch, 0.0},
};

constexpr TransformKind rot = TransformKind::rotation;

// clang-format off
constexpr AnimationComponentSpec components[] = {
    {&ShuttlePB::animSpeedBrake, exteriorMeshIndex, speedBrakeGroups, rot,
     {0, -0.837954, -3.080365}, {1, 0, 0}, -40, 0, 1, 0},
    {&ShuttlePB::animFlaps, exteriorMeshIndex, leftFlapGroups, rot,
     {-1.498875, -0.9028658, -1.734919}, {1, 0, 0}, -40, 0, 1, 0},
    {&ShuttlePB::animFlaps, exteriorMeshIndex, rightFlapGroups, rot,
     {1.498875, -0.9028658, -1.734919}, {1, 0, 0}, -40, 0, 1, 0},
    {&ShuttlePB::animSpeedBrakeSwitch, cockpitMeshIndex, speedBrakeSwitchGroups,
     TransformKind::translation, {}, {0, 0, -0.033}, 0, 0, 1, 0},
};
// clang-format on

std::array<SharedTransform, std::size(components)> sharedTransforms;

// Beacons, red and switched off until the lights come on.
constexpr VECTOR3 beacon1Pos{0.0, 0.4366796, -0.3422628};
constexpr VECTOR3 beacon2Pos{0.0, 0.4366796, -0.333};
constexpr VECTOR3 beaconColour{0.988, 0.133, 0.133};
constexpr double beaconSize = 0.12;
constexpr double beaconFalloff = 0.6;
constexpr double beaconPeriod = 1.13;    // s
constexpr double beaconDuration = 0.05;  // s
constexpr double beaconOffset = 0.6;     // s

void fillBeacon(BEACONLIGHTSPEC& beacon, VECTOR3& pos, VECTOR3& col, const VECTOR3& where) {
    pos = where;
    col = beaconColour;
    beacon.shape = BEACONSHAPE_STAR;
    beacon.pos = &pos;
    beacon.col = &col;
    beacon.size = beaconSize;
    beacon.falloff = beaconFalloff;
    beacon.period = beaconPeriod;
    beacon.duration = beaconDuration;
    beacon.tofs = beaconOffset;
    beacon.active = false;
}

/// Replaces the cockpit mesh in place, visible in the virtual cockpit only.
void swapCockpitMesh(ShuttlePB& vessel, MESHHANDLE mesh) {
    const UINT index = vessel.InsertMesh(mesh, cockpitMeshIndex, &cockpitMeshOffset);
    vessel.SetMeshVisibilityMode(index, MESHVIS_VC);
}

int flapStepDone(AircraftState& state, ShuttlePB& vessel) {
    vessel.SetAnimation(vessel.animFlaps, state.flapsPos);
    playOnce(vessel, soundSlotFlaps);
    return keyTaken;
}

}  // namespace

const AnimationTable speedBrakeAndFlapAnimations{animations, components, sharedTransforms};

void addBeacons(AircraftState& state, ShuttlePB& vessel) {
    fillBeacon(state.beacon1, state.beacon1Pos, state.beacon1Col, beacon1Pos);
    vessel.AddBeacon(&state.beacon1);
    fillBeacon(state.beacon2, state.beacon2Pos, state.beacon2Col, beacon2Pos);
    vessel.AddBeacon(&state.beacon2);
}

int speedBrakeKey(AircraftState& state, ShuttlePB& vessel) {
    state.airbrakeCmd = commandAway(state.airbrakePos);
    playOnce(vessel, soundSlotSpeedBrake);
    return keyTaken;
}

int flapsUpKey(AircraftState& state, ShuttlePB& vessel) {
    state.flapsPos -= flapsStep;
    if (state.flapsPos < 0.0) state.flapsPos = 0.0;
    return flapStepDone(state, vessel);
}

int flapsDownKey(AircraftState& state, ShuttlePB& vessel) {
    state.flapsPos += flapsStep;
    if (state.flapsPos > 1.0) state.flapsPos = 1.0;
    return flapStepDone(state, vessel);
}

int flapsTravelKey(AircraftState& state, ShuttlePB& vessel) {
    state.flapsCmd = commandAway(state.flapsPos);
    playOnce(vessel, soundSlotFlaps);
    return keyTaken;
}

int lightsKey(AircraftState& state, ShuttlePB&) {
    state.lightsOn = state.lightsOn == 0.0 ? 1.0 : 0.0;
    state.lightsChanged = 1.0;
    return keyTaken;
}

// The flap animation has two writers: this section and the flap-step keys set
// it to flapsPos, and the flap surface, linked to it by the class caps, sets
// it to (level + 1) / 2 in the state update of each frame in which the
// surface's level moves towards the level set (rate-limited), in the
// simulator as in our host: the module's value stands for the frame it was
// set in and is overwritten while the level moves; once the level rests, the
// module's value stays until the level moves again.
void speedBrakeAndFlaps(AircraftState& state, ShuttlePB& vessel) {
    if (state.airbrakeCmd != 0) {
        travelStep(state.airbrakeCmd, state.airbrakePos, speedBrakeRate);
        vessel.SetAnimation(vessel.animSpeedBrake, state.airbrakePos);
        vessel.SetAnimation(vessel.animSpeedBrakeSwitch, state.airbrakePos);
    }
    if (state.flapsCmd != 0) {
        travelStep(state.flapsCmd, state.flapsPos, flapsRate);
        vessel.SetAnimation(vessel.animFlaps, state.flapsPos);
    }
    // Also after the flap-step keys, which move flapsPos without a command.
    vessel.SetControlSurfaceLevel(AIRCTRL_FLAP, state.flapsPos);
}

void lightsAndCockpitMesh(AircraftState& state, ShuttlePB& vessel) {
    if (state.lightsOn == 1.0 && state.lightsChanged == 1.0) {
        state.beacon1.active = true;
        state.lightsChanged = 0.0;
        state.beacon2.active = true;
        swapCockpitMesh(vessel, state.meshCockpitLit);
    }
    if (state.lightsOn == 0.0 && state.lightsChanged == 1.0) {
        state.lightsChanged = 0.0;
        state.beacon1.active = false;
        state.beacon2.active = false;
        swapCockpitMesh(vessel, state.meshCockpit);
    }
}

SavedLine saveLightsChangedLine(AircraftState& state, ShuttlePB&) {
    if constexpr (buildProfile.hasDropTanks) return std::nullopt;
    return truncatedUnlessZero(state.lightsChanged);
}

SavedLine saveLightsLine(AircraftState& state, ShuttlePB&) {
    state.beacon1.active = true;
    return truncatedInt(state.lightsOn);
}
