// The aircraft's keys. A key press sets a command, a request or a switch in
// the state and the following post-steps carry it out; only the flap-step,
// engine, repair and drop-tank keys act on the vessel at once. Modifier keys
// play no part: the keyboard state is not examined for buffered keys.
#include "aircraft_state.h"
#include "build_profile.h"
#include "flight_regimes.h"
#include "shuttle_pb.h"
#include "sound_cues.h"
#include "sound_link.h"

namespace {

// What a key callback tells the host: taken, or left to the host's own meaning.
constexpr int keyTaken = 1;
constexpr int keyPassed = 0;

constexpr int fullVolume = 255;
constexpr int engineStartCockpitVolume = 220;
constexpr int waveFrequency = 0;

constexpr double engineStartLevel = 0.0015;
constexpr double flapsStep = 0.25;
constexpr double refuelMaxAirspeedMps = 1.0;
constexpr double releaseMinAltitudeM = 10.0;  // missiles and drop tanks
constexpr double missileCount = 2.0;

// Wheel brakes held on the ground while slowing harder than this raise tyre smoke.
constexpr double brakeSmokeAccel = -7.0;
constexpr double brakeSmokeLevel = 0.1;

void playOnce(const ShuttlePB& vessel, int slot, int volume) {
    soundPlay(vessel.soundId, slot, false, volume, waveFrequency);
}

/// The command that moves a part to its other end: 2 (towards 0) when it
/// stands beyond half-way, else 1.
int commandAway(double pos) {
    return pos > 0.5 ? 2 : 1;
}

int repairKey(AircraftState& state, ShuttlePB& vessel) {
    if (state.gearDamage == 0.0) return keyTaken;
    // The airframe comes back at once, the gear itself over the following steps.
    enterRegime(state, vessel, FlightRegime::repair);
    state.repairReq = 1.0;
    return keyTaken;
}

int refuelKey(AircraftState& state, ShuttlePB& vessel) {
    if (state.refuelReq == 0.0 && vessel.GetAirspeed() < refuelMaxAirspeedMps)
        state.refuelReq = 1.0;
    return keyTaken;
}

int speedBrakeKey(AircraftState& state, ShuttlePB& vessel) {
    state.airbrakeCmd = commandAway(state.airbrakePos);
    playOnce(vessel, soundSlotSpeedBrake, fullVolume);
    return keyTaken;
}

int missileKey(AircraftState& state, ShuttlePB& vessel) {
    if (!(vessel.GetAltitude() > releaseMinAltitudeM && state.missilesFired < missileCount))
        return keyTaken;
    state.missileLaunchReq = 1.0;
    state.missilesFired += 1.0;
    playOnce(vessel, soundSlotLaunch, fullVolume);
    return keyTaken;
}

/// Starts a stopped engine; stopping it leaves the key to the host as well.
int engineKey(AircraftState& state, ShuttlePB& vessel) {
    if (state.engineOn == 0.0) {
        state.engineOn = 1.0;
        vessel.SetThrusterLevel(state.thMain, engineStartLevel);
        playOnce(vessel, soundSlotEngineStart,
                 oapiCameraInternal() ? engineStartCockpitVolume : fullVolume);
        return keyTaken;
    }
    state.engineOn = 0.0;
    vessel.SetThrusterLevel(state.thMain, 0.0);
    soundStop(vessel.soundId, soundSlotEngine);
    soundStop(vessel.soundId, soundSlotEngineOutside);
    soundStop(vessel.soundId, soundSlotEngineInside);
    playOnce(vessel, soundSlotEngineStop, fullVolume);
    return keyPassed;
}

/// Flap steps act at once and without a command; the control surface
/// follows in the next post-step.
int flapStepDone(AircraftState& state, ShuttlePB& vessel) {
    vessel.SetAnimation(vessel.animFlaps, state.flapsPos);
    playOnce(vessel, soundSlotFlaps, fullVolume);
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
    playOnce(vessel, soundSlotFlaps, fullVolume);
    return keyTaken;
}

/// Commands gear and lever also on the ground, where they wait for lift-off.
int gearKey(AircraftState& state, ShuttlePB& vessel) {
    state.gearCmd = commandAway(state.gearPos);
    state.gearLeverCmd = commandAway(state.gearLeverPos);
    if (!vessel.GroundContact()) playOnce(vessel, soundSlotGear, fullVolume);
    return keyTaken;
}

/// Empties the drop tanks at once; the release of the tank vessel follows.
/// A template so that in the build without drop tanks, whose vessel holds no
/// tank handles, the discarded branch is never instantiated.
template <class Vessel>
int dropTanksKey(AircraftState& state, Vessel& vessel) {
    if constexpr (!buildProfile.hasDropTanks) {
        return keyPassed;
    } else {
        if (!(state.tanksDropped == 0.0 && vessel.GetAltitude() > releaseMinAltitudeM))
            return keyTaken;
        state.tankDropReq = 1.0;
        vessel.DelPropellantResource(vessel.phDropTank[0]);
        vessel.DelPropellantResource(vessel.phDropTank[1]);
        return keyTaken;
    }
}

int lightsKey(AircraftState& state) {
    state.lightsOn = state.lightsOn == 0.0 ? 1.0 : 0.0;
    state.lightsChanged = 1.0;
    return keyTaken;
}

void brakeSmoke(const AircraftState& state, ShuttlePB& vessel, const char* kstate, int key,
                THRUSTER_HANDLE smoke) {
    if (vessel.GroundContact() && KEYDOWN(kstate, key) && state.pathAccel < brakeSmokeAccel)
        vessel.SetThrusterLevel(smoke, brakeSmokeLevel);
}

}  // namespace

int ShuttlePB::clbkConsumeBufferedKey(OapiKeyCode key, bool down, char*) {
    if (!down) return keyPassed;
    AircraftState& state = aircraftState;
    switch (key) {
        case OAPI_KEY_2:
            return repairKey(state, *this);
        case OAPI_KEY_8:
            return refuelKey(state, *this);
        case OAPI_KEY_9:
            return speedBrakeKey(state, *this);
        case OAPI_KEY_0:
            return missileKey(state, *this);
        case OAPI_KEY_E:
            return engineKey(state, *this);
        case OAPI_KEY_S:
            return flapsUpKey(state, *this);
        case OAPI_KEY_D:
            return flapsDownKey(state, *this);
        case OAPI_KEY_F:
            return flapsTravelKey(state, *this);
        case OAPI_KEY_G:
            return gearKey(state, *this);
        case OAPI_KEY_J:
            return dropTanksKey(state, *this);
        case OAPI_KEY_K:
            return lightsKey(state);
        default:
            return keyPassed;
    }
}

// The host's wheel brakes act on these keys as well: the result is always 0.
int ShuttlePB::clbkConsumeDirectKey(char* kstate) {
    const AircraftState& state = aircraftState;
    brakeSmoke(state, *this, kstate, OAPI_KEY_COMMA, state.thRetro[0]);
    brakeSmoke(state, *this, kstate, OAPI_KEY_PERIOD, state.thRetro[1]);
    return keyPassed;
}
